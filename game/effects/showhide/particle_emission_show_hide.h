#pragma once
// Particle streams and bursts as show/hide effects. A hide stops emitting at once and completes
// when the particles already in flight have lived out their time.
#include <vector>

#include "engine/core/fields.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class ParticleSystem;

class ParticleEmissionShowHide : public BaseShowHide {
public:
    static void Fields(FieldList<ParticleEmissionShowHide>& f);
    void OnDestroy() override;

    std::vector<Ref<ParticleSystem>> ParticleSystems;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    void SetActive(bool active);
    void SetEmission(bool enabled);
    void Play();
    template <class F>
    void EachSystem(F f) const;
    const std::vector<ParticleSystem*>& Systems();

    CoroutineLink _delayRoutine;
    std::vector<ParticleSystem*> _systems;  // refilled for each time reading, kept to spare a shot's allocations
};

class ParticleEmissionShow : public BaseShow {
public:
    static void Fields(FieldList<ParticleEmissionShow>& f);
    void OnDestroy() override;

    std::vector<Ref<ParticleSystem>> ParticleSystems;

protected:
    void OnShowHide() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    void SetActive(bool active);
    template <class F>
    void EachSystem(F f) const;
    const std::vector<ParticleSystem*>& Systems();

    CoroutineLink _delayRoutine;
    std::vector<ParticleSystem*> _systems;  // refilled for each time reading, kept to spare a shot's allocations
};

}  // namespace tf
