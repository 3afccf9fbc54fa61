/*
 * Drives bodies, triggers, joints and queries through a stepped world and compares the outcome
 * with numbers worked out from the geometry. The fixture supplies the world and the builders;
 * ContactLog, put on a trigger or a body, records the hooks physics calls and can run a callback
 * inside them, which lets a test change the world in mid-step. Tests write to bodies, colliders
 * and transforms, let frames of 0.02 s pass, then read the log, the poses and the query answers. A
 * collider switched off reports its exit within the call, while a destroyed one reports it in the
 * next frame. Bad scene text and outline splitting are checked without stepping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/loader.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

constexpr float kStep = 0.02f;

// Writes down every contact hook it receives, and can act inside them.
class ContactLog : public Component {
public:
    // One received hook. The collider is held by Ref because tests destroy colliders that are
    // already in the log; for the trigger kinds the collision stays empty.
    struct Entry {
        std::string kind;
        Ref<Collider2D> other;
        Collision2D collision;
    };
    std::vector<Entry> entries;
    // Runs inside the hook, while physics is still busy with the step or with the call that caused
    // the contact to end.
    std::function<void(ContactLog&, const std::string&, Collider2D&)> onHook;

    void OnTriggerEnter2D(Collider2D& other) override { Note("TriggerEnter", other, {}); }
    void OnTriggerExit2D(Collider2D& other) override { Note("TriggerExit", other, {}); }
    void OnCollisionEnter2D(const Collision2D& c) override { Note("CollisionEnter", *c.collider, c); }
    void OnCollisionExit2D(const Collision2D& c) override { Note("CollisionExit", *c.collider, c); }

    // Without a collider it counts all entries of the kind. The comparison goes through Raw(), so
    // an entry can still be matched by address after its collider was destroyed.
    int Count(const std::string& kind, const Collider2D* other = nullptr) const {
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return e.kind == kind && (!other || e.other.Raw() == other);
        }));
    }

private:
    // The entry is stored before the callback runs, so a callback that counts entries already sees
    // its own.
    void Note(const std::string& kind, Collider2D& other, const Collision2D& c) {
        entries.push_back({kind, Ref<Collider2D>(&other), c});
        if (onHook) onHook(*this, kind, other);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    test::TestWorld w;
    PhysicsWorld2D* world() { return SceneManager::GetActiveScene()->GetSystem<PhysicsWorld2D>(); }

    // One unit high, so with the default position its surface is y = 0. It has no Rigidbody2D,
    // which is why collisions with it report a null body.
    GameObject* Ground(float width = 40, Vec2 at = {0, -0.5f}) {
        GameObject* g = GameObject::Create("Ground");
        g->transform()->SetPosition(Vec3(at, 0));
        g->AddComponent<BoxCollider2D>()->SetSize({width, 1});
        return g;
    }
    // A box on the ground rests with its centre at half its height, 0.5 for the default size; the
    // expected positions below build on that.
    Rigidbody2D* Box(Vec2 at, Vec2 size = {1, 1}) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition(Vec3(at, 0));
        auto* rb = go->AddComponent<Rigidbody2D>();
        go->AddComponent<BoxCollider2D>()->SetSize(size);
        return rb;
    }
    GameObject* TriggerBox(Vec2 at, Vec2 size) {
        GameObject* t = GameObject::Create("Zone");
        t->transform()->SetPosition(Vec3(at, 0));
        auto* c = t->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        c->SetIsTrigger(true);
        return t;
    }
    // Steps until pred holds; the number of steps taken, or -1.
    int StepUntil(const std::function<bool()>& pred, int maxSteps) {
        // The condition is looked at only after a step, so one that already holds still costs a
        // step and gives 1. Callers can therefore test for a result above 0.
        for (int i = 1; i <= maxSteps; ++i) {
            w.Frame(kStep);
            if (pred()) return i;
        }
        return -1;
    }
};

// ---- sleep ----

TEST_F(PhysicsTest, RestingBodySleepsWithinTimeToSleepOfComingToRest) {
    struct Case {
        float timeToSleep;
    };
    // Two different times show that the setting is obeyed and not merely close to a built-in
    // value.
    for (Case c : {Case{0.5f}, Case{1.5f}}) {
        PhysicsSettings2D s = world()->settings();
        s.timeToSleep = c.timeToSleep;
        world()->SetSettings(s);
        GameObject* ground = Ground();
        Rigidbody2D* rb = Box({0, 2});
        // restStep is the first step of the current still stretch, sleepStep the first step found
        // asleep; -1 means not yet.
        int restStep = -1, sleepStep = -1;
        for (int i = 1; i <= 400 && sleepStep < 0; ++i) {
            w.Frame(kStep);
            const bool still = glm::length(rb->velocity()) <= s.linearSleepTolerance &&
                               std::fabs(rb->angularVelocity()) <= s.angularSleepTolerance;
            // Movement above either tolerance cancels the stretch, so a quiet moment during the
            // landing does not count as coming to rest.
            if (!still) restStep = -1;
            if (still && restStep < 0) restStep = i;
            if (rb->IsSleeping()) sleepStep = i;
        }
        ASSERT_GT(sleepStep, 0) << c.timeToSleep;
        ASSERT_GT(restStep, 0) << c.timeToSleep;
        // The resting step itself counts, hence the + 1: still from step 40 and asleep at step 64
        // is 25 steps, or 0.5 s. The check allows one and a half steps either way.
        const float asleepAfter = (sleepStep - restStep + 1) * kStep;
        EXPECT_NEAR(asleepAfter, c.timeToSleep, kStep * 1.5f) << c.timeToSleep;
        EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);
        Destroy(rb->gameObject());
        Destroy(ground);
        // Gives the destroyed box and ground a frame to go, as the next case puts new ones in the
        // same places.
        w.Frame(0);
    }
}

// The push of 0.001 is far too weak to lift the box, so what keeps it awake is that a force was
// given, not that it moved. The untouched control box shows that 100 steps are enough for a body
// to fall asleep.
TEST_F(PhysicsTest, ForceEveryStepKeepsAwakeAndKinematicNeverSleeps) {
    Ground();
    Rigidbody2D* pushed = Box({-3, 0.5f});
    Rigidbody2D* kinematic = Box({3, 3});
    kinematic->SetBodyType(RigidbodyType2D::Kinematic);
    Rigidbody2D* control = Box({0, 0.5f});
    for (int i = 0; i < 100; ++i) {
        pushed->AddForce({0, 0.001f});
        w.Frame(kStep);
        EXPECT_FALSE(pushed->IsSleeping()) << i;
        EXPECT_FALSE(kinematic->IsSleeping()) << i;
    }
    EXPECT_TRUE(control->IsSleeping());
    // An explicit request to sleep has no effect on a kinematic body either.
    kinematic->Sleep();
    EXPECT_FALSE(kinematic->IsSleeping());
    control->WakeUp();
    EXPECT_FALSE(control->IsSleeping());
}

// ---- triggers ----

TEST_F(PhysicsTest, EveryColliderOfABodyEntersAndLeavesATrigger) {
    world()->SetGravity({0, 0});
    GameObject* zone = TriggerBox({5, 0}, {2, 4});
    auto* log = zone->AddComponent<ContactLog>();
    GameObject* craft = GameObject::Create("Craft");
    auto* rb = craft->AddComponent<Rigidbody2D>();
    std::vector<Collider2D*> parts;
    // The circles are 0.5 across and 0.6 apart, so they do not overlap, and all three pass within
    // the zone's height of 4.
    for (float y : {-0.6f, 0.0f, 0.6f}) {
        GameObject* part = GameObject::Create("Part", craft->transform());
        part->transform()->SetLocalPosition({0, y, 0});
        auto* c = part->AddComponent<CircleCollider2D>();
        c->SetRadius(0.25f);
        parts.push_back(c);
    }
    auto* own = craft->AddComponent<ContactLog>();  // the body's object hears its children's contacts
    // All three colliders sit on child objects, yet they count as the body's own.
    EXPECT_EQ(rb->attachedColliderCount(), 3);
    rb->SetVelocity({5, 0});
    // Three seconds at 5 units/s cover 15 units. The zone spans x from 4 to 6, so the circles
    // enter near 3.75 and are clear of it past 6.25.
    w.Frames(150);
    for (Collider2D* p : parts) {
        EXPECT_EQ(log->Count("TriggerEnter", p), 1);
        EXPECT_EQ(log->Count("TriggerExit", p), 1);
    }
    // The totals rule out extra entries that the count for each part would miss, such as one for
    // the body as a whole.
    EXPECT_EQ(log->Count("TriggerEnter"), 3);
    EXPECT_EQ(own->Count("TriggerEnter"), 3);
    EXPECT_EQ(own->Count("TriggerExit"), 3);
}

// Three ways out without moving: collider off, object destroyed, object switched off. The first
// and the last report their exit within the call, so the log is read with no step between; Destroy
// reports only once the next frame carries it out.
TEST_F(PhysicsTest, CollidersLeavingATriggerWhileInsideReportTheirExits) {
    world()->SetGravity({0, 0});
    GameObject* zone = TriggerBox({0, 0}, {6, 6});
    auto* log = zone->AddComponent<ContactLog>();
    Rigidbody2D* a = Box({-1, 0}, {0.5f, 0.5f});
    Rigidbody2D* b = Box({1, 0}, {0.5f, 0.5f});
    Rigidbody2D* c = Box({0, 1.5f}, {0.5f, 0.5f});
    w.Frame(kStep);
    ASSERT_EQ(log->Count("TriggerEnter"), 3);

    auto* colA = a->GetComponent<BoxCollider2D>();
    colA->SetEnabled(false);  // reported at once
    EXPECT_EQ(log->Count("TriggerExit", colA), 1);

    auto* colB = b->GetComponent<BoxCollider2D>();
    Destroy(b->gameObject());
    EXPECT_EQ(log->Count("TriggerExit", colB), 0);
    w.Frame(kStep);  // the flush after the step
    EXPECT_EQ(log->Count("TriggerExit", colB), 1);

    auto* colC = c->GetComponent<BoxCollider2D>();
    c->gameObject()->SetActive(false);
    EXPECT_EQ(log->Count("TriggerExit", colC), 1);
    c->gameObject()->SetActive(true);
    w.Frame(kStep);
    // Coming back counts as a new entry, the second for this collider, although it never changed
    // its place.
    EXPECT_EQ(log->Count("TriggerEnter", colC), 2);

    colA->SetEnabled(true);
    w.Frame(kStep);
    EXPECT_EQ(log->Count("TriggerEnter", colA), 2);
    // One exit for each of the three colliders; the two that returned must not have caused
    // another.
    EXPECT_EQ(log->Count("TriggerExit"), 3);
}

TEST_F(PhysicsTest, BodyTurnedKinematicInsideATriggerStaysInsideUntilItMovesOut) {
    world()->SetGravity({0, 0});
    GameObject* zone = TriggerBox({0, 0}, {2, 2});
    auto* log = zone->AddComponent<ContactLog>();
    Rigidbody2D* stone = Box({0, 0}, {0.5f, 0.5f});
    w.Frame(kStep);
    ASSERT_EQ(log->Count("TriggerEnter"), 1);
    // Box2D makes no contact between two bodies when neither is dynamic, and the zone has no
    // dynamic body. The stone must nevertheless stay inside for the zone, with no exit at the
    // change of type.
    stone->SetBodyType(RigidbodyType2D::Kinematic);
    w.Frames(5);
    EXPECT_EQ(log->Count("TriggerExit"), 0);
    for (int i = 1; i <= 10; ++i) {
        // The targets are absolute, 0.3 further each step up to 3.0. The stone is clear of the
        // zone once its centre passes 1 + 0.25, which happens at the fifth move, 1.5.
        stone->MovePosition({0.3f * static_cast<float>(i), 0});
        w.Frame(kStep);
    }
    EXPECT_NEAR(stone->position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(stone->transform()->position().x, 3.0f, 1e-3f);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
}

// A resting trigger skips its search while nothing moves; whatever code does must still be seen.
TEST_F(PhysicsTest, RestingTriggersStillSeeWhatCodeAndFastBodiesDo) {
    world()->SetGravity({0, 0});
    GameObject* zone = TriggerBox({0, 0}, {2, 2});
    auto* log = zone->AddComponent<ContactLog>();
    // Gives up to 8 seconds for falling asleep. The tests below need the body truly at rest first,
    // since that is when a trigger may skip its search.
    auto asleep = [&](Rigidbody2D* rb) { return StepUntil([&] { return rb->IsSleeping(); }, 400) > 0; };

    Rigidbody2D* placed = Box({6, 0}, {0.5f, 0.5f});
    ASSERT_TRUE(asleep(placed));
    placed->transform()->SetPosition({0, 0, 0});  // a sleeping body put inside by code
    w.Frame(kStep);
    EXPECT_EQ(log->Count("TriggerEnter"), 1);
    ASSERT_TRUE(asleep(placed));
    // At 400 units/s the step would cover 8 units, and even the capped 2 units carry the box past
    // 1.25, where it is clear of the zone. The exit has to be noticed although the body was asleep
    // until now.
    placed->SetVelocity({400, 0});  // woken inside and out of the box within one step
    w.Frame(kStep);
    EXPECT_GT(placed->position().x, 1.5f);  // Box2D caps a step at 2 units
    EXPECT_EQ(log->Count("TriggerExit"), 1);

    Rigidbody2D* resting = Box({0.5f, 0.5f}, {0.5f, 0.5f});
    w.Frame(kStep);
    ASSERT_EQ(log->Count("TriggerEnter"), 2);
    ASSERT_TRUE(asleep(resting));
    // Two changes before one step: the box shrinks where it lies, then the zone leaves it behind.
    // One exit must result, and no new entry for the new shape.
    resting->GetComponent<BoxCollider2D>()->SetSize({0.1f, 0.1f});  // reshaped at rest, still inside
    zone->GetComponent<BoxCollider2D>()->SetOffset({10, 0});          // the zone itself moved away
    w.Frame(kStep);
    EXPECT_EQ(log->Count("TriggerExit", resting->GetComponent<BoxCollider2D>()), 1);
    EXPECT_EQ(log->Count("TriggerEnter"), 2);
}

// A part moved by code inside a contact hook, in the middle of the step, is still rebuilt where
// code put it, although the step then moves its body (and so the part's pose) again.
TEST_F(PhysicsTest, PartsMovedInsideHooksAreRebuiltAfterTheStep) {
    world()->SetGravity({0, 0});
    GameObject* zone = TriggerBox({0, 0}, {2, 2});
    auto* log = zone->AddComponent<ContactLog>();
    Rigidbody2D* craft = Box({-3, 0}, {0.4f, 0.4f});
    GameObject* part = GameObject::Create("Part");
    part->transform()->SetParent(craft->transform(), false);
    part->transform()->SetLocalPosition({0.6f, 0, 0});
    auto* partCollider = part->AddComponent<BoxCollider2D>();
    partCollider->SetSize({0.2f, 0.2f});
    // The callback runs within the step that found the entry. It lifts the part 6 units, far above
    // the zone's top at 1, while the body it hangs on is still being moved.
    log->onHook = [&](ContactLog&, const std::string& kind, Collider2D& other) {
        if (kind == "TriggerEnter" && &other == partCollider) part->transform()->SetLocalPosition({0.6f, 6, 0});
    };
    craft->SetVelocity({2, 0});
    // The part's front edge starts at -2.3 and has 1.3 units to go to the zone's edge, 0.65 s at
    // this speed. The craft's own front is then still half a unit short, so only the part has
    // entered.
    ASSERT_GT(StepUntil([&] { return log->Count("TriggerEnter", partCollider) > 0; }, 100), 0);
    w.Frame(kStep);
    EXPECT_EQ(log->Count("TriggerExit", partCollider), 1);  // it left with its new offset
    const float partTop = partCollider->bounds().max.y;
    // The part's centre is 6 above the craft and its half height is 0.1, so its top must be at
    // 6.1. The old offset would give 0.1.
    EXPECT_NEAR(partTop, craft->position().y + 6.1f, 0.05f);
}

// A resting zone keeps its answers while the one body near it moves less than they can tolerate;
// slow crossings and turns in place must still report every entry and exit on time.
TEST_F(PhysicsTest, SlowAndTurningBodiesEnterAndLeaveOnTheStep) {
    world()->SetGravity({0, 0});
    GameObject* zone = TriggerBox({0, 0}, {2, 2});
    auto* log = zone->AddComponent<ContactLog>();
    Rigidbody2D* slow = Box({-3, 0}, {0.5f, 0.5f});
    slow->SetDrag(0);
    slow->SetVelocity({0.5f, 0});  // 1 cm a step
    // A part ahead and above, passing over the zone: the body is near long before its box is.
    GameObject* mast = GameObject::Create("Mast");
    mast->transform()->SetParent(slow->transform(), false);
    // Its underside is at 1.5 and the zone's top at 1, so the mast passes over without touching
    // and must add nothing to the log.
    mast->transform()->SetLocalPosition({1.0f, 1.6f, 0});
    mast->AddComponent<BoxCollider2D>()->SetSize({0.2f, 0.2f});
    // The skins (1 cm on each) touch first when the centre is 1.27 short of the middle.
    float enteredAt = 0, leftAt = 0;
    // A position of 0 stands for not yet, which works because both crossings are expected well
    // away from 0. The way from -3 to 1.27 takes about 427 steps, so 1000 is only a stop for a
    // failing run.
    for (int i = 0; i < 1000 && !leftAt; ++i) {
        w.Frame(kStep);
        if (!enteredAt && log->Count("TriggerEnter")) enteredAt = slow->position().x;
        if (log->Count("TriggerExit")) leftAt = slow->position().x;
    }
    // The tolerance is barely more than the 0.01 travelled in a step, so an entry or exit reported
    // even a couple of steps late fails.
    EXPECT_NEAR(enteredAt, -1.27f, 0.012f);
    EXPECT_NEAR(leftAt, 1.27f, 0.012f);
    // Takes the box and its mast out of the zone's way and empties the log, so the counts below
    // belong to the stick alone.
    slow->gameObject()->SetActive(false);
    log->entries.clear();

    // A stick turning in place by the zone's edge: its tip starts in, and dips in twice a turn.
    Rigidbody2D* stick = Box({-1.3f, 0}, {1.0f, 0.1f});
    stick->SetAngularDrag(0);
    stick->SetAngularVelocity(90);  // a quarter turn a second
    w.Frames(200);                  // one turn
    // Lying flat the stick reaches x = -0.8, inside the zone's edge at -1; upright it reaches only
    // -1.25. Over one turn it is in at 0, 180 and 360 degrees and out in between: three entries
    // and two exits, ending inside.
    EXPECT_EQ(log->Count("TriggerEnter"), 3);
    EXPECT_EQ(log->Count("TriggerExit"), 2);
}

// The sync skips its look at every shape while nothing carrying physics has moved; a move of any
// ancestor, also one gained by re-parenting, must still reach the shapes.
TEST_F(PhysicsTest, ShapesFollowTheirAncestorsAfterQuietSteps) {
    world()->SetGravity({0, 0});
    Rigidbody2D* body = Box({10, 10}, {0.5f, 0.5f});  // something awake, so steps run
    body->SetVelocity({0.1f, 0});
    GameObject* holder = GameObject::Create("Holder");
    GameObject* wall = GameObject::Create("Wall", holder->transform());
    auto* wallShape = wall->AddComponent<BoxCollider2D>();
    wallShape->SetSize({1, 1});
    w.Frames(5);
    EXPECT_NEAR(wallShape->bounds().center().x, 0, 1e-4f);
    // Only the parent is moved; the wall's own local position stays as it was, so the change has
    // to be found through the ancestor.
    holder->transform()->SetPosition({3, 0, 0});
    w.Frame(kStep);
    EXPECT_NEAR(wallShape->bounds().center().x, 3, 1e-4f);

    GameObject* carrier = GameObject::Create("Carrier");  // never had physics below it
    // Keeps the wall's world position, so its bounds must not jump from x = 3 when it changes
    // parent.
    wall->transform()->SetParent(carrier->transform(), true);
    w.Frames(3);
    EXPECT_NEAR(wallShape->bounds().center().x, 3, 1e-4f);
    // The new parent has no physics component of its own. The wall keeps x = 3 and goes down to y
    // = -4, which shows it now follows the carrier and no longer the holder.
    carrier->transform()->SetPosition({0, -4, 0});
    w.Frame(kStep);
    EXPECT_NEAR(wallShape->bounds().center().y, -4, 1e-4f);
    EXPECT_NEAR(wallShape->bounds().center().x, 3, 1e-4f);
}

TEST_F(PhysicsTest, LayerMatrixKeepsIgnoredLayersApart) {
    world()->SetGravity({0, 0});
    // The test leans on the project's settings: the layer must exist and be set to ignore itself
    // in the collision matrix.
    const int trigger = ProjectSettings::Current().LayerIndex("Trigger");
    ASSERT_GE(trigger, 0);
    GameObject* zoneA = TriggerBox({0, 0}, {2, 2});
    zoneA->SetLayer(trigger);
    auto* log = zoneA->AddComponent<ContactLog>();
    GameObject* zoneB = TriggerBox({0.5f, 0}, {2, 2});
    zoneB->SetLayer(trigger);
    zoneB->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    Rigidbody2D* body = Box({0, 0}, {0.5f, 0.5f});
    w.Frame(kStep);
    EXPECT_EQ(log->Count("TriggerEnter"), 1);  // the body, not the other trigger
    // Changing the layer of a body already inside has to end the touch, even though nothing moved.
    body->gameObject()->SetLayer(trigger);
    w.Frame(kStep);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
}

// ---- collisions ----

TEST_F(PhysicsTest, CollisionEnterCarriesImpactVelocityAndContacts) {
    GameObject* ground = Ground();
    const float g = 9.81f;
    // The underside starts 0.5 * g above the ground, the distance fallen in one second from rest,
    // so the box lands at about g * 1 = 9.81 units/s.
    Rigidbody2D* box = Box({0, 0.5f + 0.5f * g});  // falls for about one second
    auto* log = box->gameObject()->AddComponent<ContactLog>();
    auto* groundLog = ground->AddComponent<ContactLog>();
    ASSERT_GT(StepUntil([&] { return log->Count("CollisionEnter") > 0; }, 100), 0);
    // A reference into the log's vector: it may dangle once another entry is added, so it must not
    // be used after further steps.
    const Collision2D& c = log->entries.front().collision;
    EXPECT_NEAR(glm::length(c.relativeVelocity), g * 1.0f, 0.4f);
    EXPECT_GT(c.relativeVelocity.y, 0);  // the ground comes up at the box
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.rigidbody, nullptr);
    // The plain fields describe the other side and the "other" ones the side that hears the hook.
    // Here that is the ground, which has no body, and the box itself.
    EXPECT_EQ(c.otherRigidbody, box);
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.1f);
    ASSERT_EQ(groundLog->Count("CollisionEnter"), 1);
    // Normal and relative velocity are told from the hearer's side: for the box the ground comes
    // up with the normal up, and for the ground both point down.
    EXPECT_NEAR(groundLog->entries[0].collision.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_LT(groundLog->entries[0].collision.relativeVelocity.y, 0);

    box->SetVelocity({0, 5});
    ASSERT_GT(StepUntil([&] { return log->Count("CollisionExit") > 0; }, 50), 0);
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
    // Still one after the landing and the push upwards, so the contact did not flicker in between.
    EXPECT_EQ(log->Count("CollisionEnter"), 1);
}

TEST_F(PhysicsTest, ScaleChangesDoNotRestartTouches) {
    Ground();
    Rigidbody2D* box = Box({0, 0.5f});
    auto* log = box->gameObject()->AddComponent<ContactLog>();
    w.Frames(10);
    ASSERT_EQ(log->Count("CollisionEnter"), 1);
    for (int i = 0; i < 10; ++i) {
        // The width grows from 1.00 to 1.09 while the box lies on the ground, so its shape changes
        // during a touch. The old contact must carry on, with no exit and no second enter.
        box->transform()->SetLocalScale(Vec3(1.0f + 0.01f * static_cast<float>(i), 1, 1));
        w.Frame(kStep);
    }
    EXPECT_EQ(log->Count("CollisionEnter"), 1);
    EXPECT_EQ(log->Count("CollisionExit"), 0);
}

// ---- hooks that change the world ----

TEST_F(PhysicsTest, HooksMayDestroyRetypeAndCreateBodies) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactLog>();
    GameObject* zone = TriggerBox({4, 2}, {2, 2});
    auto* zoneLog = zone->AddComponent<ContactLog>();
    std::vector<Ref<Rigidbody2D>> spawned;
    // Each landing freezes the box and drops a new one from y = 3 at the next place: -6, -4, -2
    // and so on. A chain of at least three must run within 120 steps, with bodies retyped,
    // switched and created inside hooks.
    groundLog->onHook = [&](ContactLog&, const std::string& kind, Collider2D& other) {
        // Acting on enters alone keeps an exit from freezing the body again and dropping another
        // box.
        if (kind != "CollisionEnter") return;
        Rigidbody2D* rb = other.attachedRigidbody();
        rb->SetBodyType(RigidbodyType2D::Static);  // freeze it where it lands
        rb->GetComponent<Collider2D>()->SetEnabled(false);
        rb->GetComponent<Collider2D>()->SetEnabled(true);
        spawned.emplace_back(Box({static_cast<float>(spawned.size()) * 2 - 6, 3}));
    };
    zoneLog->onHook = [&](ContactLog&, const std::string& kind, Collider2D& other) {
        if (kind == "TriggerEnter") Destroy(other.attachedRigidbody()->gameObject());
    };
    Rigidbody2D* first = Box({-8, 1});
    Rigidbody2D* doomed = Box({4, 4});
    Ref<Rigidbody2D> doomedRef(doomed);
    w.Frames(120);
    // The Ref turns false once the object is really gone, which shows that a Destroy asked for
    // inside a hook was carried out.
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(first->bodyType(), RigidbodyType2D::Static);
    EXPECT_GE(spawned.size(), 3u);
    for (auto& r : spawned) ASSERT_TRUE(r);
    EXPECT_EQ(spawned.front()->bodyType(), RigidbodyType2D::Static);
}

// ---- queries ----

TEST_F(PhysicsTest, RaycastHonoursMaskAndSortsHits) {
    const int groundLayer = ProjectSettings::Current().LayerIndex("Ground");
    GameObject* near = GameObject::Create("Near");
    near->transform()->SetPosition({5, 0, 0});
    near->AddComponent<BoxCollider2D>();
    GameObject* far = GameObject::Create("Far");
    far->SetLayer(groundLayer);
    far->transform()->SetPosition({10, 0, 0});
    far->AddComponent<CircleCollider2D>()->SetRadius(1);

    // The mask lets through the ground layer alone, so the ray ignores the nearer box and meets
    // the circle at 10 - 1 = 9.
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 100, LayerMask(1u << groundLayer));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject(), far);
    EXPECT_NEAR(hit.point.x, 9.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);

    // The direction has length 2, yet the distances must still come out as 4.5 and 9: it is
    // normalised and does not scale the result.
    auto all = Physics2D::RaycastAll({0, 0}, {2, 0}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->gameObject(), near);
    EXPECT_NEAR(all[0].distance, 4.5f, 1e-4f);
    EXPECT_NEAR(all[1].distance, 9.0f, 1e-4f);
    // The nearest surface is at 4.5, so a ray of length 4 ends short of it.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 4.0f));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 100, LayerMask::Nothing()));
    // A direction of zero length gives no hits, not a division by zero.
    EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {0, 0}, 100).empty());

    // Moved by code: the query sees the new place at once.
    far->transform()->SetPosition({20, 0, 0});
    EXPECT_NEAR(Physics2D::Raycast({0, 0}, {1, 0}, 100, LayerMask(1u << groundLayer)).distance, 19.0f, 1e-4f);
}

TEST_F(PhysicsTest, CircleQueriesFindCollidersInOrder) {
    GameObject* ground = Ground();
    Rigidbody2D* a = Box({-1, 3});
    Rigidbody2D* b = Box({1.2f, 3});
    const int lander = ProjectSettings::Current().LayerIndex("Lander");
    b->gameObject()->SetLayer(lander);

    auto inCircle = Physics2D::OverlapCircleAll({0, 3}, 1.0f);
    ASSERT_EQ(inCircle.size(), 2u);
    EXPECT_EQ(inCircle[0]->attachedRigidbody(), a);
    EXPECT_EQ(inCircle[1]->attachedRigidbody(), b);
    auto masked = Physics2D::OverlapCircleAll({0, 3}, 1.0f, LayerMask(1u << lander));
    ASSERT_EQ(masked.size(), 1u);
    EXPECT_EQ(masked[0]->attachedRigidbody(), b);
    EXPECT_EQ(Physics2D::OverlapPoint({-1, 3}), a->GetComponent<Collider2D>());
    // Turned by 45 degrees, the half-unit square reaches 0.35 to each side, while the nearest box
    // edges are at -0.5 and 0.7.
    EXPECT_EQ(Physics2D::OverlapBoxAll({0, 3}, {0.5f, 0.5f}, 45).size(), 0u);

    // The cast starts at x = 5, clear of both boxes. The circle touches the ground when its centre
    // is at 0.5, so it travels 4.5; the centroid is that centre, and the point lies on the
    // surface.
    RaycastHit2D down = Physics2D::CircleCast({5, 5}, 0.5f, {0, -1}, 20);
    ASSERT_TRUE(down);
    EXPECT_EQ(down.collider->gameObject(), ground);
    EXPECT_NEAR(down.distance, 4.5f, 0.02f);
    EXPECT_NEAR(down.point.y, 0.0f, 0.02f);
    EXPECT_NEAR(down.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(down.centroid.y, 0.5f, 0.02f);

    auto still = Physics2D::CircleCastAll({0, 3}, 1.0f, {0, 0}, 1);  // where it stands
    ASSERT_EQ(still.size(), 2u);
    // A cast without direction answers with what the circle already overlaps, at distance 0,
    // unlike the ray above, which finds nothing.
    EXPECT_FLOAT_EQ(still[0].distance, 0.0f);
}

// ---- joints ----

TEST_F(PhysicsTest, SliderReportsLimitsAndMeasuresAlongItsAxis) {
    world()->SetGravity({0, 0});
    struct Case {
        float angle;
        Vec2 push;
        JointLimitState2D expected;
        float translation;
    };
    // The limits are -1 and 2 along the axis. At angle 0 a push to the left ends at -1; at 90
    // degrees the axis points up and an upward push ends at 2. The last push is across the axis,
    // so nothing may move.
    const Case cases[] = {{0, {-50, 0}, JointLimitState2D::LowerLimit, -1},
                          {90, {0, 50}, JointLimitState2D::UpperLimit, 2},
                          {90, {30, 0}, JointLimitState2D::Inactive, 0}};
    for (const Case& c : cases) {
        Rigidbody2D* bit = Box({0, 0});
        auto* slider = bit->gameObject()->AddComponent<SliderJoint2D>();
        slider->SetAngle(c.angle);
        slider->SetUseLimits(true);
        slider->SetLimits({-1, 2});
        EXPECT_EQ(slider->limitState(), JointLimitState2D::Inactive);
        EXPECT_NEAR(slider->jointTranslation(), 0, 1e-5f);
        for (int i = 0; i < 100; ++i) {
            // The force is given again before each step, so the box is still pressed against its
            // limit when the state is read.
            bit->AddForce(c.push);
            w.Frame(kStep);
        }
        EXPECT_EQ(slider->limitState(), c.expected) << c.angle;
        EXPECT_NEAR(slider->jointTranslation(), c.translation, 0.02f) << c.angle;
        const Vec2 axis(std::cos(c.angle * kDeg2Rad), std::sin(c.angle * kDeg2Rad));
        // The box starts at the origin, so it must lie on the axis at the measured translation;
        // this also catches sideways drift.
        EXPECT_NEAR(glm::length(bit->position() - axis * c.translation), 0, 0.03f) << c.angle;
        Destroy(bit->gameObject());
        w.Frame(0);
    }
}

TEST_F(PhysicsTest, FixedJointHoldsUntilDisconnected) {
    Ground();
    Rigidbody2D* hull = Box({0, 0.5f}, {2, 1});
    Rigidbody2D* ice = Box({0, 3}, {0.5f, 0.5f});
    auto* joint = ice->gameObject()->AddComponent<FixedJoint2D>();
    joint->Connect(hull);
    EXPECT_TRUE(joint->IsConnected());
    w.Frames(50);
    // One second of free fall would have brought the ice down, but the joint keeps the 2.5 units
    // between it and the resting hull.
    EXPECT_NEAR(ice->position().y, 3.0f, 0.05f);
    joint->Disconnect();
    EXPECT_FALSE(joint->IsConnected());
    w.Frames(100);
    // Set free, it lands on the hull: the top is at y = 1 and half the ice is 0.25, which gives
    // 1.25.
    EXPECT_NEAR(ice->position().y, 1.25f, 0.05f);
}

// ---- transforms, scale, mass ----

TEST_F(PhysicsTest, PosesFollowBodiesAndCodeMovesBodies) {
    world()->SetGravity({0, 0});
    Rigidbody2D* rb = Box({0, 0});
    // With angular drag the spin would decay and the body would not complete exactly one turn in
    // the 50 steps.
    rb->SetAngularDrag(0);
    rb->SetVelocity({1, 0});
    rb->SetAngularVelocity(360);
    w.Frames(50);
    EXPECT_NEAR(rb->transform()->position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->rotation(), 360.0f, 0.5f);  // accumulated, not wrapped
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
    rb->transform()->SetPosition({-4, 2, 0});
    rb->transform()->SetRotation(glm::angleAxis(90 * kDeg2Rad, Vec3(0, 0, 1)));
    w.Frame(kStep);
    EXPECT_NEAR(rb->position().x, -4.0f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 2.0f, 1e-4f);
    // The transform asks for 90 degrees while the body stands at 360. Of the equal angles 90 and
    // 450, the second is nearer to 360, so the accumulated count goes on without a jump.
    EXPECT_NEAR(rb->rotation(), 450.0f, 0.01f);  // nearest turn to where it was
}

TEST_F(PhysicsTest, HalvedScaleHalvesTheCircleAndKeepsAnExplicitMass) {
    world()->SetGravity({0, 0});
    GameObject* go = GameObject::Create("Ball");
    auto* rb = go->AddComponent<Rigidbody2D>();
    // Set before the collider is added, so the test also covers a shape that arrives later and
    // must not overwrite the mass.
    rb->SetMass(3);
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->SetRadius(1);
    EXPECT_FLOAT_EQ(circle->worldRadius(), 1.0f);
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
    go->transform()->SetLocalScale({0.5f, 0.5f, 1});
    w.Frame(kStep);
    EXPECT_FLOAT_EQ(circle->worldRadius(), 0.5f);
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
    EXPECT_NEAR(circle->bounds().size().x, 1.0f, 1e-4f);
    rb->SetUseAutoMass(true);  // now the shape decides
    // At half scale the radius is 0.5, so the area is pi * 0.25, about 0.785, and with a density
    // of 1 that is the mass.
    EXPECT_NEAR(rb->mass(), kPi * 0.25f, 1e-3f);
}

TEST_F(PhysicsTest, DebugDrawListsShapesBySleepState) {
    Ground();
    Rigidbody2D* rb = Box({0, 0.5f});
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<CircleCollider2D>();
    DebugDraw2D before = Physics2D::DebugDraw();
    EXPECT_EQ(before.lines.size(), 8u + 1u);  // two boxes and the ball's spoke
    ASSERT_EQ(before.circles.size(), 1u);
    const Color awake = before.lines[4].color;
    rb->Sleep();
    DebugDraw2D after = Physics2D::DebugDraw();
    EXPECT_NE(after.lines[4].color, awake);
}

// ---- content ----

TEST_F(PhysicsTest, BadPhysicsContentIsALoadErrorWithItsField) {
    struct Case {
        const char* what;
        const char* json;
        const char* message;
    };
    // Each message is searched for as a part of the error text. Rows that spell out the objects
    // and components path check the location as well; the shorter ones check the field and the
    // reason.
    const Case cases[] = {
        {"polygon of two points", R"({"objects":[{"components":[{"type":"PolygonCollider2D","points":[[0,0],[1,0]]}]}]})",
         "objects[0].components[0].points: a polygon needs at least 3 points"},
        {"crossing polygon",
         R"({"objects":[{"components":[{"type":"PolygonCollider2D","points":[[0,0],[1,1],[1,0],[0,1]]}]}]})",
         "objects[0].components[0].points: the polygon outline crosses itself"},
        {"flat polygon", R"({"objects":[{"components":[{"type":"PolygonCollider2D","points":[[0,0],[1,0],[2,0]]}]}]})",
         "points: the polygon has no area"},
        {"crossing chain",
         R"({"objects":[{"components":[{"type":"EdgeCollider2D","points":[[0,0],[2,0],[2,2],[1,-1]]}]}]})",
         "objects[0].components[0].points: the outline crosses itself"},
        {"repeated chain point",
         R"({"objects":[{"components":[{"type":"EdgeCollider2D","points":[[0,0],[0,0],[2,2]]}]}]})",
         "points: two neighbouring outline points are (nearly) the same"},
        {"closed chain of two", R"({"objects":[{"components":[{"type":"EdgeCollider2D","closed":true,"points":[[0,0],[2,0]]}]}]})",
         "points: a closed outline needs at least 3 points"},
        {"zero box", R"({"objects":[{"components":[{"type":"BoxCollider2D","size":[0,1]}]}]})",
         "objects[0].components[0].size: expected a size above 0 in both directions"},
        {"negative radius", R"({"objects":[{},{"components":[{"type":"CircleCollider2D","radius":-1}]}]})",
         "objects[1].components[0].radius: expected a radius above 0"},
        {"zero mass", R"({"objects":[{"components":[{"type":"Rigidbody2D","mass":0}]}]})",
         "objects[0].components[0].mass: expected a mass above 0"},
        {"unknown body type", R"({"objects":[{"components":[{"type":"Rigidbody2D","bodyType":"Floating"}]}]})",
         "bodyType: unknown value \"Floating\""},
        {"slider limits upside down",
         R"({"objects":[{"components":[{"type":"SliderJoint2D","limits":{"min":1,"max":0}}]}]})",
         "limits: expected min at most max"},
        {"unknown layer", R"({"objects":[{"layer":"Lava","components":[{"type":"BoxCollider2D"}]}]})",
         "objects[0].layer: unknown layer \"Lava\""},
    };
    for (const Case& c : cases) {
        // A fresh scene and builder for each row keep one row's errors and objects out of the
        // next.
        Scene scene("T", -1);
        SceneBuilder b(&scene);
        EXPECT_FALSE(b.BuildSceneJson(Json::parse(c.json), "content/scenes/test/Bad.json")) << c.what;
        bool found = false;
        // Any of the reported errors may carry the message, but the first one must name the file.
        for (auto& e : b.errors) found |= e.ToString().find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": got " << (b.errors.empty() ? "nothing" : b.errors.front().ToString());
        if (!b.errors.empty()) {
            EXPECT_EQ(b.errors.front().file, "content/scenes/test/Bad.json") << c.what;
        }
        b.Abort();
    }
}

TEST_F(PhysicsTest, LoadedSceneSimulates) {
    std::vector<LoadError> errors;
    ASSERT_TRUE(w.rt.LoadSceneFile("scenes/test/PhysicsDrop", "PhysicsDrop", -1, &errors))
        << (errors.empty() ? "" : errors.front().ToString());
    GameObject* crate = GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->GetComponent<Rigidbody2D>();
    // The mass comes from the scene file, so this shows that loaded values reach the body before
    // the simulation is tested.
    EXPECT_FLOAT_EQ(rb->mass(), 2.0f);
    w.Frames(200);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_GT(crate->transform()->position().y, 0.0f);  // resting on the outline, from above
    EXPECT_LT(crate->transform()->position().y, 1.0f);
    auto* pad = GameObject::Find("Pad")->GetComponent<PolygonCollider2D>();
    EXPECT_EQ(pad->Fixtures().size(), 2u);  // the concave outline is split
}

TEST(PhysicsOutline, ConcavePolygonsSplitIntoConvexPiecesOfTheSameArea) {
    // A 2 by 2 square without its upper right unit square: area 3, with one inward corner at (1,
    // 1), so a single cut is enough for two convex pieces.
    const std::vector<Vec2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    auto pieces = physics2d::ConvexPieces(ell);
    float area = 0;
    for (auto& p : pieces) {
        ASSERT_GE(p.size(), 3u);
        for (size_t i = 0; i < p.size(); ++i) {
            const Vec2 a = p[i], b = p[(i + 1) % p.size()];
            // The signed area of a piece, summed edge by edge, with the modulo closing the
            // outline. A piece wound clockwise would subtract, so a total of 3 also shows that the
            // pieces keep the anticlockwise order.
            area += 0.5f * (a.x * b.y - a.y * b.x);
        }
    }
    EXPECT_NEAR(area, 3.0f, 1e-4f);
    EXPECT_EQ(pieces.size(), 2u);
    // An outline that is already convex must come back as one piece, with no needless cut.
    EXPECT_EQ(physics2d::ConvexPieces({{0, 0}, {1, 0}, {1, 1}}).size(), 1u);
}

}  // namespace
}  // namespace tf
