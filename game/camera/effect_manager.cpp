/*
 * Hands effects a parent object in the active scene, creating a new one when the cached root is
 * gone or belongs to another scene. With no active scene it falls back to the cached root, then to
 * the manager's own transform; without a manager the result is null.
 */
#include "game/camera/effect_manager.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

namespace tf {

void EffectManager::Awake() {
    _transform = transform();
    MonoSingleton<EffectManager>::Awake();
}

Transform* EffectManager::EffectRoot() {
    EffectManager* m = Instance();
    if (!m) return nullptr;
    Runtime* rt = Runtime::Current();
    Scene* active = rt ? rt->ActiveScene() : nullptr;
    Transform* root = m->_root.Get();
    if (active && (!root || root->gameObject()->scene() != active)) {
        root = GameObject::Create("EffectRoot")->transform();
        m->_root = root;
    }
    return root ? root : m->_transform.Get();
}

TF_REGISTER_COMPONENT(EffectManager);

}  // namespace tf
