#pragma once
// Freezing: ice pieces grow on the top of the hull while the craft is in the frost and melt
// outside it. Each piece is a pooled body of its own under the craft, held by its joint, so the
// craft grows heavier and draggier as the ice grows.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/status/status.h"

namespace tf {

class Damageable;
class Ice;
class Rigidbody2D;
class Template;

class FrozenStatusData : public StatusData {
public:
    static void Fields(FieldList<FrozenStatusData>& f) {
        f.Inherit<StatusData>();
        f.Add("IcePrefabs", &FrozenStatusData::IcePrefabs);
        f.Add("MinIceCount", &FrozenStatusData::MinIceCount);
        f.Add("MaxIceCount", &FrozenStatusData::MaxIceCount);
        f.Add("Angle", &FrozenStatusData::Angle);
        f.Add("Noise", &FrozenStatusData::Noise);
    }

    std::vector<const Template*> IcePrefabs;
    int MinIceCount = 3;  // inclusive
    int MaxIceCount = 6;  // exclusive; not above MinIceCount: always MinIceCount
    float Angle = 120;    // degrees of the arc over the top of the hull
    float Noise = 0.3f;   // jitter of each ray, a share of the angle between rays

    void OnLoaded() override;
    bool CreateStatus(GameObject* mainObject, std::unique_ptr<BaseStatus>& status) override;

    // How many rays a new status casts.
    int RaysCount() const;
    // Where the rays from above meet the body: the middles of `raysCount` equal sectors of the arc
    // of `angle` degrees around `direction`, each jittered within ± step × noise.
    static std::vector<Vec2> GetSpawnPoints(Rigidbody2D* rigidbody, Vec2 center, Vec2 direction, float angle,
                                            int raysCount, float noise);
};

class FrozenStatus : public BaseStatus {
public:
    FrozenStatus(std::vector<Ref<Ice>> ice, float defaultValue);
    ~FrozenStatus() override;

    const std::vector<Ref<Ice>>& Pieces() const { return _ice; }
    // The pieces' share of their full size, the largest of them (0 without pieces).
    float Strength() const override;

protected:
    void OnStart() override;
    void OnStop() override;
    void OnDestroy() override;
    void IncrementStrategy(float deltaTime) override;
    void DecrementStrategy(float deltaTime) override;

private:
    void OnIceDied(Damageable* damageable);
    void Grow(float deltaTime);
    void ReturnBroken();
    bool AnyAboveZero() const;

    std::vector<Ref<Ice>> _ice;
    std::vector<Ref<Ice>> _broken;  // dropped off since the last step, handed back on the next
    std::vector<Subscription> _died;
};

// Freezes the craft inside at ParameterValue ice health per second.
class FrozenStatusArea : public StatusArea {
public:
    static void Fields(FieldList<FrozenStatusArea>& f) {
        f.Inherit<StatusArea>();
        f.Add("ParameterValue", &FrozenStatusArea::ParameterValue);
    }

    float ParameterValue = 4;

    void Awake() override;

protected:
    void OnBuffableEnter(StatusManager* buffable, BaseStatus* status) override;
    void OnBuffableExit(StatusManager* buffable, BaseStatus* status) override;
};

}  // namespace tf
