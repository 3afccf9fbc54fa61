/*
 * Four kinds of task watch play and unlock their targets' achievements one after another. Start
 * announces the task as active and runs OnTaskEnable, which subscribes to data events, looks at
 * what is already there and calls Stop when no target is left. After that an event or a per-step
 * coroutine measures the current target, Reach unlocks it and _targetIdx moves forward. Init alone
 * sets the index back, so it has to run before Start in a new run.
 */
#include "game/achievements/achievement_tasks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "game/achievements/achievement_data.h"
#include "game/achievements/achievements_manager.h"
#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_types.h"
#include "game/level/platforms.h"
#include "game/practice/practice_mode.h"

namespace tf {

TF_REGISTER_ASSET(LandingAchievement);
TF_REGISTER_ASSET(RotationAchievement);
TF_REGISTER_ASSET(PlanetStarsAchievement);
TF_REGISTER_ASSET(StatisticAchievement);

// ---- shared ----

std::vector<std::string> AchievementTask::ContentFaults() const {
    std::vector<std::string> faults;
    const auto targets = TargetAchievements();
    for (size_t i = 0; i < targets.size(); ++i)
        if (!targets[i]) faults.push_back("AchievementTargets[" + std::to_string(i) + "].Achievement: missing");
    return faults;
}

bool AchievementTask::Completed(const AchievementData* achievement) {
    // A target without an achievement can never be reached: treated as done so it is skipped.
    return !achievement || AchievementsManager::IsCompleted(*achievement);
}

void AchievementTask::Reach(const AchievementData* achievement) {
    // A practice flight counts for nothing, achievements included.
    if (PracticeMode::Active()) return;
    if (!Completed(achievement)) AchievementsManager::Unlock(*achievement);
}

// Null achievements stay in the list, so entry i belongs to target i and the index that
// ContentFaults prints points at the right target.
template <class Target>
static std::vector<const AchievementData*> AchievementsOf(const std::vector<Target>& targets) {
    std::vector<const AchievementData*> out;
    for (const auto& t : targets) out.push_back(t.Achievement);
    return out;
}

// ---- landing ----

std::vector<const AchievementData*> LandingAchievement::TargetAchievements() const {
    return AchievementsOf(AchievementTargets);
}

// The craft's up is turned into the platform's frame, so a shared tilt cancels out. The z part is
// dropped and y is divided by the remaining length to give the cosine: a craft leaning 30 degrees
// off the platform's up gives about 0.866 and so 30, to either side alike.
float LandingAchievement::LandingAngle(const FinishPlatform& platform, const Lander& lander) {
    const Vec3 up = platform.transform()->InverseTransformDirection(lander.transform()->up());
    const float len = std::sqrt(up.x * up.x + up.y * up.y);
    if (len <= 0) return 0;
    // Rounding can push the quotient just past 1 or -1, where acos gives NaN and the margin test
    // in OnLanded would fail.
    const float cosine = std::clamp(up.y / len, -1.0f, 1.0f);
    return std::acos(cosine) * 180.0f / 3.14159265358979f;
}

void LandingAchievement::OnTaskEnable() {
    if (!PlayData) {
        Stop();
        return;
    }
    // Removing first keeps one subscription if the task is enabled twice without a disable
    // between; with two, one change would be handled twice.
    PlayData->FinishPlatformChanged.Remove(this, &LandingAchievement::OnPlatformChanged);
    PlayData->FinishPlatformChanged.Add(this, &LandingAchievement::OnPlatformChanged);
    if (!FindPending(AchievementTargets, _targetIdx)) {
        Stop();
        return;
    }
    if (FinishPlatform* p = PlayData->FinishPlace()) Observe(p);
}

void LandingAchievement::OnTaskDisable() {
    if (PlayData) PlayData->FinishPlatformChanged.Remove(this, &LandingAchievement::OnPlatformChanged);
    Observe(nullptr);
}

void LandingAchievement::OnPlatformChanged(FinishPlatform* platform) { Observe(platform); }

void LandingAchievement::Observe(FinishPlatform* platform) {
    if (FinishPlatform* old = _platform.Get()) old->Landed.Remove(this, &LandingAchievement::OnLanded);
    _platform = platform;
    if (platform) platform->Landed.Add(this, &LandingAchievement::OnLanded);
}

void LandingAchievement::OnLanded(Lander* lander) {
    AchievementsWorkScope work;
    FinishPlatform* platform = _platform.Get();
    if (!platform || !lander || !PlayData) return;
    // Only the level's own craft, and only while it lives: a wreck coming to rest is no landing.
    if (lander != PlayData->GetLander()) return;
    const LanderHealth* health = lander->Health.Get();
    if (!health || !health->IsAlive()) return;
    // A sync may have completed the current target since the last landing, so the index is brought
    // up to date before the angle is judged.
    if (!FindPending(AchievementTargets, _targetIdx)) return;
    const float angle = LandingAngle(*platform, *lander);
    const LandingAchievementTarget& target = AchievementTargets[_targetIdx];
    // One matching angle is enough. With a margin of 5, a target angle of 90 accepts 85 to 95,
    // both ends included; an empty list matches no landing.
    const bool reached = std::any_of(target.TargetLandingAngles.begin(), target.TargetLandingAngles.end(),
                                     [&](float a) { return std::fabs(angle - a) <= AngleMargin; });
    if (!reached) return;
    Reach(target.Achievement);
    // One landing reaches at most one target: the next is judged at the next landing, even if this
    // angle would suit it too.
    ++_targetIdx;
    if (!FindPending(AchievementTargets, _targetIdx)) Stop();
}

// ---- rotation ----

std::vector<const AchievementData*> RotationAchievement::TargetAchievements() const {
    return AchievementsOf(AchievementTargets);
}

void RotationAchievement::OnTaskEnable() {
    if (!PlayData) {
        Stop();
        return;
    }
    PlayData->LanderChanged.Remove(this, &RotationAchievement::Observe);
    PlayData->LanderChanged.Add(this, &RotationAchievement::Observe);
    if (!FindPending(AchievementTargets, _targetIdx)) {
        Stop();
        return;
    }
    if (Lander* l = PlayData->GetLander()) Observe(l);
}

void RotationAchievement::OnTaskDisable() {
    if (PlayData) PlayData->LanderChanged.Remove(this, &RotationAchievement::Observe);
    EndObservation();
}

void RotationAchievement::EndObservation() {
    if (Lander* l = _observedLander.Get()) l->Death.Remove(this, &RotationAchievement::OnLanderDeath);
    _observedLander.Reset();
    if (!_observeRoutineLink.empty()) CoroutineManager::Stop(_observeRoutineLink);
    _observeRoutineLink.clear();
}

// A new craft starts a new Watch, so a turn begun with the last one is lost while _targetIdx
// stays. After a death the task remains active and resumes here through LanderChanged.
void RotationAchievement::Observe(Lander* lander) {
    EndObservation();
    if (!lander) return;
    _observedLander = lander;
    lander->Death.Add(this, &RotationAchievement::OnLanderDeath);
    if (Rigidbody2D* body = lander->_rigidbody.Get()) _observeRoutineLink = CoroutineManager::Start(Watch(body));
}

void RotationAchievement::OnLanderDeath() { EndObservation(); }

// Measures the turn since the last change of sense: start is the angle where that sense began,
// last the latest angle taken as movement. Angles 0, 10, 20 give a total of -20; going back to 15
// flips the sense and sets start to 15 and total to 0, and 5 then gives 10. A full turn needs
// rotation() to run on past 360, since a wrap to 0 would read as a reversal.
Routine RotationAchievement::Watch(Ref<Rigidbody2D> body) {
    const Rigidbody2D* b = body.Get();
    if (!b || !FindPending(AchievementTargets, _targetIdx)) co_return;
    float start = b->rotation();
    float last = start;
    float total = 0;
    bool anticlockwise = true;
    // Every target is judged by its own angle, the later ones too.
    float targetAngle = AchievementTargets[_targetIdx].TargetAngle;
    for (;;) {
        // One step's check, timed as achievement work (it ends before the wait below).
        const uint64_t stepStart = cycle_clock::Now();
        const uint64_t stepSaves = AchievementsManager::SaveTicks();
        b = body.Get();
        if (!b) co_return;
        const float angle = b->rotation();
        const float diff = angle - last;
        // last moves only when this threshold is met, so slow turning adds up instead of being
        // lost: steps of 0.4 degrees count at the third, when the difference is 1.2.
        if (std::fabs(diff) >= Accuracy) {
            if (anticlockwise ? diff > 0 : diff < 0) {
                total = start - angle;
            } else {
                anticlockwise = !anticlockwise;
                start = angle;
                total = 0;
            }
            last = angle;
        }
        if (std::fabs(total) >= targetAngle) {
            // The record is read only here: a target completed meanwhile (a sync) is skipped, and
            // the turn so far is measured against the next one instead.
            const size_t current = _targetIdx;
            bool pending = FindPending(AchievementTargets, _targetIdx);
            if (pending && _targetIdx == current) {
                // A reached target uses up its turn, and the next starts at zero from this angle.
                // Targets of 360 and 720 thus take at least 1080 degrees in one sense.
                total = 0;
                start = angle;
                Reach(AchievementTargets[_targetIdx].Achievement);
                ++_targetIdx;
                pending = FindPending(AchievementTargets, _targetIdx);
            }
            if (!pending) {
                // Stop leads to EndObservation, which would stop this very routine while it runs.
                // With the link cleared, the routine is left to end by its own co_return.
                _observeRoutineLink.clear();
                Stop();
                co_return;
            }
            targetAngle = AchievementTargets[_targetIdx].TargetAngle;
        }
        AchievementsManager::AddWork((cycle_clock::Now() - stepStart) - (AchievementsManager::SaveTicks() - stepSaves));
        co_await NextFixedStep{};
    }
}

// ---- planet stars ----

std::vector<const AchievementData*> PlanetStarsAchievement::TargetAchievements() const {
    return AchievementsOf(AchievementTargets);
}

// "a,b" gives "a" and "b", while "a," gives "a" and an empty piece. ContentFaults splits by the
// same rule; the two must stay alike, or it would check other identifiers than the task uses.
void PlanetStarsAchievement::Init() {
    _targetIdx = 0;
    _planetsIds.clear();
    size_t from = 0;
    for (;;) {
        const size_t comma = PlanetGroupIds.find(',', from);
        _planetsIds.push_back(PlanetGroupIds.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

std::vector<std::string> PlanetStarsAchievement::ContentFaults() const {
    std::vector<std::string> faults = AchievementTask::ContentFaults();
    if (!GameDataAsset) {
        faults.push_back("GameData: missing");
        return faults;
    }
    // The group is split as it stands (no trimming): every piece must name a planet.
    std::vector<std::string> ids;
    size_t from = 0;
    for (;;) {
        const size_t comma = PlanetGroupIds.find(',', from);
        ids.push_back(PlanetGroupIds.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // Sums the star limits of the named planets: with 9 and 12 it is 21, so a target of 21 passes
    // and 22 is a fault.
    int32_t reachable = 0;
    for (const auto& id : ids) {
        bool known = false;
        for (const auto* list : {&GameDataAsset->LightPlanets, &GameDataAsset->DarkPlanets})
            for (const PlanetData* p : *list)
                if (p && p->PlanetId == id) {
                    known = true;
                    reachable += p->MaxStarsCount();
                }
        if (!known) faults.push_back("PlanetGroupIds: \"" + id + "\" is no planet of the catalogue");
    }
    // A target beyond the group's stars could never unlock (levels added to a planet raise the count).
    for (size_t i = 0; i < AchievementTargets.size(); ++i)
        if (AchievementTargets[i].TargetStars > reachable)
            faults.push_back("AchievementTargets[" + std::to_string(i) + "].TargetStars: " +
                             std::to_string(AchievementTargets[i].TargetStars) + " is more than the " +
                             std::to_string(reachable) + " stars of its planets");
    return faults;
}

void PlanetStarsAchievement::OnTaskEnable() {
    if (GameDataAsset) {
        GameDataAsset->ResultChanged.Remove(this, &PlanetStarsAchievement::OnResultChanged);
        GameDataAsset->ResultChanged.Add(this, &PlanetStarsAchievement::OnResultChanged);
    }
    Check();
}

void PlanetStarsAchievement::OnTaskDisable() {
    if (GameDataAsset) GameDataAsset->ResultChanged.Remove(this, &PlanetStarsAchievement::OnResultChanged);
}

// A result outside the group is taken as no reason to check. The planet comes from the current
// selection, not from the result passed in.
void PlanetStarsAchievement::OnResultChanged(const LevelResult&) {
    AchievementsWorkScope work;
    const PlanetData* planet = GameDataAsset ? GameDataAsset->SelectedPlanetData() : nullptr;
    if (!planet) return;
    if (std::find(_planetsIds.begin(), _planetsIds.end(), planet->PlanetId) != _planetsIds.end()) Check();
}

// The first target not met ends the pass. With 7 stars and targets of 3, 6 and 9, one pass reaches
// two and waits at 9; a lower target placed after 9 would wait with it.
void PlanetStarsAchievement::Check() {
    for (; _targetIdx < AchievementTargets.size(); ++_targetIdx) {
        const PlanetStarsAchievementTarget& target = AchievementTargets[_targetIdx];
        if (Completed(target.Achievement)) continue;
        if (PlayerData::GetPlanetsStars(_planetsIds) < target.TargetStars) return;
        Reach(target.Achievement);
    }
    Stop();
}

// ---- flight statistic ----

std::vector<const AchievementData*> StatisticAchievement::TargetAchievements() const {
    return AchievementsOf(AchievementTargets);
}

void StatisticAchievement::OnTaskEnable() {
    if (PlayData) {
        PlayData->StatisticChanged.Remove(this, &StatisticAchievement::Check);
        PlayData->StatisticChanged.Add(this, &StatisticAchievement::Check);
    }
    Check();
}

void StatisticAchievement::OnTaskDisable() {
    if (PlayData) PlayData->StatisticChanged.Remove(this, &StatisticAchievement::Check);
}

// Without game data or a recorded statistic the total is 0, which still meets a target of 0 or
// less.
float StatisticAchievement::Total() const {
    if (!GameDataAsset) return 0;
    std::vector<std::string> ids;
    for (const auto* list : {&GameDataAsset->LightPlanets, &GameDataAsset->DarkPlanets})
        for (const PlanetData* p : *list)
            if (p) ids.push_back(p->PlanetId);
    const auto statistic = PlayerData::GetPlanetsStatistic(ids);
    if (!statistic) return 0;
    return Statistic == StatisticKind::Deaths ? static_cast<float>(statistic->Deaths) : statistic->Distance;
}

// A distance of 600 with targets 500 and 1000 reaches the first, leaves _targetIdx at 1 and tests
// the second again at the next change.
void StatisticAchievement::Check() {
    AchievementsWorkScope work;
    for (; _targetIdx < AchievementTargets.size(); ++_targetIdx) {
        const StatisticAchievementTarget& target = AchievementTargets[_targetIdx];
        if (Completed(target.Achievement)) continue;
        if (Total() < target.TargetValue) return;
        Reach(target.Achievement);
    }
    Stop();
}

}  // namespace tf
