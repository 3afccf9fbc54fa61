#pragma once
// Plays a pooled one-shot effect where a body crosses the area's edge: on the point of the area's
// bounds nearest to the body, as it comes in and as it leaves.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/physics/collider2d.h"
#include "game/fields/rigidbody_trigger_area.h"

namespace tf {

class Template;

class RigidbodyEffectArea : public Component {
public:
    static void Fields(FieldList<RigidbodyEffectArea>& f) {
        f.Add("EnterEffectPrefab", &RigidbodyEffectArea::EnterEffectPrefab);
        f.Add("ExitEffectPrefab", &RigidbodyEffectArea::ExitEffectPrefab);
    }

    void Awake() override;
    void OnDestroy() override;

    // The point of the area's bounds nearest to p (p itself when inside them).
    Vec2 NearestBoundsPoint(Vec2 p) const;

    const Template* EnterEffectPrefab = nullptr;
    const Template* ExitEffectPrefab = nullptr;

private:
    void BodyEnter(Rigidbody2D* body);
    void BodyExit(Rigidbody2D* body);
    void Play(const Template* prefab, Vec2 bodyPosition);

    Ref<Collider2D> _collider;
    Ref<RigidbodyTriggerArea> _area;
};

}  // namespace tf
