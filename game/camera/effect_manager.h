#pragma once
// The common parent of pooled effect objects. The manager survives scene changes like every
// manager singleton; the root it hands out lives in the running level, so that shells, shrapnel
// and fireballs parented under it touch the level's ground and lander (and go with the level, as
// pooled objects do).
#include "engine/core/transform.h"
#include "game/core/singleton.h"

namespace tf {

class EffectManager : public MonoSingleton<EffectManager> {
public:
    static Transform* EffectRoot();
    void Awake() override;

private:
    Ref<Transform> _transform;
    Ref<Transform> _root;  // in the active scene; made again when that scene changed
};

}  // namespace tf
