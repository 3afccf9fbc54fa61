/*
 * Ties together the achievement catalogue, two records of completion and the tasks that unlock.
 * OnInitialize filters the catalogue and creates both storages; it has to come before Start,
 * because starting tasks ask IsCompleted at once. A task's unlock comes back through the static
 * Unlock, which writes both records and raises AchievementReceived. When the service's list
 * arrives, Synchronize fills in whichever record lacks an unlock.
 */
#include "game/achievements/achievements_manager.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "game/achievements/social_service.h"
#include "game/data/game_settings.h"
#include "game/level/main_menu_starter.h"

namespace tf {

TF_REGISTER_ASSET(AchievementData);
TF_REGISTER_COMPONENT(AchievementsManager);

namespace {
std::string FileOf(const AchievementData& a) {
    return a.path().empty() ? std::string("(made in code)") : "content/" + a.path() + ".json";
}
}  // namespace

// The list is kept by hand: a preference key added elsewhere must be added here too, or
// CheckCatalogue would accept an achievement with that identifier.
const std::vector<std::string>& AchievementsManager::ReservedPreferenceKeys() {
    static const std::vector<std::string> keys = {
        GameSettings::MusicVolumeKey,   GameSettings::SoundVolumeKey, GameSettings::UISoundVolumeKey,
        GameSettings::InverseControlKey, GameSettings::LanguageKey,   GameSettings::TrackingKey,
        GameSettings::FullscreenKey,     GameSettings::VibrationKey,
        MainMenuStarter::LanguageInitedKey, "tutorial_complete",      "social_auth",
        "input_hints_complete"};
    return keys;
}

// The first entry with an identifier wins: "a", "b", "a" keeps two and reports one fault. Kept
// entries are appended to the caller's list without clearing it; with a null list the call just
// reports.
std::vector<std::string> AchievementsManager::CheckCatalogue(const std::vector<AchievementData*>& achievements,
                                                             std::vector<AchievementData*>* kept) {
    std::vector<std::string> faults;
    std::unordered_set<std::string> seen;
    const auto& reserved = ReservedPreferenceKeys();
    for (size_t i = 0; i < achievements.size(); ++i) {
        AchievementData* a = achievements[i];
        if (!a) {
            faults.push_back("Achievements[" + std::to_string(i) + "]: missing");
            continue;
        }
        const std::string& id = a->AchievementID;
        if (id.empty()) {
            faults.push_back(FileOf(*a) + " AchievementID: missing");
            continue;
        }
        if (std::find(reserved.begin(), reserved.end(), id) != reserved.end()) {
            // The identifier is the preference key: it would overwrite a setting or a flag.
            faults.push_back(FileOf(*a) + " AchievementID: \"" + id + "\" is a reserved preference key");
            continue;
        }
        if (!seen.insert(id).second) {
            faults.push_back("Achievement ID duplicate - " + id + " (" + FileOf(*a) + " AchievementID)");
            continue;
        }
        if (kept) kept->push_back(a);
    }
    return faults;
}

void AchievementsManager::OnInitialize() {
    if (_initialized) return;
    _initialized = true;
    _catalogue.clear();
    for (const std::string& fault : CheckCatalogue(Achievements, &_catalogue)) Log::Error(fault);
    for (AchievementData* a : _catalogue) _achDataCollection[a->AchievementID] = a;

    _localStorage = std::make_unique<LocalAchievementStorage>();
    _socialStorage = std::make_unique<SocialAchievementStorage>();
    _socialStorage->CollectionUpdated.Add(this, &AchievementsManager::Synchronize);
    SocialAdapter::Authenticated.Add(this, &AchievementsManager::OnAuthenticated);
    // A sign-in made before the subscription above would go unheard, so the present state is
    // passed on by hand.
    OnAuthenticated(SocialAdapter::IsAuthenticated());
}

void AchievementsManager::Start() {
    if (_started) return;
    _started = true;
    for (AchievementTask* task : Tasks) {
        if (!task) continue;
        task->Init();
        task->StateChanged.Remove(this, &AchievementsManager::OnTaskStateChanged);
        // The subscription must precede task->Start(), which raises the active state at once. A
        // task with no pending target is added to ActiveTasks and removed again within that call.
        task->StateChanged.Add(this, &AchievementsManager::OnTaskStateChanged);
        task->Start();
    }
}

void AchievementsManager::Update() {
    AchievementsWorkScope work;
    SocialAdapter::Update();
}

void AchievementsManager::OnDestroy() {
    // Tasks outlive the manager (they are data); they must not go on unlocking into a new one.
    const std::vector<AchievementTask*> active = ActiveTasks;
    // Stop makes OnTaskStateChanged erase the task from ActiveTasks, so the loop runs over a copy.
    // The handlers are removed only afterwards, so that these changes still arrive.
    for (AchievementTask* task : active) task->Stop();
    for (AchievementTask* task : Tasks)
        if (task) task->StateChanged.RemoveAll(this);
    SocialAdapter::Authenticated.RemoveAll(this);
}

void AchievementsManager::OnTaskStateChanged(AchievementTask* task, bool active) {
    auto it = std::find(ActiveTasks.begin(), ActiveTasks.end(), task);
    if (active && it == ActiveTasks.end()) ActiveTasks.push_back(task);
    if (!active && it != ActiveTasks.end()) ActiveTasks.erase(it);
}

void AchievementsManager::OnAuthenticated(bool signedIn) {
    if (!signedIn || !_socialStorage) return;
    // Unanswered reports count as done, so they must be dropped before the list loads; otherwise
    // Synchronize would see them as completed online and not report them again.
    _socialStorage->ForgetUnansweredReports();
    _socialStorage->LoadAchievements();
}

void AchievementsManager::Synchronize() {
    // The union of both records; only the side that lacks an unlock is written, and nothing is
    // announced. A sync never locks anything.
    for (AchievementData* a : _catalogue) {
        const std::string& id = a->AchievementID;
        const bool local = _localStorage->IsCompleted(id);
        const bool online = _socialStorage->IsCompleted(id);
        if (local == online) continue;
        // Writes go straight to the storages, because the static Unlock would raise
        // AchievementReceived.
        if (!local) _localStorage->Unlock(id);
        if (!online) _socialStorage->Unlock(id);
    }
}

void AchievementsManager::Unlock(const std::string& id) {
    AchievementsManager* m = Instance();
    if (!m) return;
    const uint64_t t0 = cycle_clock::Now();
    // The device's record is written before the announcement, so a listener that asks IsCompleted
    // already gets true. Just this write is timed as a save.
    m->_localStorage->Unlock(id);
    s_saveTicks += cycle_clock::Now() - t0;
    m->_socialStorage->Unlock(id);
    m->AchievementReceived.Raise(id);
}

void AchievementsManager::Lock(const std::string& id) {
    AchievementsManager* m = Instance();
    if (!m) return;
    const uint64_t t0 = cycle_clock::Now();
    m->_localStorage->Lock(id);
    s_saveTicks += cycle_clock::Now() - t0;
    m->_socialStorage->Lock(id);
}

// Without an existing manager, a temporary storage reads the device's record, so the answer does
// not depend on one having been made.
bool AchievementsManager::IsCompleted(const std::string& id) {
    if (AchievementsManager* m = Existing()) return m->_localStorage->IsCompleted(id);
    return LocalAchievementStorage().IsCompleted(id);
}

AchievementData* AchievementsManager::GetAchievementData(const std::string& id) {
    if (AchievementsManager* m = Instance()) {
        auto it = m->_achDataCollection.find(id);
        if (it != m->_achDataCollection.end()) return it->second;
    }
    Log::Error("Achievement Not Found - " + id);
    return nullptr;
}

// Counts the entries that passed CheckCatalogue: four in Achievements, with one missing and one
// repeated, give 2.
size_t AchievementsManager::AchievementsCount() {
    AchievementsManager* m = Instance();
    return m ? m->_catalogue.size() : 0;
}

std::vector<AchievementData*> AchievementsManager::EnumerateAchievements() {
    AchievementsManager* m = Instance();
    return m ? m->_catalogue : std::vector<AchievementData*>{};
}

// Locks both records but does not rewind the tasks: their _targetIdx goes back in Init, so targets
// already passed are not watched again until then.
void AchievementsManager::ClearAch() {
    for (AchievementData* a : _catalogue) Lock(*a);
}

}  // namespace tf
