#include "game/camera/effect_manager.h"

#include "engine/core/registry.h"

namespace tf {

void EffectManager::Awake() {
    _transform = transform();
    MonoSingleton<EffectManager>::Awake();
}

Transform* EffectManager::EffectRoot() {
    EffectManager* m = Instance();
    return m ? m->_transform.Get() : nullptr;
}

TF_REGISTER_COMPONENT(EffectManager);

}  // namespace tf
