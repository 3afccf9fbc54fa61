#pragma once
// Achievement tasks: data assets that watch the running level and the player's progress and
// unlock their targets' achievements in order. Each run starts every task at its first target;
// targets completed earlier are skipped.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/coroutine_manager.h"
#include "game/data/game_data.h"
#include "game/level/level_types.h"

namespace tf {

class AchievementData;
class FinishPlatform;
class Lander;
class Rigidbody2D;

class AchievementTask : public DataAsset {
public:
    Event<AchievementTask, AchievementTask*, bool> StateChanged;

    virtual void Init() = 0;
    virtual void OnTaskEnable() = 0;
    virtual void OnTaskDisable() = 0;

    void Start() {
        StateChanged.Raise(this, true);
        OnTaskEnable();
    }
    void Stop() {
        OnTaskDisable();
        StateChanged.Raise(this, false);
    }

    // The achievements this task can unlock, in target order (content checks, the panel).
    virtual std::vector<const AchievementData*> TargetAchievements() const = 0;
    // Content faults of this task ("AchievementTargets[1].Achievement: missing"); empty when none.
    virtual std::vector<std::string> ContentFaults() const;

protected:
    // Unlocks unless already completed: a completed achievement never raises a second toast.
    static void Reach(const AchievementData* achievement);
    static bool Completed(const AchievementData* achievement);

    // From `idx` on, the first target whose achievement is pending (idx is moved to it); false when
    // none is left.
    template <class Target>
    static bool FindPending(const std::vector<Target>& targets, size_t& idx) {
        while (idx < targets.size() && Completed(targets[idx].Achievement)) ++idx;
        return idx < targets.size();
    }
};

struct LandingAchievementTarget {
    AchievementData* Achievement = nullptr;
    std::vector<float> TargetLandingAngles;
    static void Fields(FieldList<LandingAchievementTarget>& f) {
        f.Add("Achievement", &LandingAchievementTarget::Achievement);
        f.Add("TargetLandingAngles", &LandingAchievementTarget::TargetLandingAngles);
    }
};

// Landings on the finish platform at given angles between the platform's up and the craft's.
class LandingAchievement : public AchievementTask {
public:
    float AngleMargin = 5;
    std::vector<LandingAchievementTarget> AchievementTargets;
    LevelPlayData* PlayData = nullptr;

    static void Fields(FieldList<LandingAchievement>& f) {
        f.Add("AngleMargin", &LandingAchievement::AngleMargin);
        f.Add("AchievementTargets", &LandingAchievement::AchievementTargets);
        f.Add("PlayData", &LandingAchievement::PlayData);
    }

    void Init() override { _targetIdx = 0; }
    void OnTaskEnable() override;
    void OnTaskDisable() override;
    std::vector<const AchievementData*> TargetAchievements() const override;

    // The unsigned angle in degrees (0..180) between the platform's up and the craft's up seen in
    // the platform's frame.
    static float LandingAngle(const FinishPlatform& platform, const Lander& lander);

private:
    void OnPlatformChanged(FinishPlatform* platform);
    void Observe(FinishPlatform* platform);
    void OnLanded(Lander* lander);

    Ref<FinishPlatform> _platform;
    size_t _targetIdx = 0;
};

struct RotationAchievementTarget {
    AchievementData* Achievement = nullptr;
    float TargetAngle = 360;
    static void Fields(FieldList<RotationAchievementTarget>& f) {
        f.Add("Achievement", &RotationAchievementTarget::Achievement);
        f.Add("TargetAngle", &RotationAchievementTarget::TargetAngle);
    }
};

// Uninterrupted turns of the craft in one sense.
class RotationAchievement : public AchievementTask {
public:
    static constexpr float Accuracy = 1.0f;  // degrees per step below which a turn is jitter

    std::vector<RotationAchievementTarget> AchievementTargets;
    LevelPlayData* PlayData = nullptr;

