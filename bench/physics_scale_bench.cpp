// How the engine's physics step grows with the number of moving bodies: N dynamic boxes resting
// on a terrain outline (kept awake), with trigger areas along the ground.
//   ratio          the engine's step with 50 triggers over raw Box2D stepping the same world
//   trigger_cost   the engine's own time per step (outside Box2D) with one trigger per ten
//                  bodies over its own time with no triggers
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace tf {
namespace {

// Measures how step time grows with the number of boxes. A Layout turns body and trigger counts
// into positions, and EngineWorld and RawWorld build the same scene from it. RunEngine and RunRaw
// each make a new world, settle it off the clock and then time Layout::Steps() steps.
// Physics_Scale runs the engine with three trigger counts and raw Box2D with one, then turns the
// sums into counters.
constexpr float kDt = 0.02f;
// This is 1.2 simulated seconds, in which free fall covers about 7 units; the lowest boxes start
// at most 6 above the terrain.
constexpr int kSettleSteps = 60;  // the pile comes down before the clock runs

struct Layout {
    int bodies;
    int triggers;
    float width;
    int columns;

    Layout(int n, int t) : bodies(n), triggers(t) {
        // Each column takes 4 units. 10 and 100 bodies share the minimum of 50 columns, 200 units
        // wide; 1000 get 100 columns and 5000 get 500. From 500 bodies on the world grows wider
        // instead of higher, staying at about ten rows.
        width = 4.0f * static_cast<float>(std::max(50, n / 10));
        columns = static_cast<int>(width / 4.0f);
    }
    float Left() const { return -width * 0.5f; }
    std::vector<Vec2> Terrain() const {
        std::vector<Vec2> pts;
        // The outline runs 10 units past the boxes' span on both sides: a width of 200 gives 221
        // points from x = -110 to 110.
        const int n = static_cast<int>(width) + 20;
        for (int i = 0; i <= n; ++i) {
            const float x = Left() - 10.0f + static_cast<float>(i);
            pts.push_back({x, 1.5f * std::sin(x * 0.15f) + 0.5f * std::sin(x * 0.9f)});
        }
        return pts;
    }
    // Rows are 1.2 apart and boxes 0.8 high, so they start without touching. With 1000 bodies,
    // number 999 is in column 99 of row 9, at x = 198, y = 14.8.
    Vec2 BodyAt(int i) const {
        return {Left() + 2.0f + static_cast<float>(i % columns) * 4.0f, 4.0f + static_cast<float>(i / columns) * 1.2f};
    }
    Vec2 TriggerAt(int i) const {
        // Cuts the width into equal slots and puts a trigger in the middle of each: 50 over 200
        // units are 4 apart, the first at x = -98. The max keeps the division defined when there
        // are no triggers.
        const float spacing = width / static_cast<float>(std::max(1, triggers));
        return {Left() + spacing * (static_cast<float>(i) + 0.5f), 1.0f};
    }
    // Depends on the body count alone, so layouts with the same n run the same number of steps.
    // Physics_Scale relies on that when it divides all its sums by one step count.
    int Steps() const { return bodies >= 5000 ? 60 : bodies >= 1000 ? 150 : 400; }
};

class Counter : public Component {
public:
    int inside = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++inside; }
    void OnTriggerExit2D(Collider2D&) override { --inside; }
};

struct EngineWorld {
    Runtime rt;
    PhysicsWorld2D* world = nullptr;

    explicit EngineWorld(const Layout& l) : rt(Config()) {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        PhysicsSettings2D s = world->settings();
        // Settled boxes must stay awake, or they would drop out of the work and hide how it grows
        // with N. RawWorld gets the same effect from SetAllowSleeping(false).
        s.timeToSleep = 1e9f;
        world->SetSettings(s);
        GameObject::Create("Terrain")->AddComponent<EdgeCollider2D>()->SetPoints(l.Terrain(), false);
        for (int i = 0; i < l.triggers; ++i) {
            GameObject* a = GameObject::Create("Area");
            a->transform()->SetPosition(Vec3(l.TriggerAt(i), 0));
            auto* box = a->AddComponent<BoxCollider2D>();
            box->SetSize({3, 4});
            box->SetIsTrigger(true);
            a->AddComponent<Counter>();
        }
        for (int i = 0; i < l.bodies; ++i) {
            GameObject* b = GameObject::Create("Box");
            b->transform()->SetPosition(Vec3(l.BodyAt(i), 0));
            b->AddComponent<Rigidbody2D>();
            b->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
        }
    }
    void Step() {
        world->StepBy(kDt);
        world->AfterStep();
    }
    static RuntimeConfig Config() {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        return c;
    }
};

// The Box2D twin of EngineWorld: a change to sizes, damping, friction or mass on one side must be
// made on the other too, or the ratio compares different worlds.
struct RawWorld {
    b2World world{b2Vec2(0, -9.81f)};
    explicit RawWorld(const Layout& l) {
        world.SetAllowSleeping(false);
        b2BodyDef gd;
        b2Body* ground = world.CreateBody(&gd);
        std::vector<b2Vec2> v;
        for (Vec2 p : l.Terrain()) v.push_back({p.x, p.y});
        // Chains are one-sided, so the outline is added once in each direction.
        for (int pass = 0; pass < 2; ++pass) {
            const int32 n = static_cast<int32>(v.size());
            b2ChainShape chain;
            chain.CreateChain(v.data(), n, v[0] + (v[0] - v[1]), v[n - 1] + (v[n - 1] - v[n - 2]));
            ground->CreateFixture(&chain, 0);
            std::reverse(v.begin(), v.end());
        }
        for (int i = 0; i < l.triggers; ++i) {
            b2BodyDef ad;
            ad.position = {l.TriggerAt(i).x, l.TriggerAt(i).y};
            b2PolygonShape box;
            box.SetAsBox(1.5f, 2.0f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.isSensor = true;
            world.CreateBody(&ad)->CreateFixture(&fd);
        }
        for (int i = 0; i < l.bodies; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = {l.BodyAt(i).x, l.BodyAt(i).y};
            bd.angularDamping = 0.05f;
            b2Body* b = world.CreateBody(&bd);
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.4f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.density = 1;
            fd.friction = 0.4f;
            b->CreateFixture(&fd);
            b2MassData md;
            b->GetMassData(&md);
            // Must come before the mass is overwritten. An 0.8 box at density 1 weighs 0.64, so
            // its inertia of about 0.068 becomes 0.107.
            md.I *= 1.0f / md.mass;  // the engine's bodies have an explicit mass of 1
            md.mass = 1;
            b->SetMassData(&md);
        }
    }
    void Step() { world.Step(kDt, 8, 3); }
};

template <class Fn>
double Seconds(Fn fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both in seconds over the timed steps; own is the part of total spent outside Box2D's step.
struct EngineRun {
    double total = 0, own = 0;
};

EngineRun RunEngine(const Layout& l) {
    EngineWorld e(l);
    for (int i = 0; i < kSettleSteps; ++i) e.Step();
    // The step clock is static, shared by all worlds. Without a reset here, Box2D time from
    // settling and earlier runs would be subtracted from a total that does not contain it, and own
    // would come out too small.
    PhysicsWorld2D::ResetStepClock();
    EngineRun r;
    r.total = Seconds([&] {
        for (int i = 0; i < l.Steps(); ++i) e.Step();
    });
    r.own = r.total - PhysicsWorld2D::Box2DStepSeconds();
    return r;
}

double RunRaw(const Layout& l) {
    RawWorld w(l);
    for (int i = 0; i < kSettleSteps; ++i) w.Step();
    return Seconds([&] {
        for (int i = 0; i < l.Steps(); ++i) w.Step();
    });
}

void Physics_Scale(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // One per ten means 1, 10, 100 and 500 triggers for the registered sizes.
    const Layout fifty(n, 50), perTen(n, std::max(1, n / 10)), none(n, 0);
    double ours = 0, raw = 0, ownPerTen = 0, ownNone = 0;
    for (auto _ : state) {
        const EngineRun e = RunEngine(fifty);
        raw += RunRaw(fifty);
        ours += e.total;
        ownPerTen += RunEngine(perTen).own;
        ownNone += RunEngine(none).own;
        // Only the run with 50 triggers becomes the benchmark's time; the others feed the
        // counters.
        state.SetIterationTime(e.total);
    }
    const double steps = static_cast<double>(state.iterations()) * fifty.Steps();
    state.counters["ratio"] = ours / raw;
    state.counters["ours_us_per_step"] = 1e6 * ours / steps;
    state.counters["box2d_us_per_step"] = 1e6 * raw / steps;
    state.counters["own_us_triggers_per_ten"] = 1e6 * ownPerTen / steps;
    state.counters["own_us_no_triggers"] = 1e6 * ownNone / steps;
    // The own time is a difference of two clocks, so a result of zero or less reports 0 instead of
    // a meaningless quotient.
    state.counters["trigger_cost"] = ownNone > 0 ? ownPerTen / ownNone : 0;
}
BENCHMARK(Physics_Scale)
    ->Name("Physics/Scale")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace tf
