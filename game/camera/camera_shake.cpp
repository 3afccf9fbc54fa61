/*
 * Moves an object through a run of random offsets around its rest position, and routes shake
 * requests to it. A static call on the manager finds the registered instance, whose shaker runs a
 * coroutine that glides from offset to offset. Awake has to record the rest position first, since
 * the offsets and the final return are measured from it.
 */
#include "game/camera/camera_shake.h"

#include <glm/geometric.hpp>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace tf {

namespace {
// Redraws points of the enclosing cube until one falls inside the sphere, so the count of random
// numbers used varies.
Vec3 RandomInsideUnitSphere() {
    for (;;) {
        const Vec3 p(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace

// ---- shaker ----

void Shaker::Awake() {
    _shakeItem = transform();
    _startPosition = transform()->localPosition();
}

Shaker::Legs Shaker::Plan(const ShakeParameters& data) {
    Legs legs;
    const float product = data.Duration * data.Frequency;
    // Truncated towards zero; anything not a number or out of range gives no legs.
    if (!(product >= 1.0f) || product > 1e6f) return legs;
    legs.count = static_cast<int>(product);
    // A duration of 0.5 at frequency 10 gives 5, raised to 6 legs of about 0.083 s.
    if (legs.count % 2 != 0) ++legs.count;
    legs.legTime = data.Duration / static_cast<float>(legs.count);
    return legs;
}

void Shaker::Shake(const ShakeParameters& data) {
    CoroutineManager::Stop(_shakeLink);
    _shakeLink.clear();
    CoroutineLink link = CoroutineManager::Start(ShakeRoutine(data));
    // A shake without legs ends inside Start and its link is already gone, so none is kept.
    if (CoroutineManager::Has(link)) _shakeLink = std::move(link);
}

Routine Shaker::ShakeRoutine(ShakeParameters p) {
    Transform* item = _shakeItem ? _shakeItem.Get() : transform();
    const Legs legs = Plan(p);
    float total = 0;
    Vec3 last = item->localPosition();  // an interrupted shake goes on from where the object is
    Vec3 next = _startPosition;
    for (int i = 0; i < legs.count; ++i) {
        const float power = p.Power * p.PowerCurve.Evaluate(total / p.Duration);
        next = _startPosition + RandomInsideUnitSphere() * ShakeBound * power;
        float e = 0;
        while (e < legs.legTime) {
            item->SetLocalPosition(last + (next - last) * (e / legs.legTime));
            co_await NextFrame{};
            e += Time::DeltaTime();
        }
        last = next;
        if (total > p.Duration) break;
        // Adds the time really spent, overshoot included, so long frames end the shake after fewer
        // legs than planned.
        total += e;
    }
    item->SetLocalPosition(_startPosition);
}

// ---- manager ----

void CameraEffectManager::Awake() {
    if (_instance && _instance.Get() != this) {
        Destroy(this);
        return;
    }
    _instance = this;
}

void CameraEffectManager::OnDestroy() {
    // A duplicate that destroyed itself in Awake must not unregister the real manager.
    if (_instance.Raw() == this) _instance.Reset();
}

void CameraEffectManager::Shake(const ShakeParameters& parameters) {
    CameraEffectManager* m = _instance.Get();
    if (!m || m->IsDestroying()) return;
    if (Shaker* s = m->CameraShaker.Get()) s->Shake(parameters);
}

void CameraEffectManager::ShakeFromDestruction(const DestroyShakeParameters& sp, const Vec3& position) {
    CameraEffectManager* m = _instance.Get();
    if (!m) return;
    const float dist = glm::length(m->transform()->position() - position);
    // Written negated so a NaN distance also leaves; past this line Range is above zero and safe
    // to divide by.
    if (!(dist < sp.Range)) return;
    ShakeParameters p;
    p.Duration = sp.Duration;
    p.Power = sp.PowerByDistanceCurve.Evaluate(dist / sp.Range) * sp.PowerMultiplier;
    p.Frequency = sp.Frequency;
    p.PowerCurve = sp.PowerByDurationCurve;
    Shake(p);
}

TF_REGISTER_COMPONENT(Shaker);
TF_REGISTER_COMPONENT(CameraEffectManager);

}  // namespace tf