    static void Fields(FieldList<RotationAchievement>& f) {
        f.Add("AchievementTargets", &RotationAchievement::AchievementTargets);
        f.Add("PlayData", &RotationAchievement::PlayData);
    }

    void Init() override { _targetIdx = 0; }
    void OnTaskEnable() override;
    void OnTaskDisable() override;
    std::vector<const AchievementData*> TargetAchievements() const override;
    bool Watching() const { return CoroutineManager::Has(_observeRoutineLink); }

private:
    void Observe(Lander* lander);
    void EndObservation();
    void OnLanderDeath();
    Routine Watch(Ref<Rigidbody2D> body);

    CoroutineLink _observeRoutineLink;
    Ref<Lander> _observedLander;
    size_t _targetIdx = 0;
};

struct PlanetStarsAchievementTarget {
    AchievementData* Achievement = nullptr;
    int32_t TargetStars = 0;
    static void Fields(FieldList<PlanetStarsAchievementTarget>& f) {
        f.Add("Achievement", &PlanetStarsAchievementTarget::Achievement);
        f.Add("TargetStars", &PlanetStarsAchievementTarget::TargetStars);
    }
};

// Stars earned over a group of planets.
class PlanetStarsAchievement : public AchievementTask {
public:
    std::string PlanetGroupIds;  // planet identifiers separated by ","
    std::vector<PlanetStarsAchievementTarget> AchievementTargets;
    tf::GameData* GameDataAsset = nullptr;

    static void Fields(FieldList<PlanetStarsAchievement>& f) {
        f.Add("PlanetGroupIds", &PlanetStarsAchievement::PlanetGroupIds);
        f.Add("AchievementTargets", &PlanetStarsAchievement::AchievementTargets);
        f.Add("GameData", &PlanetStarsAchievement::GameDataAsset);
    }

    void Init() override;
    void OnTaskEnable() override;
    void OnTaskDisable() override;
    std::vector<const AchievementData*> TargetAchievements() const override;
    std::vector<std::string> ContentFaults() const override;
    const std::vector<std::string>& PlanetIds() const { return _planetsIds; }

private:
    void OnResultChanged(const LevelResult& result);
    void Check();

    std::vector<std::string> _planetsIds;
    size_t _targetIdx = 0;
};

enum class StatisticKind : int32_t { Deaths = 0, Distance = 1 };
TF_ENUM_NAMES(StatisticKind, {"Deaths", StatisticKind::Deaths}, {"Distance", StatisticKind::Distance})

struct StatisticAchievementTarget {
    AchievementData* Achievement = nullptr;
    float TargetValue = 0;
    static void Fields(FieldList<StatisticAchievementTarget>& f) {
        f.Add("Achievement", &StatisticAchievementTarget::Achievement);
        f.Add("TargetValue", &StatisticAchievementTarget::TargetValue);
    }
};

// Totals of the player's flight statistic (crashes, distance flown) over every planet of the
// catalogue, checked whenever a level records it.
class StatisticAchievement : public AchievementTask {
public:
    StatisticKind Statistic = StatisticKind::Deaths;
    std::vector<StatisticAchievementTarget> AchievementTargets;
    LevelPlayData* PlayData = nullptr;
    tf::GameData* GameDataAsset = nullptr;

    static void Fields(FieldList<StatisticAchievement>& f) {
        f.Add("Statistic", &StatisticAchievement::Statistic);
        f.Add("AchievementTargets", &StatisticAchievement::AchievementTargets);
        f.Add("PlayData", &StatisticAchievement::PlayData);
        f.Add("GameData", &StatisticAchievement::GameDataAsset);
    }

    void Init() override { _targetIdx = 0; }
    void OnTaskEnable() override;
    void OnTaskDisable() override;
    std::vector<const AchievementData*> TargetAchievements() const override;
    float Total() const;

private:
    void Check();

    size_t _targetIdx = 0;
};

}  // namespace tf
