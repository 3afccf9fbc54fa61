/*
 * Exercises two parallel frameworks that change a body's gravity scale, drag or local scale while
 * sources are attached to it: unit modifiers, held by a UnitModifierManager, and property
 * modifiers, held by a ModifierManager. A test sets a base value on the body, attaches sources
 * directly or through a trigger area, steps the world and reads the property back. Sources that
 * share a type asset are combined by that kind's rule and applied to the recorded base, which
 * returns once the last source has gone. Attaching and detaching show on the body only after a
 * frame, so the stepping between calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "game/fields/property_modifiers.h"
#include "game/fields/unit_modifier_kinds.h"
#include "tests/game/fields/field_world.h"

namespace tf {
namespace {

// Fixture for the unit framework. The type assets are shared by the sources a test creates, and it
// is the asset a source points at that decides which other sources it is combined with.
class UnitModifiers : public ::testing::Test {
protected:
    test::TestWorld world;
    GravityScaleUnitModifierType* gravity = AssetDatabase::Create<GravityScaleUnitModifierType>("Gravity");
    // A second asset of the same kind as gravity. Sources under it form a separate modifier, so
    // 0.5 under one and 2 under the other multiply to 1 instead of averaging to 1.25.
    GravityScaleUnitModifierType* otherGravity = AssetDatabase::Create<GravityScaleUnitModifierType>("Gravity2");
    DragUnitModifierType* drag = AssetDatabase::Create<DragUnitModifierType>("Drag");
    ScaleUnitModifierType* scale = AssetDatabase::Create<ScaleUnitModifierType>("Scale");

    // Builds a source on an object of its own with no area around it, so a test decides exactly
    // when it joins or leaves by calling AddModifier and RemoveModifier. A null type falls back to
    // the fixture's gravity asset, and a master of 1 leaves the result unscaled.
    GravityScaleUnitModifierSource* Gravity(float g, float master = 1, GravityScaleUnitModifierType* type = nullptr) {
        auto* s = GameObject::Create("Source")->AddComponent<GravityScaleUnitModifierSource>();
        s->ModifierType = type ? type : gravity;
        s->_gravityScaleMultiplier = g;
        s->_masterGravityScaleMultiplier = master;
        return s;
    }
    // Relies on the body having been made with RowBody's last argument true, as the unit tests
    // here do.
    UnitModifierManager* Unit(Rigidbody2D* rb) { return rb->GetComponent<UnitModifierManager>(); }
};

TEST_F(UnitModifiers, AreasStackByTheirKindsRules) {
    Rigidbody2D* rb = test::RowBody({0, 0}, 1, true);
    UnitModifierManager* unit = Unit(rb);
    rb->SetGravityScale(2);
    rb->SetDrag(0.5f);
    rb->SetAngularDrag(1);
    // The mean of 0.5 and 1.5 is 1, so the base of 2 comes out as 2; multiplying them instead
    // would give 1.5.
    Gravity(0.5f)->AddModifier(unit);
    Gravity(1.5f)->AddModifier(unit);
    world.Frame();
    EXPECT_FLOAT_EQ(rb->gravityScale(), 2) << "the ordinary multipliers are averaged";
    // The ordinary mean stays (0.5 + 1.5 + 1) / 3 = 1, while the masters are 1, 1 and 0.2. The
    // smallest is applied to the mean: 2 * 1 * 0.2 = 0.4.
    Gravity(1, 0.2f)->AddModifier(unit);
    world.Frame();
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.4f) << "the smallest master wins on top";

    // Only the larger multiplier counts: 0.5 * 5 = 2.5, where a product would give 7.5 and a mean
    // 2. Angular drag must stay at 1, since just the linear multiplier is set.
    for (float m : {3.0f, 5.0f}) {
        auto* s = GameObject::Create("Mud")->AddComponent<DragUnitModifierSource>();
        s->ModifierType = drag;
        s->LinearDragMultiplier = m;
        s->AddModifier(unit);
    }
    world.Frame();
    EXPECT_FLOAT_EQ(rb->drag(), 2.5f) << "the strongest drag applies alone";
    EXPECT_FLOAT_EQ(rb->angularDrag(), 1);

    Transform* t = rb->transform();
    t->SetLocalScale({2, 2, 1});
    for (int i = 0; i < 2; ++i) {
        GameObject* go = GameObject::Create("Shrink");
        // The object stays inactive while the fields are filled in, so the source is first
        // switched on with its type, epicentre and curve in place.
        go->SetActive(false);
        auto* s = go->AddComponent<ScaleUnitModifierDistanceSource>();
        s->ModifierType = scale;
        s->Epicenter = go->transform();
        s->ScalePowerByDistance = AnimationCurve::Constant(0, 1, 0.5f);
        go->SetActive(true);
        s->AddModifier(unit);
    }
    world.Frames(2);  // distance values arrive with the physics step
    // Two constant powers of 0.5 make 0.25, so x goes from 2 to 0.5 and z from 1 to 0.25.
    EXPECT_FLOAT_EQ(t->localScale().x, 0.5f) << "scales multiply";
    EXPECT_FLOAT_EQ(t->localScale().z, 0.25f);
}

TEST_F(UnitModifiers, LeavingInEitherOrderRestoresEveryPropertyExactly) {
    for (bool firstOutFirst : {true, false}) {
        Rigidbody2D* rb = test::RowBody({0, 0}, 1, true);
        UnitModifierManager* unit = Unit(rb);
        rb->SetGravityScale(1.25f);
        // Two type assets of one kind, and the other framework too, on the same property.
        GravityScaleUnitModifierSource* a = Gravity(0.5f);
        GravityScaleUnitModifierSource* b = Gravity(2, 1, otherGravity);
        auto* props = rb->gameObject()->AddComponent<ModifierManager>();
        props->MainObject = rb->gameObject();
        auto* heavyType = AssetDatabase::Create<GravityScalePropertyModifierType>("Heavy");
        auto* c = GameObject::Create("Heavy")->AddComponent<ConstantGravityScalePropertyModifierSource>();
        c->ModifierType = heavyType;
        c->GravityScaleMultiplier = 3;
        a->AddModifier(unit);
        // The frame lets a take effect before b and c join. The body then reads 0.625, and the
        // later two must still work from the original 1.25, or the product below and the final
        // restore would both be off.
        world.Frame();
        b->AddModifier(unit);
        c->AddModifier(props);
        world.Frame();
        EXPECT_FLOAT_EQ(rb->gravityScale(), 1.25f * 0.5f * 2 * 3) << "all three act on the one record";
        // This value must not survive: the restore goes back to the 1.25 recorded before the first
        // modifier, not to what the property held when the sources left.
        rb->SetGravityScale(7);  // something else writes meanwhile
        // One branch removes a, c and b with a frame between each, so each departure is settled
        // separately. The other drops b and c within the same frame and leaves a, the first to
        // join, until last.
        if (firstOutFirst) {
            a->RemoveModifier(unit);
            world.Frame();
            c->RemoveModifier(props);
            world.Frame();
            b->RemoveModifier(unit);
        } else {
            b->RemoveModifier(unit);
            c->RemoveModifier(props);
            world.Frame();
            a->RemoveModifier(unit);
        }
        world.Frames(2);
        // Compared exactly, because the recorded number itself is put back. Dividing the
        // multipliers out again could miss it by a rounding step.
        EXPECT_EQ(rb->gravityScale(), 1.25f) << (firstOutFirst ? "first in, first out" : "last in, first out");
        EXPECT_TRUE(unit->Modifiers().empty());
        EXPECT_EQ(props->ModifierCount(), 0u);
    }
}

TEST_F(UnitModifiers, AFinishedModifierLeavesOnTheNextFrameUnlessASourceReturns) {
    Rigidbody2D* rb = test::RowBody({0, 0}, 1, true);
    UnitModifierManager* unit = Unit(rb);
    int added = 0, removed = 0;
    unit->ModifierAdded.Add([&](BaseUnitModifierType*, BaseUnitModifier*) { ++added; });
    unit->ModifierRemoved.Add([&](BaseUnitModifierType*, BaseUnitModifier*) { ++removed; });
    rb->SetGravityScale(1);
    GravityScaleUnitModifierSource* s = Gravity(0.5f);
    s->AddModifier(unit);
    world.Frame();
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
    s->RemoveModifier(unit);
    s->AddModifier(unit);  // out and in again before the frame: kept, records afresh
    world.Frame();
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(added, 1);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
    s->RemoveModifier(unit);
    // Losing its last source only marks the modifier as finished. The manager still holds it here,
    // and the next frame removes it and raises ModifierRemoved.
    EXPECT_EQ(unit->GetModifier(gravity, false)->State(), ModifierState::Finish);
    world.Frame();
    EXPECT_EQ(removed, 1);
    world.Frames(3);
    EXPECT_EQ(removed, 1) << "raised exactly once";
    EXPECT_FLOAT_EQ(rb->gravityScale(), 1);
}

TEST_F(UnitModifiers, AThreeColliderUnitKeepsTheAreaUntilItsLastColliderLeaves) {
    GameObject* go = test::BoxTrigger("Shaft", {0, 0}, {1, 6});
    auto* area = go->AddComponent<UnitModifyArea>();
    auto* s = go->AddComponent<GravityScaleUnitModifierSource>();
    s->ModifierType = gravity;
    s->_gravityScaleMultiplier = 0.25f;
    go->SetActive(true);
    Rigidbody2D* rb = test::RowBody({-2.5f, 0}, 3, true);
    rb->SetGravityScale(1);
    // Kinematic motion keeps the speed constant, so neither gravity nor contacts disturb the
    // positions the checks below are worked out from.
    rb->SetBodyType(RigidbodyType2D::Kinematic);  // a steady crossing
    rb->SetVelocity({1.5f, 0});
    std::vector<float> seen;
    // At 50 frames a second this covers 5 seconds, or 7.5 units at speed 1.5. The body goes from x
    // = -2.5, wholly outside, to about 5, wholly past the area.
    for (int i = 0; i < 250; ++i) {
        world.Frame();
        const float x = rb->position().x;  // colliders at x, x + 0.5, x + 1, each 0.3 wide
        // A collider overlaps while its centre is within 0.65 of the area's: half the area's
        // width, 0.5, plus half the collider's, 0.15.
        const int inside = (std::abs(x) < 0.65f) + (std::abs(x + 0.5f) < 0.65f) + (std::abs(x + 1) < 0.65f);
        // Keeps the frames where just an end collider is in. The middle one has to be 0.05 clear
        // of the edge, which leaves x from -1.65 to -1.2 on the way in and from 0.2 to 0.65 on the
        // way out; at x = 0.4 only the rear collider still overlaps.
        if (inside > 0 && inside < 3 && std::abs(x + 0.5f) > 0.7f) seen.push_back(rb->gravityScale());
        // The rear collider leaves at x = 0.65, so waiting for x > 1 allows about eleven frames at
        // 0.03 a frame for the restore to happen.
        if (inside == 0 && x > 1) {
            EXPECT_FLOAT_EQ(rb->gravityScale(), 1) << "restored once all are out";
        }
    }
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(seen.empty()) << "some frames had a foot in and a foot out";
    for (float g : seen) EXPECT_FLOAT_EQ(g, 0.25f) << "a foot inside keeps the area";
    EXPECT_EQ(area->UnitCount(), 0u);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 1);
}

TEST_F(UnitModifiers, AnAreaSwitchedOffWithUnitsInsideLetsThemGo) {
    GameObject* go = test::BoxTrigger("Well", {0, 0}, {6, 6});
    auto* area = go->AddComponent<UnitModifyArea>();
    auto* s = go->AddComponent<GravityScaleUnitModifierSource>();
    s->ModifierType = gravity;
    s->_gravityScaleMultiplier = 3;
    go->SetActive(true);
    Rigidbody2D* rb = test::RowBody({0, 0}, 3, true);
    rb->SetGravityScale(0.5f);
    world.Frames(3);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 1.5f);
    // Deactivating the object takes the area, its trigger and the source away together while the
    // body has not moved. The area must still release the unit, so the base of 0.5 returns and the
    // count drops to zero.
    go->SetActive(false);
    world.Frames(2);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
    EXPECT_EQ(area->UnitCount(), 0u);
    go->SetActive(true);
    world.Frames(3);
    // 0.5 * 3 again. Had the first release left the base at 1.5, this would read 4.5.
    EXPECT_FLOAT_EQ(rb->gravityScale(), 1.5f) << "back on, the unit inside counts again";
    // A unit destroyed inside is forgotten by the area and its source.
    Destroy(rb->gameObject());
    world.Frames(3);
    EXPECT_EQ(area->UnitCount(), 0u);
    EXPECT_EQ(s->UnitCount(), 0u);
}

TEST_F(UnitModifiers, DistanceSourcesAndTheTimeControllerNeverProduceNaN) {
    Rigidbody2D* rb = test::RowBody({0, 0}, 1, true);
    UnitModifierManager* unit = Unit(rb);
    rb->SetGravityScale(1);
    GameObject* go = GameObject::Create("Well");
    go->SetActive(false);
    auto* well = go->AddComponent<GravityScaleUnitModifierDistanceSource>();
    well->ModifierType = gravity;
    well->Epicenter = go->transform();
    well->Distance = 0;  // a designer's zero reach, with the unit at the centre
    well->Master = true;
    // The curve is 0 at the centre and 1 at full reach. With Master set, that 0 acts as the master
    // multiplier, so the ordinary 1.5 attached next cannot lift the result: 1 * 1.5 * 0 = 0.
    well->GravityScaleMultiplierByDistance = AnimationCurve::Linear(0, 0, 1, 1);
    go->SetActive(true);
    well->AddModifier(unit);
    Gravity(1.5f)->AddModifier(unit);
    world.Frames(3);
    EXPECT_TRUE(std::isfinite(rb->gravityScale()));
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0) << "weightless at the master well's centre, whatever else";

    // Never attached to a unit; the controller writes to the source and the test reads the
    // multiplier straight from it.
    GravityScaleUnitModifierSource* pulsed = Gravity(1);
    auto* clock = GameObject::Create("Clock")->AddComponent<GravityScaleUnitModfierTimeController>();
    clock->Sources = {pulsed};
    clock->GravityScaleMultiplierCurveByTime = AnimationCurve({{0, 1, 0, 0}, {0.5f, 0, 0, 0}, {1, 1, 0, 0}});
    // The interval stretches the curve's 0 to 1 range over two seconds. After 50 frames the curve
    // is read at 0.5, where its key is 0, and after 100 it is back at a key of 1. The tolerance
    // absorbs a frame of offset.
    clock->TimeInterval = 2;
    world.Frames(50);  // a second: half the cycle
    EXPECT_NEAR(pulsed->GravityScaleMultiplier(), 0, 0.05f);
    world.Frames(50);
    EXPECT_NEAR(pulsed->GravityScaleMultiplier(), 1, 0.05f);
    clock->TimeInterval = 0;
    world.Frames(5);
    EXPECT_FLOAT_EQ(pulsed->GravityScaleMultiplier(), 1) << "no interval: the curve's start, no division";
}

TEST_F(UnitModifiers, ASourceWithAnEmptyCurveIsReportedAndDoesNothing) {
    // Created before the source exists, so a report is caught whether it comes on activation, on
    // attaching or on a later frame.
    LogCapture log;
    Rigidbody2D* rb = test::RowBody({0, 0}, 1, true);
    rb->SetGravityScale(1);
    GameObject* go = GameObject::Create("Broken");
    go->SetActive(false);
    auto* s = go->AddComponent<GravityScaleUnitModifierDistanceSource>();
    s->ModifierType = gravity;
    s->Epicenter = go->transform();
    // Replaces whatever curve the source starts out with by one that has no keys to evaluate.
    s->GravityScaleMultiplierByDistance = AnimationCurve();
    go->SetActive(true);
    s->AddModifier(Unit(rb));
    world.Frames(3);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 1);
    EXPECT_TRUE(log.ContainsSubstring("GravityScaleMultiplierByDistance has no keys"));
}

// Gravity and drag sources sit on the same object as the area, so entering it attaches both kinds
// at once. The ground's top is at y = 0 and the trigger spans y = -1 to 5, which keeps the body
// inside from its start at 0.3 until it rests.
TEST_F(UnitModifiers, ARestingCraftInsideAGravityAreaLands) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider2D>()->SetSize({20, 1});
    GameObject* go = test::BoxTrigger("LowGravity", {0, 2}, {8, 6});
    go->AddComponent<UnitModifyArea>();
    auto* s = go->AddComponent<GravityScaleUnitModifierSource>();
    s->ModifierType = gravity;
    s->_gravityScaleMultiplier = 0.5f;
    auto* d = go->AddComponent<DragUnitModifierSource>();
    d->ModifierType = drag;
    d->LinearDragMultiplier = 2;
    go->SetActive(true);
    Rigidbody2D* rb = test::RowBody({0, 0.3f}, 3, true);
    rb->SetGravityScale(1);
    // Eight seconds, enough to drop the short way at half gravity, settle and fall asleep.
    world.Frames(400);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
    EXPECT_TRUE(rb->IsSleeping()) << "unchanged values are not written again, so it can sleep";
}

// Fixture for the property framework, whose combining rules differ from the unit one: scale
// sources of one type are averaged here, where the unit kind multiplies them.
class PropertyModifiers : public ::testing::Test {
protected:
    test::TestWorld world;
    ScalePropertyModifierType* scale = AssetDatabase::Create<ScalePropertyModifierType>("PScale");
    GravityScalePropertyModifierType* gravity = AssetDatabase::Create<GravityScalePropertyModifierType>("PGravity");

    // Returns the manager and hands the body back through out, which must not be null. MainObject
    // is set to the body's object before a test attaches anything.
    ModifierManager* Body(Rigidbody2D** out) {
        Rigidbody2D* rb = test::RowBody({0, 0}, 1);
        auto* m = rb->gameObject()->AddComponent<ModifierManager>();
        m->MainObject = rb->gameObject();
        *out = rb;
        return m;
    }
};

TEST_F(PropertyModifiers, ScaleIsAveragedAndAMasterBelowZeroReadsZero) {
    Rigidbody2D* rb = nullptr;
    ModifierManager* m = Body(&rb);
    rb->transform()->SetLocalScale({2, 2, 2});
    for (float k : {0.5f, 1.5f}) {
        GameObject* go = GameObject::Create("Zone");
        go->SetActive(false);
        auto* s = go->AddComponent<AreaScalePropertyModifierSource>();
        s->ModifierType = scale;
        s->Epicenter = go->transform();
        s->ScalePowerByDistance = AnimationCurve::Constant(0, 1, k);
        go->SetActive(true);
        s->AddModifier(m);
    }
    // Averaging gives 2 * (0.5 + 1.5) / 2 = 2; multiplying would have given 2 * 0.75 = 1.5.
    world.Frame();
    EXPECT_FLOAT_EQ(rb->transform()->localScale().x, 2) << "the mean of 0.5 and 1.5";

    rb->SetGravityScale(1);
    auto* c = GameObject::Create("Anti")->AddComponent<ConstantGravityScalePropertyModifierSource>();
    c->ModifierType = gravity;
    // A negative master is held at zero, so the body reads 0 instead of the -2 that would pull it
    // upwards. Once the source is removed the base of 1 returns exactly.
    c->MasterGravityScaleMultiplier = -2;
    c->AddModifier(m);
    world.Frame();
    EXPECT_EQ(rb->gravityScale(), 0);
    c->RemoveModifier(m);
    world.Frames(2);
    EXPECT_EQ(rb->gravityScale(), 1);
}

TEST_F(PropertyModifiers, NoiseWithoutPowerIsThePlainDistanceScale) {
    Rigidbody2D* rb = nullptr;
    ModifierManager* m = Body(&rb);
    rb->transform()->SetPosition({1, 0, 0});
    GameObject* go = GameObject::Create("Breath");
    go->SetActive(false);
    auto* noise = go->AddComponent<AreaScaleNoisePropertyModifierSource>();
    noise->ModifierType = scale;
    noise->Epicenter = go->transform();
    noise->Distance = 4;  // r = 0.25: the default curve gives 0.75
    go->SetActive(true);
    noise->AddModifier(m);
    world.Frame();
    EXPECT_NEAR(rb->transform()->localScale().x, 0.75f, 1e-5f) << "written at once when attached";
    // Two more seconds with the power multiplier untouched: the scale must not drift from the
    // plain distance value as time passes.
    world.Frames(120);
    EXPECT_NEAR(rb->transform()->localScale().y, 0.75f, 1e-5f);
    noise->NoiseScalePowerMultiplier = 0.5f;
    std::vector<float> xs;
    // Samples two seconds of frames, as a single reading could happen to match the plain scale.
    // The spread between the smallest and largest sample shows that the noise moves.
    for (int i = 0; i < 100; ++i) {
        world.Frame();
        xs.push_back(rb->transform()->localScale().x);
    }
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    EXPECT_GT(*hi - *lo, 0.01f) << "with power it breathes";
    for (float x : xs) EXPECT_TRUE(std::isfinite(x));
}

TEST_F(PropertyModifiers, AModifyAreaCountsCollidersAndLetsGoWhenSwitchedOff) {
    GameObject* go = test::BoxTrigger("Room", {0, 0}, {6, 6});
    auto* area = go->AddComponent<ModifyArea>();
    auto* s = go->AddComponent<ControlledGravityScalePropertyModifierSource>();
    s->ModifierType = gravity;
    s->_gravityScaleMultiplier = 2;
    go->SetActive(true);
    Rigidbody2D* rb = test::RowBody({0, 0}, 3);
    auto* m = rb->gameObject()->AddComponent<ModifierManager>();
    m->MainObject = rb->gameObject();
    rb->SetGravityScale(0.5f);
    // The manager arrived after the body was inside: step it out and back in.
    rb->transform()->SetPosition({10, 0, 0});
    // Stepping while the body is away lets the area register the exit, so that moving back counts
    // as a fresh entry that finds the manager.
    world.Frames(3);
    rb->transform()->SetPosition({0, 0, 0});
    world.Frames(3);
    // Three colliders are inside, but the area counts the body once. The multiplier is likewise
    // applied once: 0.5 * 2 = 1.
    EXPECT_EQ(area->BodyCount(), 1u);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 1);
    s->SetGravityScaleMultiplier(4);
    world.Frame();
    EXPECT_FLOAT_EQ(rb->gravityScale(), 2) << "a controlled source pushes its number at once";
    // Switches off only the area component, while the object and its source stay active. That
    // alone must release the body and bring back 0.5.
    area->SetEnabled(false);
    world.Frames(2);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
}

TEST_F(PropertyModifiers, TimeDrivenGravityFollowsItsCurveAndAZeroDurationDoesNothing) {
    Rigidbody2D* rb = nullptr;
    ModifierManager* m = Body(&rb);
    rb->SetGravityScale(2);
    auto* pulse = GameObject::Create("Pulse")->AddComponent<TimeGravityScalePropertyModifierSource>();
    pulse->ModifierType = gravity;
    // A zero duration leaves no span to place the time in, so the source stays at a multiplier of
    // 1 and the body at 2.
    pulse->Duration = 0;
    pulse->GravityScaleMultiplierCurveByTime = AnimationCurve::Linear(0, 1, 1, 0);
    pulse->AddModifier(m);
    world.Frames(10);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 2) << "no duration: the neutral value stays";
    pulse->Duration = 2;
    world.Frames(50);  // a second into the two-second curve
    // Halfway along a curve falling from 1 to 0 the multiplier is 0.5. The ten frames spent at
    // zero duration must not count: with them the curve would be read at 0.6, giving 0.8, outside
    // the tolerance.
    EXPECT_NEAR(rb->gravityScale(), 2 * 0.5f, 0.05f);

    // The controller drives a controlled source the same way, between its curve's ends.
    auto* controlled = GameObject::Create("Room")->AddComponent<ControlledGravityScalePropertyModifierSource>();
    controlled->ModifierType = AssetDatabase::Create<GravityScalePropertyModifierType>("PGravity2");
    auto* clock = GameObject::Create("Clock")->AddComponent<GravityScaleTimeController>();
    clock->Source = controlled;
    clock->GravityScaleMultiplierCurveByTime = AnimationCurve::Linear(0, 0, 1, 4);
    clock->TimeInterval = 1;
    // Half of the one-second interval, so the curve from 0 to 4 reads 2. One frame moves it by
    // 0.08, which the tolerance of 0.1 allows for.
    world.Frames(25);
    EXPECT_NEAR(controlled->GravityScaleMultiplier(), 2, 0.1f);
    clock->TimeInterval = 0;
    // Unlike the unit framework's controller, which falls back to its curve's start at a zero
    // interval, this one leaves the last value in place, hence the exact comparison.
    const float held = controlled->GravityScaleMultiplier();
    world.Frames(5);
    EXPECT_EQ(controlled->GravityScaleMultiplier(), held) << "no interval: nothing is written";
}

}  // namespace
}  // namespace tf
