/*
 * Passes a thruster's exhaust contact on to a surface's reactions and keeps a dust cloud at the
 * point it hits. A contact runs through StartReacting, any number of Reacting calls and
 * StopReacting, with the thruster as the key throughout. The dust reaction takes a cloud from the
 * pool at the start, moves it with each hit and gives it back once it has faded.
 */
#include "game/lander/thruster_reacting.h"

#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "game/core/prefab_pool.h"
#include "game/effects/showhide/particle_emission_show_hide.h"

namespace tf {

void ThrusterReacting::StartReacting(LanderThruster* thruster) {
    // Empty slots in the list are skipped, here and in the two calls below.
    for (auto& r : _reactings)
        if (r) r->StartReacting(thruster);
}

void ThrusterReacting::Reacting(LanderThruster* thruster, Vec2 point, Vec2 normal, float distance) {
    for (auto& r : _reactings)
        if (r) r->Reacting(thruster, point, normal, distance);
}

void ThrusterReacting::StopReacting(LanderThruster* thruster) {
    for (auto& r : _reactings)
        if (r) r->StopReacting(thruster);
}

// A repeated start for the same thruster shows its existing cloud again; a new one is taken only
// if there is none or the old one is gone.
void DustReacting::StartReacting(LanderThruster* thruster) {
    ParticleEmissionShowHide* dust = nullptr;
    if (auto it = _dustDictionary.find(thruster); it != _dustDictionary.end()) dust = it->second.Get();
    if (!dust) {
        if (!DustPrefab) return;
        dust = PrefabPoolManager::GetObject<ParticleEmissionShowHide>(DustPrefab, transform(), transform()->position(),
                                                                      Quat(1, 0, 0, 0));
        if (!dust) return;
        _dustDictionary[thruster] = dust;
    }
    dust->Show();
}

void DustReacting::Reacting(LanderThruster* thruster, Vec2 point, Vec2 normal, float) {
    auto it = _dustDictionary.find(thruster);
    if (it == _dustDictionary.end() || !it->second) return;
    Transform* t = it->second->transform();
    // Our emitters blow along their local up: turn it onto the surface normal, about the view axis.
    const float half = 0.5f * std::atan2(-normal.x, normal.y);
    // The quaternion takes w first and half the angle. A normal of (1, 0) gives a turn of -90°, so
    // half is -45° and up points right.
    t->SetPositionAndRotation(Vec3(point, 0), Quat(std::cos(half), 0, 0, std::sin(half)));
}

void DustReacting::StopReacting(LanderThruster* thruster) {
    auto it = _dustDictionary.find(thruster);
    if (it == _dustDictionary.end()) return;
    Ref<ParticleEmissionShowHide> dust = it->second;
    // Forgotten before the fade begins, so a new start during the fade takes another cloud instead
    // of one about to return to the pool.
    _dustDictionary.erase(it);
    if (!dust) return;
    // The callback holds its own reference and uses nothing of this component; it checks again
    // because the cloud may vanish during the fade.
    dust->Hide([dust] {
        if (dust) PrefabPoolManager::RemoveObject(dust.Get());
    });
}

TF_REGISTER_COMPONENT(ThrusterReacting);
TF_REGISTER_COMPONENT(DustReacting);

}  // namespace tf
