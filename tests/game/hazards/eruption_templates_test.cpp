/*
 * Runs the hazard templates from the asset database in a HazardWorld and checks how they behave
 * with their stored settings. A test places an instance by name, advances the world by frames of
 * 0.02 s and then reads back health, position, pool counts or the log. Waits are therefore counts
 * of frames fitted to the timings inside the templates, and changing those timings means changing
 * the counts. Bodies to be hit are built in code, inactive until their health data is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "game/damage/ice.h"
#include "game/status/frozen_status.h"
#include "game/hazards/eruptions.h"
#include "game/hazards/shooter.h"
#include "tests/game/hazards/hazard_world.h"

namespace tf::test {
namespace {

// Returns null when the template fails to load, after recording the first load error. The check is
// an EXPECT because a gtest ASSERT cannot be used in a function that returns a value, so callers
// have to assert on the result before they use it.
GameObject* Place(const char* name, Vec3 at) {
    std::vector<LoadError> errors;
    const Template* t = AssetDatabase::LoadTemplate(std::string("templates/hazards/") + name, &errors);
    EXPECT_NE(t, nullptr) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
    return t ? Instantiate(t, at, Quat(1, 0, 0, 0)) : nullptr;
}

GameObject* Slab(Vec3 at, Vec2 size) {
    GameObject* go = GameObject::Create("Slab");
    go->transform()->SetPosition(at);
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    return go;
}

TEST(EruptionTemplates, EachLoadsCleanly) {
    struct Case {
        const char* name;
        // The component type differs by row, so each row carries its own check; a lambda without
        // captures converts to this plain function pointer.
        bool (*has)(GameObject*);
    } cases[] = {
        {"Volcano", [](GameObject* g) { return g->GetComponent<Volcano>() != nullptr; }},
        {"FireJet", [](GameObject* g) { return g->GetComponent<FireFlowInteractable>() != nullptr; }},
        {"Fireball", [](GameObject* g) { return g->GetComponent<ShellDestroyable>() != nullptr; }},
        {"IcePlug", [](GameObject* g) { return g->GetComponent<Ice>() != nullptr; }},
        {"WallIce", [](GameObject* g) { return g->GetComponent<IceGrowth>() != nullptr; }},
        {"FreezingArea", [](GameObject* g) { return g->GetComponent<FrozenStatusArea>() != nullptr; }},
    };
    HazardWorld world;
    for (const Case& c : cases) {
        // Made anew for each row and before Place, so messages from loading, instantiating and the
        // first three frames are counted against this template alone.
        LogCapture log;
        GameObject* go = Place(c.name, {0, 0, 0});
        ASSERT_NE(go, nullptr) << c.name;
        world.Frames(3);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_TRUE(c.has(go)) << c.name;
        Destroy(go);
        world.Frames(1);
    }
}

// The volcano's fireballs fly in the level's world: they strike the ground and a craft, burst and
// go back to their pool, and the next eruption throws the same instances again.
TEST(EruptionTemplates, FireballsHitTheLevelAndTheCraftAndReturnToTheirPool) {
    HazardWorld world;
    Slab({0, -0.5f, 0}, {60, 1});
    GameObject* v = Place("Volcano", {0, 0, 0});
    ASSERT_NE(v, nullptr);
    auto* launcher = v->GetComponentInChildren<Shooter>();
    ASSERT_NE(launcher, nullptr);
    // Without deviation the throws go the same way each time, which the craft placed straight
    // above the crater relies on below.
    launcher->DeviationAngle = 0;
    world.Frames(2);
    v->GetComponent<Volcano>()->Activate();
    // 130 frames are 2.6 s, while the throws fall at 1.5, 1.95 and 2.4 s, so the last one has just
    // left and is still flying.
    world.Frames(130);  // rumble 1.5 s, three throws 0.45 s apart
    EXPECT_EQ(launcher->Shots(), 3);
    // Asserted because with nothing in flight the loop below would not run, and lowest would keep
    // its starting 100 and pass its check without having measured anything.
    ASSERT_GT(launcher->ShellsInFlight(), 0u);
    for (auto& s : launcher->Shells()) EXPECT_EQ(s->gameObject()->scene(), v->scene()) << "in the level's own world";
    float lowest = 100;
    // The cap of 500 frames (10 s) turns a fireball that never comes back into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 500 && launcher->ShellsInFlight() > 0; ++i) {
        world.Frame();
        for (auto& s : launcher->Shells())
            if (s) lowest = std::min(lowest, s->transform()->position().y);
    }
    EXPECT_GT(lowest, -0.5f) << "they burst on the ground, not through it";
    EXPECT_EQ(launcher->ShellsInFlight(), 0u) << "every fireball was handed back";
    // Pools are looked up by template, so this load has to give the same template the launcher
    // throws from.
    const Template* fireball = AssetDatabase::LoadTemplate("templates/hazards/Fireball");
    PrefabPool* pool = PrefabPoolManager::Instance()->GetPool(fireball);
    ASSERT_NE(pool, nullptr);
    // Free equal to total means the whole first volley is back. The total is kept to compare after
    // the second volley, when growth would mean that new instances were made.
    const size_t made = pool->TotalCount();
    EXPECT_EQ(pool->FreeCount(), made);
    world.Frames(100);  // its flames die down first
    v->GetComponent<Volcano>()->Activate();
    // 3 s cover the rumble and the three throws again. Shots() counts on across eruptions, hence 6
    // and not 3.
    world.Frames(150);
    EXPECT_EQ(launcher->Shots(), 6);
    EXPECT_EQ(pool->TotalCount(), made) << "no new instances after the first volley";

    // Straight up and back down onto a craft sitting on the crater.
    GameObject* craft = GameObject::Create("Craft");
    craft->SetActive(false);
    craft->transform()->SetPosition({0, 4, 0});
    // A static body neither falls nor is knocked aside, so it stays over the crater for the whole
    // volley.
    craft->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    craft->AddComponent<BoxCollider2D>()->SetSize({1.5f, 0.5f});
    auto* hull = craft->AddComponent<ObjectDamageable>();
    auto* h = AssetDatabase::Create<ObjectHealthData>("TestHull");
    h->MaxHealth = h->StartHealth = 100;
    hull->_healthData = h;
    craft->SetActive(true);
    world.Frames(100);
    v->GetComponent<Volcano>()->Activate();
    world.Frames(150);
    EXPECT_LE(hull->Health(), 100 - 15) << "a fireball's fire hit";
    for (int i = 0; i < 300 && launcher->ShellsInFlight() > 0; ++i) world.Frame();
    EXPECT_EQ(launcher->ShellsInFlight(), 0u);
}

// The jet's own zone burns and lifts a body standing in it while the jet is on, and stops at once
// when it is switched off.
TEST(EruptionTemplates, AFireJetBurnsAndLiftsWhatStandsInItsFlame) {
    HazardWorld world;
    GameObject* go = Place("FireJet", {0, 0, 0});
    ASSERT_NE(go, nullptr);
    auto* jet = go->GetComponent<FireFlowInteractable>();
    GameObject* craft = GameObject::Create("Craft");
    craft->SetActive(false);
    craft->transform()->SetPosition({0, 2.5f, 0});
    auto* rb = craft->AddComponent<Rigidbody2D>();
    // With gravity off the craft hangs still, so an upward velocity later on can come only from
    // the jet.
    rb->SetGravityScale(0);
    craft->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
    auto* hull = craft->AddComponent<ObjectDamageable>();
    auto* h = AssetDatabase::Create<ObjectHealthData>("TestHull");
    h->MaxHealth = h->StartHealth = 100;
    hull->_healthData = h;
    craft->SetActive(true);
    world.Frames(25);
    EXPECT_EQ(hull->Health(), 100) << "off: nothing";
    jet->Activate();
    world.Frames(75);  // wind-up 0.5 s, damage 0.15 s after the flames, then 0.85 s of fire
    // More than 15 health has to go in about 0.85 s of fire, so a brief touch of the flame is not
    // enough.
    EXPECT_LT(hull->Health(), 85) << "burning";
    EXPECT_GT(rb->velocity().y, 0.5f) << "pushed up along the flame";
    jet->Deactivate();
    const float after = hull->Health();
    world.Frames(25);
    EXPECT_EQ(hull->Health(), after) << "switched off, the zone stops at once";
}

// The exhaust melts the plug: it shrinks with its health and shatters at none.
TEST(EruptionTemplates, AnIcePlugShrinksAsItMeltsAndThenShatters) {
    HazardWorld world;
    GameObject* plug = Place("IcePlug", {0, 0, 0});
    ASSERT_NE(plug, nullptr);
    world.Frames(2);
    auto* ice = plug->GetComponent<Ice>();
    auto* health = plug->GetComponent<ObjectDamageable>();
    const float full = plug->transform()->localScale().x;
    DamageCommands::IgnoreDefenceDamage(health, 1.5f);
    world.Frames(2);
    // Size does not follow power one to one: at half power the plug still keeps 77.5% of its full
    // scale.
    EXPECT_FLOAT_EQ(ice->Power(), 0.5f);
    EXPECT_NEAR(plug->transform()->localScale().x, full * 0.775f, 1e-3f);
    int destroyed = 0;
    // Counted rather than flagged, so that a second notification for the same plug would fail the
    // test.
    ice->Destroyed.Add([&](Ice*) { ++destroyed; });
    DamageCommands::IgnoreDefenceDamage(health, 5);
    world.Frames(3);
    EXPECT_EQ(destroyed, 1);
    // Shattering leaves the plug object itself in place, which is why it can still be searched
    // here; what blocks the way is its child "Full", and that is switched off.
    GameObject* solid = plug->transform()->Find("Full") ? plug->transform()->Find("Full")->gameObject() : nullptr;
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(solid->activeSelf()) << "the way is open";
}

}  // namespace
}  // namespace tf::test
