#pragma once
// Surfaces that react when a thruster's exhaust reaches them.
#include <map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tf {

class LanderThruster;
class ParticleEmissionShowHide;

class ReactingToThruster : public Component {
public:
    virtual void StartReacting(LanderThruster* thruster) = 0;
    virtual void Reacting(LanderThruster* thruster, Vec2 point, Vec2 normal, float distance) = 0;
    virtual void StopReacting(LanderThruster* thruster) = 0;
};

// On a surface's object: passes every call on to its reactions, in order.
class ThrusterReacting : public Component {
public:
    static void Fields(FieldList<ThrusterReacting>& f) { f.Add("_reactings", &ThrusterReacting::_reactings); }

    void StartReacting(LanderThruster* thruster);
    void Reacting(LanderThruster* thruster, Vec2 point, Vec2 normal, float distance);
    void StopReacting(LanderThruster* thruster);

    std::vector<Ref<ReactingToThruster>> _reactings;
};

// Raises a cloud of dust where the exhaust hits, one per thruster, from the pool.
class DustReacting : public ReactingToThruster {
public:
    static void Fields(FieldList<DustReacting>& f) { f.Add("DustPrefab", &DustReacting::DustPrefab); }

    void StartReacting(LanderThruster* thruster) override;
    void Reacting(LanderThruster* thruster, Vec2 point, Vec2 normal, float distance) override;
    void StopReacting(LanderThruster* thruster) override;

    const Template* DustPrefab = nullptr;
    size_t ActiveDustCount() const { return _dustDictionary.size(); }

private:
    std::map<const LanderThruster*, Ref<ParticleEmissionShowHide>> _dustDictionary;
};

}  // namespace tf
