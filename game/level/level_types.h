#pragma once
// The small types around a running level: its outcome, its targets, the rating of a won level
// and the shared view of the running level that other components read.
#include <cstdint>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/core/fraction.h"
#include "game/data/ordered_map.h"
#include "game/level/level_route.h"

namespace tf {

class Lander;
class LevelManager;
class StartPlatform;
class FinishPlatform;

enum class LevelState : int32_t { Other = 0, Won = 1, Fail = 2 };

// A kind of level target; results are grouped by this asset, by identity.
class TargetData : public DataAsset {
public:
    // Icon of this kind of target (a template carrying a Switch).
    const Template* IconPrefab = nullptr;

    static void Fields(FieldList<TargetData>& f) { f.Add("IconPrefab", &TargetData::IconPrefab); }
};

// As a route gate a target is open once complete: the autopilot waits at it until it is done.
class LevelTarget : public Component, public RouteGate {
public:
    TargetData* TargetType = nullptr;
    Event<LevelTarget, LevelTarget*, bool> Completed;

    static void Fields(FieldList<LevelTarget>& f) { f.Add("TargetType", &LevelTarget::TargetType); }

    bool IsComplete() const { return _isComplete; }
    float GateOpenFor() const override { return _isComplete ? kOpenForGood : 0.0f; }
    void SetIsComplete(bool value);
    void SetCompleted() { SetIsComplete(true); }
    void SetUncompleted() { SetIsComplete(false); }

private:
    bool _isComplete = false;
};

// The three-star rating of a won level.
struct LevelResult {
    bool LandingStar = false;
    bool HealthStar = false;
    bool TargetStar = false;
    Fraction<float> HealthValue;
    OrderedMap<const TargetData*, Fraction<int32_t>> TargetValues;

    int32_t Score() const { return (LandingStar ? 1 : 0) + (HealthStar ? 1 : 0) + (TargetStar ? 1 : 0); }
};

// The running level as other components see it. It outlives scenes, so between levels its
// references read as missing.
class LevelPlayData : public DataAsset {
public:
    Event<LevelPlayData, Lander*> LanderChanged;
    Event<LevelPlayData, StartPlatform*> StartPlatformChanged;
    Event<LevelPlayData, FinishPlatform*> FinishPlatformChanged;
    // The level wrote a landing's or a crash's deaths and distance into the player's progress.
    Event<LevelManager> StatisticChanged;

    Lander* GetLander() const { return _lander.Get(); }
    StartPlatform* StartPlace() const { return _startPlatform.Get(); }
    FinishPlatform* FinishPlace() const { return _finishPlatform.Get(); }
    const std::vector<Ref<LevelTarget>>& Targets() const { return _targets; }

    // Raises LanderChanged only for a different lander that is present.
    void SetLander(const Ref<Lander>& lander);
    // Raise their event whenever the value differs, a missing one included.
    void SetStartPlace(const Ref<StartPlatform>& platform);
    void SetFinishPlace(const Ref<FinishPlatform>& platform);
    void SetTargets(std::vector<Ref<LevelTarget>> targets) { _targets = std::move(targets); }

private:
    Ref<Lander> _lander;
    Ref<StartPlatform> _startPlatform;
    Ref<FinishPlatform> _finishPlatform;
    std::vector<Ref<LevelTarget>> _targets;
};

}  // namespace tf
