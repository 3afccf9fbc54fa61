#pragma once
// Counting a unit's colliders inside one trigger: a unit (a body, a modifier manager) is inside
// from its first collider in to its last collider out. The collider → unit link is kept from the
// entry, so an exit still finds its unit when the collider's body is already gone, and colliders
// that died or were switched off without an exit are dropped by Prune().
#include <algorithm>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace tf {

// The engine reports no new contact for bodies already inside a trigger that comes (back) on, so an
// area calls `enter` for every collider its own active triggers touch now.
template <class Enter>
void EnterTouching(GameObject& area, Enter&& enter) {
    for (Collider2D* own : area.GetComponents<Collider2D>()) {
        if (!own->isTrigger() || !own->IsActiveAndEnabled()) continue;
        for (Collider2D* other : own->GetTouching()) enter(*other);
    }
}

// The unit a collider belongs to: a component of type M on the collider's own object, else on its
// body's (the lander's colliders sit on children of its body).
template <class M>
M* UnitOf(const Collider2D& c) {
    if (M* m = c.gameObject()->GetComponent<M>()) return m;
    if (Rigidbody2D* body = c.attachedRigidbody()) return body->gameObject()->GetComponent<M>();
    return nullptr;
}

template <class K>
class ColliderCounter {
public:
    struct Unit {
        Ref<K> ref;
        K* key = nullptr;  // identity, also once the unit is gone
        std::vector<Ref<Collider2D>> colliders;
        std::vector<Collider2D*> keys;
    };

    // True when this collider brought the unit in.
    bool Enter(Collider2D& c, K* unit) {
        for (auto& [col, k] : _byCollider)
            if (col == &c) return false;  // already counted (a repeated enter)
        _byCollider.emplace_back(&c, unit);
        Unit* u = Find(unit);
        if (!u) {
            _units.push_back(Unit{unit, unit, {}, {}});
            u = &_units.back();
            u->colliders.emplace_back(&c);
            u->keys.push_back(&c);
            return true;
        }
        u->colliders.emplace_back(&c);
        u->keys.push_back(&c);
        return false;
    }

    // The unit this collider took out with it (its last collider), else null. The pointer is
    // the unit's identity; *alive says whether it may still be used as an object.
    K* Exit(Collider2D& c, bool* alive) { return Remove(&c, alive); }

    // Drops colliders that died or were switched off; calls left(key, alive) for every unit
    // that is no longer inside, or that died itself.
    template <class F>
    void Prune(F&& left) {
        for (size_t i = 0; i < _units.size();) {
            Unit& u = _units[i];
            bool gone = !u.ref;
            if (!gone) {
                for (size_t k = 0; k < u.colliders.size();) {
                    Collider2D* c = u.colliders[k].Get();
                    if (c && c->IsActiveAndEnabled()) {
                        ++k;
                        continue;
                    }
                    Forget(u.keys[k]);
                    u.colliders.erase(u.colliders.begin() + static_cast<std::ptrdiff_t>(k));
                    u.keys.erase(u.keys.begin() + static_cast<std::ptrdiff_t>(k));
                }
                gone = u.colliders.empty();
            }
            if (!gone) {
                ++i;
                continue;
            }
            K* key = u.key;
            const bool alive = static_cast<bool>(u.ref);
            for (Collider2D* c : u.keys) Forget(c);
            _units.erase(_units.begin() + static_cast<std::ptrdiff_t>(i));
            left(key, alive);
        }
    }

    // Forgets everything; calls left(key, alive) for every unit that was inside.
    template <class F>
    void Clear(F&& left) {
        std::vector<std::pair<K*, bool>> keys;
        for (auto& u : _units) keys.emplace_back(u.key, static_cast<bool>(u.ref));
        _units.clear();
        _byCollider.clear();
        for (auto& [k, alive] : keys) left(k, alive);
    }

    const std::vector<Unit>& Units() const { return _units; }
    bool Contains(const K* unit) const {
        return std::any_of(_units.begin(), _units.end(), [unit](const Unit& u) { return u.key == unit; });
    }
    size_t Count() const { return _units.size(); }
    int CollidersOf(const K* unit) const {
        for (auto& u : _units)
            if (u.key == unit) return static_cast<int>(u.colliders.size());
        return 0;
    }

private:
    Unit* Find(const K* unit) {
        for (auto& u : _units)
            if (u.key == unit) return &u;
        return nullptr;
    }
    void Forget(const Collider2D* c) {
        for (size_t i = 0; i < _byCollider.size(); ++i)
            if (_byCollider[i].first == c) {
                _byCollider.erase(_byCollider.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    K* Remove(const Collider2D* c, bool* alive) {
        *alive = false;
        K* unit = nullptr;
        for (size_t i = 0; i < _byCollider.size(); ++i)
            if (_byCollider[i].first == c) {
                unit = _byCollider[i].second;
                _byCollider.erase(_byCollider.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        if (!unit) return nullptr;
        Unit* u = Find(unit);
        if (!u) return nullptr;
        for (size_t k = 0; k < u->keys.size(); ++k)
            if (u->keys[k] == c) {
                u->keys.erase(u->keys.begin() + static_cast<std::ptrdiff_t>(k));
                u->colliders.erase(u->colliders.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        if (!u->keys.empty()) return nullptr;
        *alive = static_cast<bool>(u->ref);
        _units.erase(_units.begin() + (u - _units.data()));
        return unit;
    }

    std::vector<Unit> _units;
    std::vector<std::pair<const Collider2D*, K*>> _byCollider;
};

}  // namespace tf
