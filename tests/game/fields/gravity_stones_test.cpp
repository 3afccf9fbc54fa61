/*
 * Tests the gravity stones and what surrounds them: repulsion between bodies, sockets that draw
 * one stone in and push the rest out, orbiting satellites, colours that follow gravity, effects
 * carried by units, and the templates. The builders make weightless bodies, with a mass of 1 where
 * speeds are worked out, so a force times the step reads directly as a speed. Tests place objects,
 * run frames of 0.02 s unless they pass another step, and compare with values derived from the
 * settings. The fixtures add shared colour settings, or the canvas and camera rig that screen
 * effects depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_shake.h"
#include "game/camera/tracking_camera.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/visual/gravity_particles.h"
#include "game/fields/gravity_stones.h"
#include "game/fields/unit_effect_kinds.h"
#include "game/fields/unit_modifier_kinds.h"
#include "game/lander/rigidbody_extension.h"
#include "game/level/level_types.h"
#include "tests/game/fields/field_world.h"

namespace tf {
namespace {

// Seconds in one physics step, used to work out the expected speeds, so it must equal the step the
// world runs at.
constexpr float kStep = 0.02f;

// A weightless ball of mass 1.
Rigidbody2D* Ball(Vec2 at, float radius, const char* name = "Ball") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({at, 0});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    go->AddComponent<CircleCollider2D>()->SetRadius(radius);
    // Set after the collider is added, so that the collider's arrival cannot change it. With a
    // mass of 1 the speed gained equals the impulse.
    rb->SetMass(1);
    return rb;
}

// Fields that are not passed in keep their defaults.
RepulsionSettings Settings(float interval, float radius, float power) {
    RepulsionSettings s;
    s.TimeInterval = interval;
    s.Radius = radius;
    s.Power = power;
    return s;
}

// A weightless stone of mass 1 with its repulsion (radius 2, power 10, every 0.2 s).
GravityStone* Stone(Vec2 at, float radius = 0.3f, bool repulsion = true) {
    GameObject* go = GameObject::Create("Stone");
    go->SetActive(false);
    go->transform()->SetPosition({at, 0});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    go->AddComponent<CircleCollider2D>()->SetRadius(radius);
    rb->SetMass(1);
    go->AddComponent<RigidbodyExtension2D>();
    if (repulsion) {
        auto* r = go->AddComponent<RigidbodyRepulsion>();
        // The same settings awake and asleep, so the pulses do not depend on whether the stone has
        // dozed off.
        r->AwakeSettings = r->SleepSettings = Settings(0.2f, 2, 10);
    }
    // Added while the object is still off, so the body, its extension and the repulsion are all
    // there when the stone starts.
    auto* stone = go->AddComponent<GravityStone>();
    go->SetActive(true);
    return stone;
}

// A socket at `at` with a round area of `radius`.
GravityStoneHolder* Holder(Vec2 at, float radius, float pushPower, float pullSpeed) {
    GameObject* go = GameObject::Create("Holder");
    go->SetActive(false);
    go->transform()->SetPosition({at, 0});
    // The trigger sits on a child and is handed over through TriggerArea before activation; a
    // holder that starts without one logs a warning.
    GameObject* area = GameObject::Create("Area", go->transform());
    auto* c = area->AddComponent<CircleCollider2D>();
    c->SetRadius(radius);
    c->SetIsTrigger(true);
    auto* h = go->AddComponent<GravityStoneHolder>();
    h->TriggerArea = area->AddComponent<RigidbodyTriggerArea>();
    h->PushPower = pushPower;
    h->PullSpeed = pullSpeed;
    go->SetActive(true);
    return h;
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

::testing::AssertionResult Near(const Color& a, const Color& b) {
    // Wide enough for rounding in a blended gradient, yet far below one step of an 8-bit channel
    // (1 / 255, about 0.004). A NaN channel fails the comparison and is reported.
    const float e = 1e-4f;
    if (std::abs(a.r - b.r) < e && std::abs(a.g - b.g) < e && std::abs(a.b - b.b) < e && std::abs(a.a - b.a) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not ("
                                         << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

// ---- repulsion ----

TEST(RigidbodyRepulsion, PushesHarderAtMidRangeAndNothingBeyondItsRadius) {
    // |d| is the gap from the stone's centre to the other body's surface; the push is
    // Power × TimeInterval × (1 − |d| / Radius) × |d|, applied for one physics step.
    struct Case {
        float gap;
        float expected;  // speed of the ball after the step
    };
    // With a radius of 2 the push is greatest half-way out: gap 0.5 gives 10 × 0.2 × 0.75 × 0.5 =
    // 0.75, gap 1 gives 1 and gap 1.6 gives 0.64. Times the step, the ball at gap 1 reaches a
    // speed of 0.02.
    const Case cases[] = {
        {0.5f, 10 * 0.2f * (1 - 0.25f) * 0.5f * kStep},
        {1.0f, 10 * 0.2f * (1 - 0.5f) * 1.0f * kStep},
        {1.6f, 10 * 0.2f * (1 - 0.8f) * 1.6f * kStep},
        {2.5f, 0},
    };
    for (const Case& c : cases) {
        test::TestWorld world;
        GravityStone* stone = Stone({0, 0});
        // The gap is measured to the ball's surface, so its centre goes its own radius further
        // out. Even the smallest gap, 0.5, leaves 0.2 to the stone's surface at 0.3, so no
        // collision adds to the speeds.
        Rigidbody2D* ball = Ball({c.gap + 0.2f, 0}, 0.2f);
        world.Frame();
        // Called by hand, so the test does not wait for the timer: the two frames take 0.04 s,
        // well under the interval of 0.2 s. The second frame lets the physics turn the force into
        // speed.
        stone->GetComponent<RigidbodyRepulsion>()->Pulse();
        world.Frame();
        EXPECT_NEAR(ball->velocity().x, c.expected, 1e-4f) << "gap " << c.gap;
        EXPECT_NEAR(stone->Rigidbody()->velocity().x, -c.expected, 1e-4f) << "the stone recoils, gap " << c.gap;
        // A pulse that finds nothing to push is not counted, so the gap of 2.5 leaves the count at
        // 0.
        EXPECT_EQ(stone->GetComponent<RigidbodyRepulsion>()->PulseCount(), c.expected > 0 ? 1 : 0) << c.gap;
    }
}

TEST(RigidbodyRepulsion, CountsOnlyWhatItCanPushAndLetsALoneStoneSleep) {
    test::TestWorld world;
    // Its own field trigger and its own second collider are no reason for a pulse.
    GravityStone* stone = Stone({0, 0});
    GameObject* field = GameObject::Create("Field", stone->transform());
    auto* trigger = field->AddComponent<CircleCollider2D>();
    trigger->SetRadius(1.5f);
    trigger->SetIsTrigger(true);
    GameObject* knob = GameObject::Create("Knob", stone->transform());
    knob->transform()->SetLocalPosition({0.3f, 0, 0});
    knob->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
    // A trigger of something else in range does not count either.
    test::BoxTrigger("Area", {1, 0}, {1, 1})->SetActive(true);
    auto* repulsion = stone->GetComponent<RigidbodyRepulsion>();
    // Two different settings let the test tell which is in use by comparing addresses.
    repulsion->AwakeSettings = Settings(0.1f, 2, 10);
    repulsion->SleepSettings = Settings(0.3f, 2, 10);
    // These 2 s hold about twenty of the awake intervals, so a stone that reacted to its own
    // colliders would give itself away.
    world.Frames(100);
    EXPECT_EQ(repulsion->PulseCount(), 0);
    EXPECT_EQ(stone->Rigidbody()->velocity().x, 0);
    EXPECT_TRUE(stone->Rigidbody()->IsSleeping()) << "no zero force keeps it awake";
    EXPECT_EQ(&repulsion->CurrentSettings(), &repulsion->SleepSettings);

    // A wall: only the stone moves, away from it.
    GameObject* wall = GameObject::Create("Wall");
    // The wall's near face is at 1.5 − 0.25 = 1.25, inside the radius of 2 and clear of the knob,
    // which ends at 0.5. It has no rigid body, so there is nothing to move but the stone.
    wall->transform()->SetPosition({1.5f, 0, 0});
    wall->AddComponent<BoxCollider2D>()->SetSize({0.5f, 4});
    world.Frame();
    repulsion->Pulse();
    world.Frame();
    // At least one, as the timer may add a pulse of its own to the one made by hand.
    EXPECT_GE(repulsion->PulseCount(), 1);
    EXPECT_LT(stone->Rigidbody()->velocity().x, 0);
    EXPECT_NEAR(stone->Rigidbody()->velocity().y, 0, 1e-6f);
    EXPECT_EQ(&repulsion->CurrentSettings(), &repulsion->AwakeSettings) << "woken by the push";
}

// ---- holder ----

TEST(GravityStoneHolder, PullsAStoneInOverDistanceOverSpeedAndCompletesOnce) {
    test::TestWorld world;
    GravityStoneHolder* holder = Holder({0, 0}, 3.5f, 50, 1.5f);
    GameObject* targetObject = GameObject::Create("Socket target");
    auto* target = targetObject->AddComponent<LevelTarget>();
    holder->Completed.calls.push_back({targetObject, "LevelTarget", "SetCompleted", true});
    int completions = 0;
    // Only calls with `done` true are counted. The total is checked at the very end, after a
    // second stone has been near the socket.
    target->Completed.Add([&](LevelTarget*, bool done) { completions += done ? 1 : 0; });

    // A distance of 3 at a pull speed of 1.5 takes 2 s, and the area's radius of 3.5 takes the
    // stone in from where it stands.
    GravityStone* stone = Stone({3, 0});
    world.Frame();
    ASSERT_EQ(holder->PullingStone(), stone);
    EXPECT_FALSE(stone->GetComponent<RigidbodyRepulsion>()->Enabled()) << "repulsion off while pulled";
    // Kinematic during the pull, so that forces cannot throw the stone off its way; it turns
    // static once it is held.
    EXPECT_EQ(stone->Rigidbody()->bodyType(), RigidbodyType2D::Kinematic);
    world.Frames(50);  // 1 s of the 2 s pull
    EXPECT_NEAR(stone->Rigidbody()->position().x, 1.5f, 0.05f);
    EXPECT_NEAR(stone->Power(), 0.5f, 0.02f) << "the stone fades as it nears the centre";
    // Gate and target have to wait until the stone is in place; the start of the pull is not
    // enough.
    EXPECT_EQ(holder->GateOpenFor(), 0);
    EXPECT_FALSE(target->IsComplete());
    // The remaining second is 50 frames; the two extra ones leave room for the last move and for
    // locking the stone.
    world.Frames(52);
    EXPECT_EQ(holder->HeldStone(), stone);
    EXPECT_EQ(holder->PullingStone(), nullptr);
    EXPECT_EQ(stone->Rigidbody()->bodyType(), RigidbodyType2D::Static);
    EXPECT_NEAR(Length(stone->Rigidbody()->position()), 0, 0.05f);
    EXPECT_LT(stone->Power(), 0.05f);
    EXPECT_TRUE(target->IsComplete());
    EXPECT_EQ(holder->GateOpenFor(), RouteGate::kOpenForGood);

    // Later stones are pushed out; the held one stays.
    GravityStone* late = Stone({1.5f, 0}, 0.3f, false);
    world.Frames(10);
    EXPECT_EQ(holder->HeldStone(), stone);
    EXPECT_GT(late->Rigidbody()->velocity().x, 0);
    // Another second with the late stone about gives a second completion time to show itself.
    world.Frames(50);
    EXPECT_EQ(completions, 1);
}

TEST(GravityStoneHolder, PushesOtherBodiesOutAtOneStrengthWhateverTheirDistance) {
    test::TestWorld world;
    const float push = 40;
    GravityStoneHolder* holder = Holder({0, 0}, 3, push, 1);
    Rigidbody2D* near = Ball({0.5f, 0}, 0.2f, "Near");
    Rigidbody2D* far = Ball({0, -2.5f}, 0.2f, "Far");
    // On the exact centre there is no direction to push in, and dividing by the distance would
    // give NaN; the finite check below guards against that.
    Rigidbody2D* centred = Ball({0, 0}, 0.2f, "Centred");
    // Gives the area time to take the bodies in. Speeds are then compared between two moments, so
    // it does not matter how many pushes came before.
    world.Frames(6);
    EXPECT_EQ(holder->OthersCount(), 3u);
    const Vec2 nearBefore = near->velocity(), farBefore = far->velocity();
    world.Frames(10);
    // Ten pushes of PushPower × step, each for one step, on a mass of 1, near or far.
    const float expected = 10 * push * kStep * kStep;
    // The sum is 10 × 40 × 0.02 × 0.02 = 0.16, and the 2 % allowed is 0.0032. One push is worth
    // 0.016, so a single missing or extra one fails. The bodies move only a few hundredths
    // meanwhile and stay inside the area.
    EXPECT_NEAR(near->velocity().x - nearBefore.x, expected, expected * 0.02f);
    EXPECT_NEAR(farBefore.y - far->velocity().y, expected, expected * 0.02f);
    EXPECT_TRUE(std::isfinite(centred->velocity().x) && std::isfinite(centred->velocity().y));
    EXPECT_TRUE(holder->Pushing());
}

TEST(GravityStoneHolder, ASecondStoneWhilePullingIsPushedAndAKnockedOutStoneIsReleased) {
    test::TestWorld world;
    GravityStoneHolder* holder = Holder({0, 0}, 3, 50, 1);
    GravityStone* first = Stone({2.5f, 0});
    world.Frame();
    GravityStone* second = Stone({-2, 0});
    world.Frames(5);
    EXPECT_EQ(holder->PullingStone(), first);
    EXPECT_EQ(holder->OthersCount(), 1u);
    EXPECT_LT(second->Rigidbody()->velocity().x, 0) << "pushed out";

    // Knocked out of the area half-way: free again, and can be pulled once more.
    first->Rigidbody()->SetPosition({10, 0});
    world.Frames(2);
    EXPECT_EQ(holder->PullingStone(), nullptr);
    // A release has to undo both changes the pull made: the kinematic body and the switched-off
    // repulsion.
    EXPECT_EQ(first->Rigidbody()->bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_TRUE(first->GetComponent<RigidbodyRepulsion>()->Enabled());
    // With the second stone gone, the first is the only one the socket can take next.
    Destroy(second->gameObject());
    world.Frame();
    first->Rigidbody()->SetVelocity({0, 0});
    first->Rigidbody()->SetPosition({1, 0});
    // From 1 unit away at a speed of 1 the pull takes 50 frames; the other 20 leave room for the
    // stone to be noticed again.
    world.Frames(70);
    EXPECT_EQ(holder->HeldStone(), first);
}

TEST(GravityStoneHolder, APulledStoneThatGoesAwayLeavesTheSocketFree) {
    // Both ways of going away run in a world of their own, so the socket starts out empty each
    // time.
    for (bool destroy : {true, false}) {
        test::TestWorld world;
        GravityStoneHolder* holder = Holder({0, 0}, 3, 50, 1);
        GravityStone* lost = Stone({2.5f, 0});
        // These 0.2 s are a small part of a 2.5 s pull, so the stone is lost on its way and not in
        // the socket.
        world.Frames(10);
        ASSERT_EQ(holder->PullingStone(), lost);
        if (destroy)
            Destroy(lost->gameObject());
        else
            lost->gameObject()->SetActive(false);
        world.Frames(3);
        EXPECT_EQ(holder->PullingStone(), nullptr) << (destroy ? "destroyed" : "switched off");
        GravityStone* next = Stone({1, 0});
        world.Frames(70);
        EXPECT_EQ(holder->HeldStone(), next) << (destroy ? "destroyed" : "switched off");
        // Only the stone that was switched off can still be looked at; the pointer to the
        // destroyed one must not be used.
        if (!destroy) {
            EXPECT_EQ(lost->Rigidbody()->bodyType(), RigidbodyType2D::Dynamic) << "released, not left kinematic";
        }
    }
}

TEST(GravityStoneHolder, AZeroPullSpeedSnapsTheStoneIntoTheSocket) {
    test::TestWorld world;
    // Capturing starts before the holder is built, because its warning comes while it is being
    // switched on.
    LogCapture log;
    // At a speed of 0, distance over speed gives no usable duration. The socket stands away from
    // the origin, so a stone snapped to {0, 0} would be noticed.
    GravityStoneHolder* holder = Holder({1, 1}, 3, 50, 0);
    EXPECT_TRUE(log.ContainsSubstring("PullSpeed"));
    GravityStone* stone = Stone({2, 2});
    world.Frames(2);
    EXPECT_EQ(holder->HeldStone(), stone);
    EXPECT_NEAR(stone->Rigidbody()->position().x, 1, 1e-4f);
    EXPECT_NEAR(stone->Rigidbody()->position().y, 1, 1e-4f);
}

// ---- satellites ----

TEST(GravitySatelliteSystem, OrbitsAtTheSameRateAtFiftyAndAHundredFramesASecond) {
    for (float dt : {0.02f, 0.01f}) {
        test::TestWorld world;
        GameObject* centre = GameObject::Create("Centre");
        centre->SetActive(false);
        centre->transform()->SetPosition({1, 1, 0});
        GameObject* withBody = GameObject::Create("Moon", centre->transform());
        // The moon starts 2 to the right of the centre at {1, 1}, and a second at 90 degrees takes
        // it to {1, 3}. The picture starts below, at {1, 0}, and turns the other way to {0, 1}.
        withBody->transform()->SetLocalPosition({2, 0, 0});
        auto* rb = withBody->AddComponent<Rigidbody2D>();
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        withBody->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
        GameObject* picture = GameObject::Create("Picture", centre->transform());
        picture->transform()->SetLocalPosition({0, -1, 0});
        auto* system = centre->AddComponent<GravitySatelliteSystem>();
        system->SatellitesData.resize(2);
        system->SatellitesData[0].Satellite = withBody->transform();
        system->SatellitesData[0].AngleSpeed = 90;
        system->SatellitesData[0].RotationSpeed = 45;
        system->SatellitesData[1].Satellite = picture->transform();
        system->SatellitesData[1].AngleSpeed = -90;
        centre->SetActive(true);
        EXPECT_EQ(system->SatellitesData[0].Rigidbody.Get(), rb) << "found on the satellite";
        // Rounded and not cut off, because 1 / dt in floats may fall just short of 50 or 100 and
        // lose a frame.
        world.Frames(static_cast<int>(std::lround(1.0f / dt)), dt);
        world.Frame(dt);  // the last move lands with the next step
        // One frame too many at 0.02 s turns the moon by 1.8 degrees, about 0.06 along its circle,
        // which the tolerance of 0.1 takes in.
        EXPECT_NEAR(rb->position().x, 1, 0.1f) << dt;
        EXPECT_NEAR(rb->position().y, 3, 0.1f) << dt;
        EXPECT_NEAR(rb->rotation(), 45, 3) << dt;
        // Without a body the satellite is carried as a picture.
        EXPECT_NEAR(picture->transform()->position().x, 0, 0.1f) << dt;
        EXPECT_NEAR(picture->transform()->position().y, 1, 0.1f) << dt;
    }
}

// ---- border and overlay colours ----

class GravityColours : public ::testing::Test {
protected:
    // Declared before `settings`: members are initialised in this order, so the world exists by
    // the time the settings asset is created.
    test::TestWorld world;
    GravityEffectSettings* settings = MakeSettings();
    // The source of the latest border built with one; it goes when that border's object is
    // destroyed.
    GravityScaleUnitModifierSource* source = nullptr;

    static GravityEffectSettings* MakeSettings() {
        auto* s = AssetDatabase::Create<GravityEffectSettings>("GravityColours");
        // Red at −1, green at 0, blue at 1.
        const Gradient g({{Color(1, 0, 0), 0}, {Color(0, 1, 0), 0.5f}, {Color(0, 0, 1), 1}}, {{1, 0}, {1, 1}});
        // The gradient's keys run from 0 to 1, so a power p is looked up at (p + 1) / 2 and 0
        // lands on green at 0.5. Sharing one gradient lets border, screen and particle colours be
        // checked against the same values.
        s->BorderColorByGravity = s->UIColorByGravity = s->MinColorByGravity = s->MaxColorByGravity = g;
        s->ChangeSpeed = 2;
        return s;
    }
    // Builds an active border with one grey sprite, which is handed back through `sprite`. Its
    // alpha of 0.4 differs from the gradient's 1, so a test can see whether recolouring keeps the
    // sprite's own alpha.
    GravityBorderController* Border(bool withSource, SpriteRenderer** sprite) {
        GameObject* go = GameObject::Create("Border");
        go->SetActive(false);
        *sprite = go->AddComponent<SpriteRenderer>();
        (*sprite)->color = Color(0.5f, 0.5f, 0.5f, 0.4f);
        auto* b = go->AddComponent<GravityBorderController>();
        if (withSource) {
            source = go->AddComponent<GravityScaleUnitModifierSource>();
            b->GravitySource = source;
        }
        b->SpriteRenderers.emplace_back(*sprite);
        b->Settings = settings;
        go->SetActive(true);
        return b;
    }
};

TEST_F(GravityColours, GradientsAreReadFromMinusOneToOne) {
    struct Case {
        float power;
        Color expected;
    };
    // Powers outside the range take the colour at its nearer end. NaN is expected to read as 0,
    // since an ordinary clamp would let it through to the lookup.
    const Case cases[] = {{-1, Color(1, 0, 0)}, {0, Color(0, 1, 0)}, {1, Color(0, 0, 1)},
                          {3, Color(0, 0, 1)},  {-7, Color(1, 0, 0)}, {std::nanf(""), Color(0, 1, 0)}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(settings->GetBorderColor(c.power), c.expected)) << c.power;
        EXPECT_TRUE(Near(settings->GetUIOVerlayColor(c.power), c.expected)) << c.power;
    }
}

TEST_F(GravityColours, ABorderRecoloursOnItsIntervalAndFollowsItsSourceAtChangeSpeed) {
    struct Case {
        float interval;
        int minCount, maxCount;  // recolours in one second at 50 frames a second
    };
    // An interval of 0 recolours each frame, and 0.2 s fits five times into a second. The lower
    // limits allow one fewer, depending on where in the second the first recolour falls.
    for (const Case& c : {Case{0, 49, 50}, Case{0.2f, 4, 5}}) {
        settings->BorderUpdateInterval = c.interval;
        // The settings asset is shared and changed in place, so those that already use it have to
        // be told to read it again.
        settings->NotifyChanged();
        SpriteRenderer* sprite = nullptr;
        GravityBorderController* border = Border(true, &sprite);
        world.Frames(50);
        EXPECT_GE(border->RecolourCount(), c.minCount) << c.interval;
        EXPECT_LE(border->RecolourCount(), c.maxCount) << c.interval;
        Destroy(border->gameObject());
        world.Frame();
    }
    settings->BorderUpdateInterval = 0;
    settings->NotifyChanged();
    SpriteRenderer* sprite = nullptr;
    GravityBorderController* border = Border(true, &sprite);
    world.Frames(30);
    EXPECT_FLOAT_EQ(border->DisplayedPower(), 1);
    EXPECT_TRUE(Near(sprite->color, Color(0, 0, 1, 0.4f))) << "the source's colour, the sprite's own alpha";
    source->SetGravityScaleMultiplier(-1);
    // From 1 to −1 at a ChangeSpeed of 2 takes one second, so 25 frames cover one of the two
    // units. One frame is worth 0.04, which the tolerance just takes in.
    world.Frames(25);
    EXPECT_NEAR(border->DisplayedPower(), 0, 0.041f) << "half-way after half a second";
    world.Frames(25);
    EXPECT_FLOAT_EQ(border->DisplayedPower(), -1);
    EXPECT_TRUE(Near(sprite->color, Color(1, 0, 0, 0.4f)));

    SpriteRenderer* authored = nullptr;
    Border(false, &authored);
    world.Frames(10);
    EXPECT_TRUE(Near(authored->color, Color(0.5f, 0.5f, 0.5f, 0.4f))) << "no source: the authored colour stays";
}

TEST_F(GravityColours, TheParticleControllerHearsSettingsChangesAfterADisableAndEnable) {
    GameObject* go = GameObject::Create("Particles");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->velocityOverLifetime.enabled = true;
    auto* c = go->AddComponent<ParticleSystemGravityEffectController>();
    c->ParticleSystems.emplace_back(ps);
    c->Settings = settings;
    settings->ChangeSpeed = 1;
    // The curve returns the power itself between −1 and 1, so at full power the multiplier of 2
    // shows up unchanged in yMultiplier.
    settings->LinearYCurve = AnimationCurve::Linear(-1, -1, 1, 1);
    settings->LinearYMultiplier = 2;
    go->SetActive(true);
    // This frame lets the controller start at a power of 0, so that the next one shows exactly one
    // step of the change, 1 × 0.02 s.
    world.Frame();
    c->SetPower(1);
    world.Frame();
    EXPECT_FLOAT_EQ(c->DisplayedPower(), 0.02f) << "ChangeSpeed 1 at 50 frames a second";
    world.Frames(60);
    EXPECT_FLOAT_EQ(c->DisplayedPower(), 1);
    EXPECT_FLOAT_EQ(ps->velocityOverLifetime.yMultiplier, 2);
    EXPECT_EQ(ps->main.startColor.mode, MinMaxGradient::Mode::TwoColors);
    EXPECT_TRUE(Near(ps->main.startColor.colorMax, Color(0, 0, 1)));

    // The switch off and on must not lose the controller's link to its settings, or the interval
    // set next would go unheard.
    c->SetEnabled(false);
    c->SetEnabled(true);
    settings->ParticleSystemUpdateInterval = 0.2f;
    settings->NotifyChanged();
    const int before = c->UpdateCount();
    world.Frames(50);
    EXPECT_LE(c->UpdateCount() - before, 5) << "the interval chosen after the change";

    // A mirrored field emits as much as an upright one.
    GameObject* field = GameObject::Create("Field");
    field->SetActive(false);
    // A negative scale must count by its size: the emission rate becomes 3 × 2 = 6, where a plain
    // product would give −6.
    field->transform()->SetLocalScale({-2, 1, 1});
    auto* streaks = field->AddComponent<ParticleSystem>();
    streaks->emission.rateOverTimeMultiplier = 3;
    auto* g = field->AddComponent<GravitationParticlesController>();
    g->LengthScaleStartValue = 1;
    g->LengthScaleMultiplier = 2;
    field->SetActive(true);
    EXPECT_FLOAT_EQ(streaks->emission.rateOverTimeMultiplier, 6);
    g->SetPower(0.5f);
    // The length is the start value plus power times multiplier, 1 + 0.5 × 2 = 2, while the speed
    // follows the power itself.
    EXPECT_FLOAT_EQ(streaks->renderer.lengthScale, 2);
    EXPECT_FLOAT_EQ(streaks->velocityOverLifetime.speedModifierMultiplier, 0.5f);
}

// ---- the effect kinds ----

class UnitEffects : public ::testing::Test {
protected:
    test::TestWorld world;
    GameObject* canvas = nullptr;
    TrackingCamera* tracker = nullptr;

    // Sets up what the screen effects look for: a canvas to hang under and a camera manager whose
    // tracker names the craft being followed. The rig stays off until the manager has both.
    void SetUp() override {
        canvas = GameObject::Create("EffectsCanvas");
        canvas->AddComponent<RectTransform>();
        GameObject* rig = GameObject::Create("Rig");
        rig->SetActive(false);
        tracker = rig->AddComponent<TrackingCamera>();
        // Only the tracker's Target matters here, so the component itself stays disabled and
        // follows nothing.
        tracker->SetEnabled(false);
        auto* m = rig->AddComponent<CameraEffectManager>();
        m->CanvasEffects = canvas;
        m->Tracker = tracker;
        rig->SetActive(true);
    }
    const Template* Load(const char* path) {
        std::vector<LoadError> errors;
        const Template* t = AssetDatabase::LoadTemplate(path, &errors);
        // ASSERT_NE cannot be used in a function that returns a value, so a failed load is
        // reported and the test goes on with null.
        EXPECT_NE(t, nullptr) << path << ": " << (errors.empty() ? "" : errors.front().ToString());
        return t;
    }
    template <class TType>
    TType* Type(const char* name, const char* prefab) {
        // Made in memory with just its prefab set; the other fields keep their defaults.
        auto* t = AssetDatabase::Create<TType>(name);
        t->EffectPrefab = Load(prefab);
        return t;
    }
    // Makes an object that carries nothing but the source. It has no trigger, so the tests give
    // and take modifiers by calling AddModifier and RemoveModifier themselves.
    template <class TSource, class TType>
    TSource* Source(TType* type) {
        auto* s = GameObject::Create("Source")->AddComponent<TSource>();
        s->ModifierType = type;
        return s;
    }
};

TEST_F(UnitEffects, TheScreenEffectsAreTheTrackedCraftsOnly) {
    auto* type = Type<GravityScaleUIEffectUnitModifierType>("Overlay", "templates/fields/effects/GravityOverlay");
    auto* source = Source<GravityScaleUIEffectUnitModifierSource>(type);
    // The tracker has no target yet, so this unit is not the followed craft, and it must get no
    // modifier at all, not merely a hidden one.
    Rigidbody2D* other = test::RowBody({0, 0}, 1, true);
    source->AddModifier(other->GetComponent<UnitModifierManager>());
    EXPECT_EQ(other->GetComponent<UnitModifierManager>()->GetModifier(type, false), nullptr);

    Rigidbody2D* craft = test::RowBody({0, 0}, 1, true);
    tracker->Target = craft->transform();
    craft->SetGravityScale(0.35f);
    UnitModifierManager* unit = craft->GetComponent<UnitModifierManager>();
    source->AddModifier(unit);
    auto* m = unit->GetModifier(type, false);
    ASSERT_NE(m, nullptr);
    // Gives the effect 1.2 s to be made and to finish showing before its state is read.
    world.Frames(60);
    GravityUIEffect* overlay = m->Effect();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->transform()->parent(), canvas->transform());
    EXPECT_EQ(overlay->ShowHide->State(), ShowHideState::Shown);
    EXPECT_FLOAT_EQ(overlay->Controller->Power(), 0.35f) << "the craft's gravity scale";
    // Removal starts the hiding, and the modifier stays on the unit until that has ended, so
    // frames have to run before the checks.
    source->RemoveModifier(unit);
    world.Frames(60);
    EXPECT_EQ(unit->GetModifier(type, false), nullptr) << "gone once hidden";
    // The object is pooled and not destroyed, which is why the pointer may still be read here and
    // used again below.
    EXPECT_FALSE(overlay->gameObject()->activeSelf()) << "back in its pool";

    // The plain screen effect: the same rule, laid over the whole canvas, working once shown. It
    // takes the pooled object the overlay gave back, left here with a layout of its own.
    overlay->GetComponent<RectTransform>()->SetSizeDelta({50, 40});
    auto* plainType = Type<UIEffectUnitModifierType>("Vignette", "templates/fields/effects/GravityOverlay");
    auto* plain = Source<UIEffectUnitModifierSource>(plainType);
    plain->AddModifier(other->GetComponent<UnitModifierManager>());
    EXPECT_EQ(other->GetComponent<UnitModifierManager>()->GetModifier(plainType, false), nullptr);
    plain->AddModifier(unit);
    auto* pm = unit->GetModifier(plainType, false);
    ASSERT_NE(pm, nullptr);
    EXPECT_NE(pm->State(), ModifierState::InWork) << "not before it is shown";
    world.Frames(60);
    EXPECT_EQ(pm->State(), ModifierState::InWork);
    ASSERT_NE(pm->Effect(), nullptr);
    auto* rect = pm->Effect()->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect, overlay->GetComponent<RectTransform>()) << "the pooled object again";
    // A pooled object keeps the layout it was left with, so the effect has to reset the {50, 40}
    // given to it above.
    EXPECT_EQ(rect->sizeDelta(), Vec2(0, 0));
    EXPECT_EQ(rect->parent(), canvas->transform());
}

TEST_F(UnitEffects, AnAttachedEffectWorksOnceShownAndComesBackWhileHiding) {
    auto* type = Type<AttachedEffectUnitModifierType>("Attached", "templates/fields/effects/GravityParticles");
    auto* source = Source<AttachedEffectUnitModifierSource>(type);
    Rigidbody2D* body = test::RowBody({0, 0}, 1, true);
    UnitModifierManager* unit = body->GetComponent<UnitModifierManager>();
    source->AddModifier(unit);
    auto* m = unit->GetModifier(type, false);
    ASSERT_NE(m, nullptr);
    world.Frames(5);
    BaseShowHide* effect = m->Effect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->transform()->parent(), body->transform()) << "under the unit's centre slot";
    EXPECT_EQ(m->State(), ModifierState::InWork);
    source->RemoveModifier(unit);
    source->AddModifier(unit);  // back before the hide has ended
    world.Frames(5);
    // The return picks up the modifier that was on its way out and makes no new one, so no second
    // effect appears beside the first.
    ASSERT_EQ(unit->GetModifier(type, false), m);
    EXPECT_EQ(m->Effect(), effect) << "the same effect object";
    EXPECT_EQ(m->State(), ModifierState::InWork);
}

TEST_F(UnitEffects, GravityParticlesFollowTheUnitsGravityScale) {
    auto* type = Type<GravityScaleEffectUnitModifierType>("Particles", "templates/fields/effects/GravityParticles");
    auto* source = Source<GravityScaleEffectUnitModifierSource>(type);
    Rigidbody2D* body = test::RowBody({0, 0}, 1, true);
    UnitModifierManager* unit = body->GetComponent<UnitModifierManager>();
    source->AddModifier(unit);
    // Changed after the modifier is on, so the effect has to keep reading the unit's gravity scale
    // and cannot take it once at the start.
    body->SetGravityScale(-0.5f);
    world.Frames(3);
    auto* m = unit->GetModifier(type, false);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->Effect(), nullptr);
    EXPECT_FLOAT_EQ(m->Effect()->Controller->Power(), -0.5f);
}

TEST_F(UnitEffects, AGravityBorderTintsTheScreenWhileTheCraftIsInside) {
    LogCapture log;
    GameObject* border = Instantiate(Load("templates/fields/GravityBorder"), Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(border, nullptr);
    border->transform()->SetLocalScale({6, 6, 1});
    Physics2D::SetGravity({0, 0});  // the craft stays put inside
    Rigidbody2D* craft = test::RowBody({0, 0}, 1, true);
    // RowBody's gravity scale of 0 would stay 0 under a multiplier, so the craft needs a real one
    // for the change to 0.35 to show.
    craft->SetGravityScale(1);
    tracker->Target = craft->transform();
    world.Frames(60);
    GravityUIEffect* overlay = nullptr;
    // The modifier's type asset comes from the template and is not at hand here, so the overlay is
    // found by the class of the modifier.
    for (auto& [type, m] : craft->GetComponent<UnitModifierManager>()->Modifiers())
        if (auto* ui = dynamic_cast<GravityScaleUIEffectUnitModifier*>(m.get())) overlay = ui->Effect();
    ASSERT_NE(overlay, nullptr) << "shown on entering";
    EXPECT_EQ(overlay->transform()->parent(), canvas->transform());
    EXPECT_TRUE(overlay->gameObject()->activeInHierarchy());
    EXPECT_EQ(overlay->ShowHide->State(), ShowHideState::Shown);
    EXPECT_NEAR(craft->gravityScale(), 0.35f, 1e-5f);
    // Moved far outside a border scaled to 6, the craft has to lose both the overlay and the
    // changed gravity.
    craft->SetPosition({20, 0});
    world.Frames(60);
    EXPECT_FALSE(overlay->gameObject()->activeSelf()) << "hidden and given back on leaving";
    EXPECT_NEAR(craft->gravityScale(), 1, 1e-5f) << "the unit's own gravity scale again";
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

// ---- content ----

TEST(GravityStoneTemplates, EachLoadsAndInstancesQuietly) {
    test::TestWorld world;
    const char* names[] = {"GravityStone", "StoneHolder", "SatelliteRing", "GravityBorder", "effects/StonePulse",
                           "effects/GravityParticles"};
    for (const char* name : names) {
        // A capture of its own for each template, begun before the load, so that warnings from
        // loading count too and are blamed on the right name.
        LogCapture log;
        std::vector<LoadError> errors;
        const Template* t = AssetDatabase::LoadTemplate(std::string("templates/fields/") + name, &errors);
        ASSERT_NE(t, nullptr) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        GameObject* go = Instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr) << name;
        world.Frames(5);
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << name;
        Destroy(go);
        world.Frame();
    }
}

TEST(GravityStoneTemplates, AStoneRollsIntoTheHolderAndLocks) {
    test::TestWorld world;
    std::vector<LoadError> errors;
    GameObject* holder =
        Instantiate(AssetDatabase::LoadTemplate("templates/fields/StoneHolder", &errors), Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    // The stone starts 2.5 above the socket and 0.8 to the side, and the test never pushes it:
    // gravity and the templates' own settings have to bring it in within 250 frames, or 5 s.
    GameObject* stone =
        Instantiate(AssetDatabase::LoadTemplate("templates/fields/GravityStone", &errors), Vec3(0.8f, 2.5f, 0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(holder && stone);
    world.Frames(250);
    EXPECT_EQ(holder->GetComponent<GravityStoneHolder>()->HeldStone(), stone->GetComponent<GravityStone>());
}

TEST(GravityStoneBadInput, LoadsWithAWarningAndStaysHarmless) {
    struct Case {
        const char* what;
        // A piece of the text the log must contain.
        const char* warning;
        // A plain function pointer, so the scenes below capture nothing and build all they need in
        // the current world.
        void (*build)();
    };
    const Case cases[] = {
        {"stone without a body", "no rigid body",
         [] {
             GameObject* go = GameObject::Create("Bodiless");
             go->AddComponent<RigidbodyRepulsion>();
             // Setting the power on a stone without a body must be harmless too, so it is done
             // right after the stone is added.
             go->AddComponent<GravityStone>()->SetPower(0.5f);
         }},
        {"zero radius", "Radius of zero",
         [] {
             GameObject* go = GameObject::Create("Flat");
             go->SetActive(false);
             go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
             go->AddComponent<CircleCollider2D>();
             auto* r = go->AddComponent<RigidbodyRepulsion>();
             // The push formula divides by the radius, so 0 would turn it into NaN or infinity. An
             // interval of one step gives it many chances within 20 frames, with a ball near by to
             // show the result.
             r->AwakeSettings = r->SleepSettings = Settings(0.02f, 0, 10);
             go->SetActive(true);
             Ball({1.5f, 0}, 0.2f);
         }},
        {"no hits to read", "HitsCount 0",
         [] {
             GameObject* go = GameObject::Create("Blind");
             go->SetActive(false);
             go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
             // With room for no hits, a pulse has nothing to read and must push nothing.
             go->AddComponent<RigidbodyRepulsion>()->HitsCount = 0;
             go->SetActive(true);
         }},
        {"empty satellite list", "no satellites",
         [] { GameObject::Create("Lonely")->AddComponent<GravitySatelliteSystem>(); }},
        {"holder without area", "no TriggerArea",
         [] {
             GameObject::Create("Socket")->AddComponent<GravityStoneHolder>();
             // Placed right on the socket, where a holder that went on without its area would be
             // likeliest to disturb it.
             Ball({0, 0}, 0.2f);
         }},
    };
    for (const Case& c : cases) {
        test::TestWorld world;
        // Begun before the scene is built, because a component may warn as soon as it is added.
        LogCapture log;
        c.build();
        world.Frames(20);
        EXPECT_TRUE(log.ContainsSubstring(c.warning)) << c.what;
        // The bodies in these scenes are weightless and start at rest, so an exact zero means that
        // nothing pushed them. A NaN fails the comparison as well.
        for (Rigidbody2D* rb : FindObjectsOfType<Rigidbody2D>()) {
            EXPECT_EQ(rb->velocity().x, 0) << c.what;
            EXPECT_EQ(rb->velocity().y, 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace tf
