#pragma once
// The common parent of pooled effect objects; survives scene changes like every manager singleton.
#include "engine/core/transform.h"
#include "game/core/singleton.h"

namespace tf {

class EffectManager : public MonoSingleton<EffectManager> {
public:
    static Transform* EffectRoot();
    void Awake() override;

private:
    Ref<Transform> _transform;
};

}  // namespace tf
