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

std::vector<ParticleSystem*> ParticleEmissionShowHide::Systems() const {
    std::vector<ParticleSystem*> out;
    for (auto& p : ParticleSystems)
        if (p) out.push_back(p.Get());
    return out;
}

void ParticleEmissionShowHide::SetActive(bool active) {
    gameObject()->SetActive(active);
    for (ParticleSystem* p : Systems()) p->gameObject()->SetActive(active);
}

void ParticleEmissionShowHide::SetEmission(bool enabled) {
    for (ParticleSystem* p : Systems()) p->emission.enabled = enabled;
}

void ParticleEmissionShowHide::Play() {
    for (ParticleSystem* p : Systems()) p->Play();
}

void ParticleEmissionShowHide::OnShow(Callback onCompleted) {
    SetActive(true);
    SetEmission(true);
    Play();
    if (onCompleted) onCompleted();
}

void ParticleEmissionShowHide::OnHide(Callback onCompleted) {
    const float wait = ParticleHelper::ParticleMaxTime(Systems(), ParticleHelper::ParticleTimeSettings::All());
    SetEmission(false);
    _delayRoutine = CoroutineManager::Delay(wait, this, [this, cb = std::move(onCompleted)] {
        _delayRoutine.clear();
        for (ParticleSystem* p : Systems()) p->Stop();
        SetActive(false);
        if (cb) cb();
    });
}

void ParticleEmissionShowHide::OnSetShown() {
    SetActive(true);
    SetEmission(true);
    Play();
}

void ParticleEmissionShowHide::OnSetHidden() {
    SetActive(false);
    SetEmission(false);
}

void ParticleEmissionShowHide::OnStop() {
    CoroutineManager::Stop(_delayRoutine);
    _delayRoutine.clear();
}

void ParticleEmissionShowHide::OnDestroy() { OnStop(); }

std::vector<ParticleSystem*> ParticleEmissionShow::Systems() const {
    std::vector<ParticleSystem*> out;
    for (auto& p : ParticleSystems)
        if (p) out.push_back(p.Get());
    return out;
}

void ParticleEmissionShow::SetActive(bool active) {
    gameObject()->SetActive(active);
    for (ParticleSystem* p : Systems()) p->gameObject()->SetActive(active);
}

void ParticleEmissionShow::OnShowHide() {
    SetActive(true);
    for (ParticleSystem* p : Systems()) p->Play();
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
