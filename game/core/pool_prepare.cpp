/*
 * At start, asks the effect assets of two lists for their templates and has the pool manager fill
 * a pool for each.
 */
#include "game/core/pool_prepare.h"

#include "engine/core/registry.h"
#include "game/core/prefab_pool.h"

namespace tf {

namespace {
void Fill(const std::vector<DataAsset*>& sources, int count) {
    for (DataAsset* asset : sources) {
        const auto* source = dynamic_cast<const IPooledEffectSource*>(asset);
        // A null entry or an asset of another kind casts to null.
        if (!source) continue;
        for (const Template* t : source->PooledTemplates()) PrefabPoolManager::FillPool<GameObject>(t, count);
    }
}
}  // namespace

void PoolPrepare::Start() {
    Fill(CollideEffects, Count);
    Fill(ExplosionEffects, Count);
}

TF_REGISTER_COMPONENT(PoolPrepare);

}  // namespace tf
