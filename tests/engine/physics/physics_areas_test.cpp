/*
 * Builds tiny scenes from static ground, dynamic bodies and trigger zones, runs them at 50 steps a
 * second and reads back sleep state, trigger hooks, query results and log lines. The fixture owns
 * the test world, and its helpers place objects in the active scene; ExitLog sits on a zone and
 * turns the hooks physics calls into lists a test can compare. Several tests walk a table of cases
 * through one shared world, so a case has to remove what it made before it can disturb the next.
 * Destroy does its work in a later frame, which is why a step comes between a removal and the
 * checks on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/trigger_tracker.h"
#include "game/camera/effect_manager.h"
#include "tests/support/test_world.h"

// What areas, fields and hazards ask of the physics layer: steady writes that let bodies sleep,
// exits that still name their body, triggers that say goodbye, bodies under bodies, effects that
// touch the level, buffered queries and refused bad numbers.
namespace tf {
namespace {

constexpr float kStep = 0.02f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Notes every trigger exit with the body the other collider names at that moment (into a list
// that outlives the log, when given one).
class ExitLog : public Component {
public:
    // Both pointers are compared by address and not followed, because the collider or body may
    // already be destroyed when the test looks at them.
    struct Exit {
        Collider2D* collider;
        Rigidbody2D* body;
    };
    // Used while no sink is set. It dies with the component, so it suits zones that outlive the
    // bodies leaving them.
    std::vector<Exit> exits;
    // Not owned. The list must live until this component has received its last exit, or the hook
    // writes into a dead vector.
    std::vector<Exit>* sink = nullptr;
    // Runs on from case to case; a test that shares one log between cases sets it back to 0
    // itself.
    int enters = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
    // The body is asked for here, inside the hook, because the tests are about what the collider
    // answers at that moment. Asking after the step could give another answer.
    void OnTriggerExit2D(Collider2D& other) override {
        (sink ? *sink : exits).push_back({&other, other.attachedRigidbody()});
    }
};

// Supplies the world and three builders whose sizes the tests' numbers depend on: ground with its
// top at y = 0, boxes 0.5 on a side, and trigger zones.
class PhysicsAreas : public ::testing::Test {
protected:
    test::TestWorld w;
    PhysicsWorld2D* world() { return SceneManager::GetActiveScene()->GetSystem<PhysicsWorld2D>(); }

    // One unit high and centred at -0.5, so the surface is y = 0, and it reaches from x = -20 to
    // 20.
    void Ground() {
        GameObject* g = GameObject::Create("Ground");
        g->transform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider2D>()->SetSize({40, 1});
    }
    // With a side of 0.5 the box rests on the ground with its centre at y = 0.25. The name matters
    // where a test looks for it in a warning.
    Rigidbody2D* Box(Vec2 at, const std::string& name = "Box") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(Vec3(at, 0));
        auto* rb = go->AddComponent<Rigidbody2D>();
        go->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
        return rb;
    }
    // A trigger without a Rigidbody2D, so nothing moves it unless a test does.
    GameObject* Zone(Vec2 at, Vec2 size) {
        GameObject* z = GameObject::Create("Zone");
        z->transform()->SetPosition(Vec3(at, 0));
        auto* c = z->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        c->SetIsTrigger(true);
        return z;
    }
};

// Areas write gravity scale, drag, mass and scale every step and add forces that may be zero. A
// body resting inside must still fall asleep, and its shapes are not rebuilt.
TEST_F(PhysicsAreas, SteadyWritesLetARestingBodySleep) {
    struct Case {
        const char* what;
        std::function<void(Rigidbody2D&)> write;
    };
    // The first five writes repeat what a new Box already has: gravity scale 1, drag 0, angular
    // drag 0.05, mass 1, scale 1. If one of those defaults changes, its row becomes a real change
    // and no longer tests a steady write.
    const std::vector<Case> cases = {
        {"the same gravity scale", [](Rigidbody2D& rb) { rb.SetGravityScale(1); }},
        {"the same drag", [](Rigidbody2D& rb) { rb.SetDrag(0); }},
        {"the same angular drag", [](Rigidbody2D& rb) { rb.SetAngularDrag(0.05f); }},
        {"the same mass", [](Rigidbody2D& rb) { rb.SetMass(1); }},
        {"the same local scale", [](Rigidbody2D& rb) { rb.transform()->SetLocalScale({1, 1, 1}); }},
        {"a zero force", [](Rigidbody2D& rb) { rb.AddForce({0, 0}); }},
        {"a zero relative force", [](Rigidbody2D& rb) { rb.AddRelativeForce({0, 0}); }},
        {"a zero impulse at a point", [](Rigidbody2D& rb) { rb.AddForceAtPosition({0, 0}, {1, 1}, ForceMode2D::Impulse); }},
        {"a zero torque", [](Rigidbody2D& rb) { rb.AddTorque(0); }},
    };
    Ground();
    // The nine boxes stand at x = -15, -12 and so on up to 9, all on the ground. The spacing
    // matters because the previous box is still there until the next frame carries out its
    // Destroy.
    float x = -15;
    for (const Case& c : cases) {
        Rigidbody2D* rb = Box({x, 0.25f}, c.what);
        x += 3;
        // The address of the first fixture serves as a fingerprint: it is compared after the run
        // to show that the collider kept the shape it was built with.
        const b2Fixture* built = rb->GetComponent<BoxCollider2D>()->Fixtures().front();
        int asleep = 0;
        // The write comes before the step, as an area would do it. Of 300 steps more than 200 must
        // be spent asleep, which leaves at most 99 steps, just under 2 seconds, for falling
        // asleep; a body woken by its writes would fail.
        for (int i = 0; i < 300; ++i) {
            c.write(*rb);
            w.Frame(kStep);
            if (rb->IsSleeping()) ++asleep;
        }
        EXPECT_GT(asleep, 200) << c.what;
        EXPECT_EQ(rb->GetComponent<BoxCollider2D>()->Fixtures().front(), built) << c.what << ": shapes rebuilt";
        Destroy(rb->gameObject());
    }
}

// The counterpart of the steady writes: skipping a write that changes nothing must not swallow one
// that does. Each change starts from a sleeping body, so the wake-up can come from that change
// alone.
TEST_F(PhysicsAreas, ChangedWritesStillWakeABody) {
    Ground();
    Rigidbody2D* rb = Box({0, 0.25f});
    w.Frames(60);
    ASSERT_TRUE(rb->IsSleeping());
    rb->SetGravityScale(0.5f);
    EXPECT_FALSE(rb->IsSleeping());
    w.Frames(60);
    ASSERT_TRUE(rb->IsSleeping());
    // The force acts for one step: 30 * 0.02 gives a body of mass 1 about 0.6 units/s before
    // gravity takes its share. That is a short hop, and the 120 frames after it are ample to land
    // and sleep again.
    rb->AddForce({0, 30});
    EXPECT_FALSE(rb->IsSleeping());
    w.Frames(120);
    ASSERT_TRUE(rb->IsSleeping());
    // The 0.5 box at scale 2 must measure 1.0 across, so here the shape does have to be rebuilt.
    rb->transform()->SetLocalScale({2, 2, 1});
    w.Frame(kStep);
    EXPECT_NEAR(rb->GetComponent<BoxCollider2D>()->bounds().size().x, 1.0f, 0.05f);
}

// A collider leaves a trigger because its body went: the exit names the body it belonged to, for
// a collider on the body's own object and one on a child, body destroyed or switched off.
TEST_F(PhysicsAreas, ExitsOfABodyThatWentNameTheBody) {
    struct Case {
        const char* what;
        bool onChild;
        std::function<void(Rigidbody2D&)> remove;
    };
    // The rows cross where the collider sits with how the body goes. In the last two only the body
    // component goes while the collider's object stays, so the exit cannot count on the whole
    // object disappearing.
    const std::vector<Case> cases = {
        {"own object, destroyed", false, [](Rigidbody2D& rb) { Destroy(rb.gameObject()); }},
        {"own object, switched off", false, [](Rigidbody2D& rb) { rb.gameObject()->SetActive(false); }},
        {"child, destroyed", true, [](Rigidbody2D& rb) { Destroy(rb.gameObject()); }},
        {"child, switched off", true, [](Rigidbody2D& rb) { rb.gameObject()->SetActive(false); }},
        {"own object, body component off", false, [](Rigidbody2D& rb) { rb.SetEnabled(false); }},
        {"child, body component destroyed", true, [](Rigidbody2D& rb) { Destroy(&rb); }},
    };
    // Without gravity the body stays at the origin, in the middle of the 4 by 4 zone, so an exit
    // can come from the removal alone.
    world()->SetGravity({0, 0});
    auto* log = Zone({0, 0}, {4, 4})->AddComponent<ExitLog>();
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.what);
        auto* rb = go->AddComponent<Rigidbody2D>();
        GameObject* holder = go;
        if (c.onChild) {
            holder = GameObject::Create("Part");
            holder->transform()->SetParent(go->transform(), false);
        }
        auto* col = holder->AddComponent<CircleCollider2D>();
        col->SetRadius(0.3f);
        // Tells the clean-up below whether the case already destroyed the object; the plain
        // pointer could not be asked that.
        const Ref<GameObject> alive(go);
        w.Frame(kStep);
        ASSERT_EQ(log->enters, 1) << c.what;
        // Exits heard while the previous case was cleaned up must not be taken for this one's.
        log->exits.clear();
        c.remove(*rb);
        w.Frame(kStep);
        // More than one exit is accepted; the first is the one that must name the collider and its
        // body.
        ASSERT_GE(log->exits.size(), 1u) << c.what;
        EXPECT_EQ(log->exits.front().collider, col) << c.what;
        EXPECT_EQ(log->exits.front().body, rb) << c.what;
        if (alive) Destroy(alive.Get());
        w.Frame(kStep);
        // Reset after the clean-up frame, so that an enter heard during the removal or the
        // clean-up is not counted in the next case.
        log->enters = 0;
    }
}

// An area switched off or destroyed with bodies inside tells its own components they left.
TEST_F(PhysicsAreas, ATriggerThatGoesReportsTheExitsToItsOwnComponents) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> remove;
    };
    const std::vector<Case> cases = {
        {"switched off", [](GameObject& z) { z.SetActive(false); }},
        {"destroyed", [](GameObject& z) { Destroy(&z); }},
        {"collider off", [](GameObject& z) { z.GetComponent<BoxCollider2D>()->SetEnabled(false); }},
        {"parent switched off", [](GameObject& z) { z.transform()->parent()->gameObject()->SetActive(false); }},
    };
    world()->SetGravity({0, 0});
    // Both bodies stay for all cases and lie wholly inside the zone, so every new zone must first
    // report two enters.
    Rigidbody2D* a = Box({-0.5f, 0});
    Rigidbody2D* b = Box({0.5f, 0});
    for (const Case& c : cases) {
        GameObject* parent = GameObject::Create("Rig");
        GameObject* zone = Zone({0, 0}, {4, 4});
        zone->transform()->SetParent(parent->transform(), true);
        auto* log = zone->AddComponent<ExitLog>();
        // Lives outside the log because some cases destroy the zone and the log with it. It also
        // has to outlast the frame at the end of the loop, in which the rig and any log still on
        // it are destroyed.
        std::vector<ExitLog::Exit> heard;
        log->sink = &heard;
        w.Frame(kStep);
        ASSERT_EQ(log->enters, 2) << c.what;
        c.remove(*zone);
        w.Frame(kStep);
        // Exactly two: an exit reported both at the removal and again by the step would fail here.
        // The order is checked too, the body made first coming first.
        ASSERT_EQ(heard.size(), 2u) << c.what;
        EXPECT_EQ(heard[0].body, a) << c.what;
        EXPECT_EQ(heard[1].body, b) << c.what;
        Destroy(parent);
        w.Frame(kStep);
    }
}

// A component that starts listening late asks which bodies are inside now.
TEST_F(PhysicsAreas, TheTrackerSaysWhichBodiesAreInsideNow) {
    world()->SetGravity({0, 0});
    GameObject* zone = Zone({0, 0}, {4, 4});
    auto* trigger = zone->GetComponent<BoxCollider2D>();
    Rigidbody2D* a = Box({-0.5f, 0});
    Rigidbody2D* b = Box({0.5f, 0});
    // A second collider on b's body, so that the collider count and the body count differ.
    GameObject* part = GameObject::Create("SecondShape");
    part->transform()->SetParent(b->transform(), false);
    part->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
    Box({9, 0});
    w.Frame(kStep);
    // Three colliders are inside, a's box and b's box and circle, but b is named once in the list
    // of bodies. The box at x = 9 is well past the zone's edge at 2.
    EXPECT_EQ(world()->CollidersInside(*trigger).size(), 3u);
    EXPECT_EQ(world()->BodiesInside(*trigger), (std::vector<Rigidbody2D*>{a, b}));
    a->SetPosition({9, 5});
    w.Frame(kStep);
    EXPECT_EQ(world()->BodiesInside(*trigger), (std::vector<Rigidbody2D*>{b}));
    EXPECT_TRUE(world()->BodiesInside(*b->GetComponent<BoxCollider2D>()).empty());  // no trigger
}

// A dynamic body under a moving body simulates on its own instead of being carried.
TEST_F(PhysicsAreas, ABodyUnderAMovingBodySimulatesOnItsOwn) {
    GameObject* carrier = GameObject::Create("Carrier");
    carrier->transform()->SetPosition({0, 2, 0});
    auto* parentBody = carrier->AddComponent<Rigidbody2D>();
    parentBody->SetGravityScale(0);
    parentBody->SetVelocity({2, 0});
    carrier->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
    GameObject* piece = GameObject::Create("Piece");
    piece->transform()->SetParent(carrier->transform(), false);
    piece->transform()->SetLocalPosition({0, 0, 0});
    piece->SetLayer(1);  // the two shapes overlap: let them pass through each other
    auto* child = piece->AddComponent<Rigidbody2D>();
    piece->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    // The settings come back as a copy, so the change has no effect until SetSettings hands it
    // over.
    PhysicsSettings2D s = world()->settings();
    s.SetLayerCollision(0, 1, false);
    world()->SetSettings(s);
    w.Frames(50);  // one second
    EXPECT_NEAR(parentBody->position().x, 2.0f, 0.05f);
    EXPECT_NEAR(child->position().x, 0.0f, 0.01f) << "carried along";
    // Free fall for one second covers about 4.9 units, from y = 2 to about -2.9, which is below
    // the limit of -2. A carried piece would still be at 2.
    EXPECT_LT(child->position().y, 2.0f - 4.0f) << "did not fall";
    EXPECT_NEAR(piece->transform()->position().x, child->position().x, 1e-4f);
    EXPECT_NEAR(piece->transform()->position().y, child->position().y, 1e-4f);
    // Code moving the carrier still moves what is under it.
    const float offset = child->position().x - parentBody->position().x;
    carrier->transform()->SetPosition({10, 2, 0});
    w.Frame(kStep);
    // After the first second the offset is about -2, so the piece is expected near x = 8. The
    // tolerance leaves room for the 0.04 the carrier flies in the step itself.
    EXPECT_NEAR(child->position().x, 10 + offset, 0.1f);
}

// Pooled shells, shrapnel and fireballs are parented under the effect root: they must land on the
// running level's ground, not fall through it in the persistent scene's own world.
TEST_F(PhysicsAreas, EffectsUnderTheEffectRootTouchTheLevel) {
    Ground();
    Transform* root = EffectManager::EffectRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, EffectManager::EffectRoot());
    GameObject* shell = GameObject::Create("Shell", root);
    shell->transform()->SetPosition({0, 2, 0});
    auto* rb = shell->AddComponent<Rigidbody2D>();
    shell->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    w.Frames(100);
    EXPECT_EQ(shell->scene(), SceneManager::GetActiveScene());
    // A shell of radius 0.5 lying on the surface at y = 0 has its centre at 0.5. If it lived in
    // another scene's world it would have kept falling.
    EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);
}

// Queries into the caller's list find what the list-making forms find, and keep the list's room.
TEST_F(PhysicsAreas, BufferedQueriesFillTheCallersList) {
    world()->SetGravity({0, 0});
    for (int i = 0; i < 5; ++i) Box({static_cast<float>(i), 0});
    w.Frame(kStep);
    std::vector<Collider2D*> found;
    found.reserve(16);
    // The start of the reserved storage. Compared after three queries, it shows that they refilled
    // the list instead of swapping in a new one.
    Collider2D** room = found.data();
    // The circle covers x from 0.8 to 3.2 and so touches the boxes at 1, 2 and 3; the box at 0
    // ends at 0.25.
    EXPECT_EQ(world()->OverlapCircleAll({2, 0}, 1.2f, found), 3);
    EXPECT_EQ(found, world()->OverlapCircleAll({2, 0}, 1.2f));
    // The query box reaches x = 1 and so meets the boxes at 0 and 1; the one at 2 starts at 1.75.
    EXPECT_EQ(world()->OverlapBoxAll({0, 0}, {2, 1}, 0, found), 2);
    EXPECT_EQ(found, world()->OverlapBoxAll({0, 0}, {2, 1}, 0));
    EXPECT_EQ(world()->OverlapPointAll({4, 0}, found), 1);
    EXPECT_EQ(found.data(), room);
    std::vector<RaycastHit2D> hits;
    EXPECT_EQ(world()->RaycastAll({-5, 0}, {1, 0}, 20, hits), 5);
    EXPECT_EQ(hits.front().collider, world()->RaycastAll({-5, 0}, {1, 0}, 20).front().collider);
    // The list still holds the five ray hits when this cast, passing three units above the boxes,
    // has to answer 0.
    EXPECT_EQ(world()->CircleCastAll({-5, 3}, 0.2f, {1, 0}, 20, hits), 0);
    EXPECT_EQ(Physics2D::OverlapCircleAll({2, 0}, 1.2f, found), 3);
}

// Numbers that are not finite, given to a body by code, never reach Box2D.
TEST_F(PhysicsAreas, NonFiniteNumbersAreRefusedWithAWarningNamingTheObject) {
    struct Case {
        const char* what;
        std::function<void(Rigidbody2D&)> write;
    };
    const std::vector<Case> cases = {
        {"position", [](Rigidbody2D& rb) { rb.SetPosition({kNaN, 0}); }},
        {"rotation", [](Rigidbody2D& rb) { rb.SetRotation(kInf); }},
        {"velocity", [](Rigidbody2D& rb) { rb.SetVelocity({0, kInf}); }},
        {"angular velocity", [](Rigidbody2D& rb) { rb.SetAngularVelocity(kNaN); }},
        {"force", [](Rigidbody2D& rb) { rb.AddForce({kNaN, 1}); }},
        {"relative force", [](Rigidbody2D& rb) { rb.AddRelativeForce({1, -kInf}); }},
        {"force at a point", [](Rigidbody2D& rb) { rb.AddForceAtPosition({1, 0}, {kNaN, 0}); }},
        {"torque", [](Rigidbody2D& rb) { rb.AddTorque(kNaN, ForceMode2D::Impulse); }},
        {"move target", [](Rigidbody2D& rb) { rb.MovePosition({kInf, 0}); }},
        {"move rotation", [](Rigidbody2D& rb) { rb.MoveRotation(kNaN); }},
        {"drag", [](Rigidbody2D& rb) { rb.SetDrag(kNaN); }},
        {"angular drag", [](Rigidbody2D& rb) { rb.SetAngularDrag(kNaN); }},
        {"gravity scale", [](Rigidbody2D& rb) { rb.SetGravityScale(kNaN); }},
        {"mass", [](Rigidbody2D& rb) { rb.SetMass(kInf); }},
        {"transform position", [](Rigidbody2D& rb) { rb.transform()->SetPosition({0, kNaN, 0}); }},
        {"transform scale", [](Rigidbody2D& rb) { rb.transform()->SetLocalScale({kNaN, 1, 1}); }},
    };
    // Weak gravity keeps the fall tiny, so a body thrown off by a bad number stands out from its
    // own motion.
    world()->SetGravity({0, -1});
    for (const Case& c : cases) {
        // One capture for each case, so a warning from an earlier write cannot satisfy a later
        // check.
        LogCapture log;
        const std::string name = std::string("Probe ") + c.what;
        Rigidbody2D* rb = Box({0, 0}, name);
        w.Frame(kStep);
        c.write(*rb);
        w.Frames(3);
        const Vec2 p = rb->position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what;
        EXPECT_TRUE(std::isfinite(rb->velocity().x) && std::isfinite(rb->velocity().y)) << c.what;
        EXPECT_TRUE(std::isfinite(rb->rotation())) << c.what;
        EXPECT_TRUE(std::isfinite(rb->drag()) && std::isfinite(rb->gravityScale()) && std::isfinite(rb->mass()))
            << c.what;
        // One frame before the write and three after it make 0.08 s, so the fall is 0.5 * 1 * 0.08
        // * 0.08 = 0.0032. Stepping gives slightly more, about 0.004, which the tolerance covers.
        EXPECT_NEAR(p.y, -0.5f * 1.0f * 0.08f * 0.08f, 0.02f) << c.what << ": the body kept its own motion";
        // The quotes are part of the search: without them "Probe force" would also match a warning
        // about "Probe force at a point".
        EXPECT_TRUE(log.ContainsSubstring("\"" + name + "\"")) << c.what << ": no warning naming the object";
        Destroy(rb->gameObject());
        w.Frame(kStep);
    }
}

}  // namespace
}  // namespace tf
