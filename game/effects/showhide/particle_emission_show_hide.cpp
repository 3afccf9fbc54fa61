/*
 * Shows particle systems by activating and playing them, and ends effects by waiting out the
 * longest particle time. The reversible effect completes a show at once and delays only its hide,
 * while the one-shot effect plays and reports completion after the same kind of wait. Each keeps a
 * link to its pending delay, which a stop or the component's destruction cancels.
 */
#include "game/effects/showhide/particle_emission_show_hide.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/render/components.h"
#include "game/effects/visual/particle_helper.h"

namespace tf {

void ParticleEmissionShow::Fields(FieldList<ParticleEmissionShow>& f) {
    f.Add("ParticleSystems", &ParticleEmissionShow::ParticleSystems);
}

void ParticleEmissionShowHide::Fields(FieldList<ParticleEmissionShowHide>& f) {
    f.Inherit<BaseShowHide>();
    f.Add("ParticleSystems", &ParticleEmissionShowHide::ParticleSystems);
}

// Visits the systems that are set, so the callers need no null checks of their own.
template <class F>
void ParticleEmissionShowHide::EachSystem(F f) const {
    for (auto& p : ParticleSystems)
        if (p) f(p.Get());
}

// Returns the shared buffer, which the next call clears and refills; use the result at once and
// don't keep it.
const std::vector<ParticleSystem*>& ParticleEmissionShowHide::Systems() {
    _systems.clear();
    EachSystem([this](ParticleSystem* p) { _systems.push_back(p); });
    return _systems;
}

// The component's own object is switched along with the systems' objects, which may lie elsewhere
// in the scene.
void ParticleEmissionShowHide::SetActive(bool active) {
    gameObject()->SetActive(active);
    EachSystem([active](ParticleSystem* p) { p->gameObject()->SetActive(active); });
}

void ParticleEmissionShowHide::SetEmission(bool enabled) {
    EachSystem([enabled](ParticleSystem* p) { p->emission.enabled = enabled; });
}

void ParticleEmissionShowHide::Play() {
    EachSystem([](ParticleSystem* p) { p->Play(); });
}

void ParticleEmissionShowHide::OnShow(Callback onCompleted) {
    SetActive(true);
    SetEmission(true);
    Play();
    if (onCompleted) onCompleted();
}

void ParticleEmissionShowHide::OnHide(Callback onCompleted) {
    // The wait is taken before emission is turned off, while the systems are still in their
    // playing setup.
    const float wait = ParticleHelper::ParticleMaxTime(Systems(), ParticleHelper::ParticleTimeSettings::All());
    // Only new particles are cut off here. The objects stay active so that those in flight remain
    // visible until the delay ends.
    SetEmission(false);
    _delayRoutine = CoroutineManager::Delay(wait, this, [this, cb = std::move(onCompleted)] {
        // Cleared first, so a new hide begun from cb keeps the link to its own delay.
        _delayRoutine.clear();
        EachSystem([](ParticleSystem* p) { p->Stop(); });
        SetActive(false);
        if (cb) cb();
    });
}

void ParticleEmissionShowHide::OnSetShown() {
    SetActive(true);
    SetEmission(true);
    Play();
}

// No wait here: the objects go off at once, together with any particles still in flight.
void ParticleEmissionShowHide::OnSetHidden() {
    SetActive(false);
    SetEmission(false);
}

// Cancels the pending end of a hide, so its callback is dropped. Emission stays off and the
// objects stay active until the next show or hide decides otherwise.
void ParticleEmissionShowHide::OnStop() {
    CoroutineManager::Stop(_delayRoutine);
    _delayRoutine.clear();
}

// The delayed lambda holds a raw this, so it must not outlive the component.
void ParticleEmissionShowHide::OnDestroy() { OnStop(); }

template <class F>
void ParticleEmissionShow::EachSystem(F f) const {
    for (auto& p : ParticleSystems)
        if (p) f(p.Get());
}

const std::vector<ParticleSystem*>& ParticleEmissionShow::Systems() {
    _systems.clear();
    EachSystem([this](ParticleSystem* p) { _systems.push_back(p); });
    return _systems;
}

void ParticleEmissionShow::SetActive(bool active) {
    gameObject()->SetActive(active);
    EachSystem([active](ParticleSystem* p) { p->gameObject()->SetActive(active); });
}

void ParticleEmissionShow::OnShowHide() {
    SetActive(true);
    EachSystem([](ParticleSystem* p) { p->Play(); });
    // Completion only reports that the burst has run its time; the objects are left active until
    // the effect is set hidden.
    const float wait = ParticleHelper::ParticleMaxTime(Systems(), ParticleHelper::ParticleTimeSettings::All());
    _delayRoutine = CoroutineManager::Delay(wait, this, [this] {
        _delayRoutine.clear();
        OnCompleted();
    });
}

void ParticleEmissionShow::OnSetHidden() { SetActive(false); }

void ParticleEmissionShow::OnStop() {
    CoroutineManager::Stop(_delayRoutine);
    _delayRoutine.clear();
}

void ParticleEmissionShow::OnDestroy() { OnStop(); }

TF_REGISTER_COMPONENT(ParticleEmissionShowHide);
TF_REGISTER_COMPONENT(ParticleEmissionShow);

}  // namespace tf
