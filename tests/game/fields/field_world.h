#pragma once
// Small fixtures for the field tests: trigger areas, bodies with several colliders, units.
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/fields/unit_modifiers.h"
#include "tests/support/test_world.h"

namespace tf::test {

// An inactive object with a box trigger (size × scale 1) at x, y; activate it when its
// components are in.
inline GameObject* BoxTrigger(const char* name, Vec2 at, Vec2 size) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    go->transform()->SetPosition({at, 0});
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return go;
}

// A weightless body with `colliders` small boxes in a row along x (0.5 apart), on children
// as the lander has them.
inline Rigidbody2D* RowBody(Vec2 at, int colliders, bool withUnit = false) {
    GameObject* go = GameObject::Create("Unit");
    go->SetActive(false);
    go->transform()->SetPosition({at, 0});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    for (int i = 0; i < colliders; ++i) {
        GameObject* c = GameObject::Create("Part", go->transform());
        c->transform()->SetLocalPosition({0.5f * static_cast<float>(i), 0, 0});
        c->AddComponent<BoxCollider2D>()->SetSize({0.3f, 0.3f});
    }
    if (withUnit) {
        auto* m = go->AddComponent<UnitModifierManager>();
        m->Context.MainObject = go;
        m->Context.MainTransform = go->transform();
        m->Context.MainRigidbody = rb;
        m->Context.CenterSlot = go->transform();
        m->Context.ModifierManager = m;
    }
    go->SetActive(true);
    return rb;
}

}  // namespace tf::test
