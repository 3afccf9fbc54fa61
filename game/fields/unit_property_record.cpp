/*
 * Keeps, for each property of a unit, a base value and a list of holders with one factor each, and
 * writes their product to the body or transform. Callers get the record through For, then call
 * Hold before SetFactor and finish with Release, passing the same holder pointer each time, since
 * that pointer is the key.
 */
#include "game/fields/unit_property_record.h"

#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace tf {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

UnitPropertyRecord* UnitPropertyRecord::For(GameObject* unit) {
    if (!unit) return nullptr;
    if (auto* r = unit->GetComponent<UnitPropertyRecord>()) return r;
    return unit->AddComponent<UnitPropertyRecord>();
}

Rigidbody2D* UnitPropertyRecord::Body() {
    // The flag marks the search as done even when it found nothing, so a unit without a body is
    // searched once, and a body added later is not picked up.
    if (!_lookedUp) {
        _rigidbody = GetComponent<Rigidbody2D>();
        _lookedUp = true;
    }
    return _rigidbody.Get();
}

Vec3 UnitPropertyRecord::Read(UnitProperty p) {
    Rigidbody2D* rb = Body();
    switch (p) {
        // Scalars travel in a Vec3 and Write takes back x alone. Without a body they read as 1 or
        // 0.
        case UnitProperty::GravityScale: return Vec3(rb ? rb->gravityScale() : 1.0f);
        case UnitProperty::LinearDrag: return Vec3(rb ? rb->drag() : 0.0f);
        case UnitProperty::AngularDrag: return Vec3(rb ? rb->angularDrag() : 0.0f);
        case UnitProperty::Scale: return transform()->localScale();
    }
    return Vec3(0);
}

void UnitPropertyRecord::Write(UnitProperty p, Vec3 v) {
    if (!Finite(v)) return;  // a broken factor never reaches the body
    Rigidbody2D* rb = Body();
    switch (p) {
        case UnitProperty::GravityScale:
            if (rb && rb->gravityScale() != v.x) rb->SetGravityScale(v.x);
            break;
        case UnitProperty::LinearDrag:
            if (rb && rb->drag() != v.x) rb->SetDrag(v.x);
            break;
        case UnitProperty::AngularDrag:
            if (rb && rb->angularDrag() != v.x) rb->SetAngularDrag(v.x);
            break;
        case UnitProperty::Scale:
            if (transform()->localScale() != v) transform()->SetLocalScale(v);
            break;
    }
}

void UnitPropertyRecord::Hold(UnitProperty p, const void* holder) {
    Slot& s = _slots[static_cast<int>(p)];
    for (auto& h : s.holders)
        if (h.who == holder) return;
    // Read before any factor applies. A new holder starts at factor 1, so joining changes nothing.
    if (s.holders.empty()) s.recorded = Read(p);
    s.holders.push_back({holder, Vec3(1)});
}

void UnitPropertyRecord::SetFactor(UnitProperty p, const void* holder, Vec3 factor) {
    Slot& s = _slots[static_cast<int>(p)];
    for (auto& h : s.holders)
        if (h.who == holder) {
            h.factor = factor;
            Apply(p);
            return;
        }
}

void UnitPropertyRecord::Release(UnitProperty p, const void* holder) {
    Slot& s = _slots[static_cast<int>(p)];
    for (size_t i = 0; i < s.holders.size(); ++i)
        if (s.holders[i].who == holder) {
            s.holders.erase(s.holders.begin() + static_cast<std::ptrdiff_t>(i));
            if (s.holders.empty()) {
                Write(p, s.recorded);
            } else {
                Apply(p);
            }
            return;
        }
}

void UnitPropertyRecord::Apply(UnitProperty p) {
    const Slot& s = _slots[static_cast<int>(p)];
    Vec3 v = s.recorded;
    // Multiplying from the recorded value, not the current one, keeps repeated calls from
    // compounding: recorded 2 with factors 0.5 and 3 gives 3 every time.
    for (auto& h : s.holders) v *= h.factor;
    Write(p, v);
}

TF_REGISTER_COMPONENT(UnitPropertyRecord);

}  // namespace tf
