#pragma once
// Fills the pools of a level's effects before its first frame.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

// An effect recipe that takes its effect objects from pools names their templates here
// (collision effects: one per effect entry; explosions: their one effect).
class IPooledEffectSource {
public:
    virtual ~IPooledEffectSource() = default;
    virtual std::vector<const Template*> PooledTemplates() const = 0;
};

class PoolPrepare : public Component {
public:
    int Count = 5;
    std::vector<DataAsset*> CollideEffects;
    std::vector<DataAsset*> ExplosionEffects;

    static void Fields(FieldList<PoolPrepare>& f) {
        f.Add("Count", &PoolPrepare::Count);
        f.Add("CollideEffects", &PoolPrepare::CollideEffects);
        f.Add("ExplosionEffects", &PoolPrepare::ExplosionEffects);
    }

    void Start() override;
};

}  // namespace tf
