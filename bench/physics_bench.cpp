// The engine's physics step against raw Box2D stepping the same world, and a sleeping world
// against an awake one.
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

// Times 1000 fixed steps of an engine scene against the same scene built straight in Box2D, then
// the engine scene put to sleep against the same scene kept awake. Both scene types take their
// outline, positions and circle-or-box choice from the free functions below, so a layout change
// reaches both. Sizes and simulation settings are set separately in each scene and have to be
// changed together. Each benchmark iteration builds fresh scenes outside the clock.
constexpr int kBodies = 500;
constexpr int kAreas = 50;
// At 0.02 s a step this is 20 simulated seconds, so StepVsBox2D times the fall of the bodies as
// well as their rest.
constexpr int kSteps = 1000;
constexpr float kDt = 0.02f;

class AreaCounter : public Component {
public:
    int inside = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++inside; }
    void OnTriggerExit2D(Collider2D&) override { --inside; }
};

// The inclusive bound gives 201 points, one unit apart from x = -100 to 100. Heights stay within
// 2.7 of zero, well below the lowest row of bodies at 6.
std::vector<Vec2> Terrain() {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 200; ++i) {
        const float x = -100.0f + static_cast<float>(i);
        pts.push_back({x, 2.0f * std::sin(x * 0.15f) + 0.7f * std::sin(x * 0.9f)});
    }
    return pts;
}
// Fills rows of 50 from the bottom up: body 499 is in column 49 of row 9, at x = 86.4, y = 19.5.
// The spacing of 3.6 by 1.5 keeps the 0.8-wide bodies apart at the start.
Vec2 BodyAt(int i) { return {-90.0f + static_cast<float>(i % 50) * 3.6f, 6.0f + static_cast<float>(i / 50) * 1.5f}; }
Vec2 AreaAt(int i) { return {-98.0f + static_cast<float>(i) * 4.0f, 1.0f}; }
// Indices 0, 3, 6 up to 498 give 167 circles, leaving 333 boxes.
bool IsCircle(int i) { return i % 3 == 0; }

struct EngineScene {
    Runtime rt;
    PhysicsWorld2D* world = nullptr;
    std::vector<Rigidbody2D*> bodies;

    explicit EngineScene(bool sleep) : rt(Config()) {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        PhysicsSettings2D s = world->settings();
        // A body would have to lie still for 1e9 seconds to doze off, far beyond the 20 s a run
        // simulates.
        if (!sleep) s.timeToSleep = 1e9f;
        world->SetSettings(s);
        GameObject* ground = GameObject::Create("Terrain");
        ground->AddComponent<EdgeCollider2D>()->SetPoints(Terrain(), false);
        for (int i = 0; i < kAreas; ++i) {
            GameObject* a = GameObject::Create("Area");
            a->transform()->SetPosition(Vec3(AreaAt(i), 0));
            auto* box = a->AddComponent<BoxCollider2D>();
            box->SetSize({3, 4});
            box->SetIsTrigger(true);
            a->AddComponent<AreaCounter>();
        }
        for (int i = 0; i < kBodies; ++i) {
            GameObject* b = GameObject::Create("Body");
            b->transform()->SetPosition(Vec3(BodyAt(i), 0));
            auto* rb = b->AddComponent<Rigidbody2D>();
            if (IsCircle(i)) {
                b->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
            } else {
                b->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
            }
            bodies.push_back(rb);
        }
    }
    // Drives the physics world directly instead of running a whole runtime frame, so only these
    // two calls are timed.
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

// The same world made directly in Box2D: terrain outline solid from both sides, sensor areas,
// the same bodies with the same mass.
struct RawScene {
    b2World world{b2Vec2(0, -9.81f)};
    explicit RawScene(bool sleep) {
        world.SetAllowSleeping(sleep);
        b2BodyDef gd;
        b2Body* ground = world.CreateBody(&gd);
        std::vector<b2Vec2> v;
        for (Vec2 p : Terrain()) v.push_back({p.x, p.y});
        // A chain shape collides on one side only, chosen by the order of its points. The second
        // pass adds the reversed outline to make the other side solid.
        for (int pass = 0; pass < 2; ++pass) {
            const int32 n = static_cast<int32>(v.size());
            b2ChainShape chain;
            // The two ghost points carry the end segments straight on: with ends at x = -100 and
            // -99 the first ghost lies at -101. This needs at least two points.
            chain.CreateChain(v.data(), n, v[0] + (v[0] - v[1]), v[n - 1] + (v[n - 1] - v[n - 2]));
            ground->CreateFixture(&chain, 0);
            std::reverse(v.begin(), v.end());
        }
        for (int i = 0; i < kAreas; ++i) {
            b2BodyDef ad;
            ad.position = {AreaAt(i).x, AreaAt(i).y};
            b2PolygonShape box;
            // SetAsBox takes half extents, so 1.5 by 2 is the 3 by 4 area of EngineScene.
            box.SetAsBox(1.5f, 2.0f);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.isSensor = true;
            world.CreateBody(&ad)->CreateFixture(&fd);
        }
        for (int i = 0; i < kBodies; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = {BodyAt(i).x, BodyAt(i).y};
            bd.angularDamping = 0.05f;
            b2Body* b = world.CreateBody(&bd);
            b2CircleShape circle;
            circle.m_radius = 0.4f;
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.4f);
            b2FixtureDef fd;
            // The casts give both branches one pointer type. CreateFixture clones the shape, so
            // the locals may go out of scope.
            fd.shape = IsCircle(i) ? static_cast<b2Shape*>(&circle) : static_cast<b2Shape*>(&box);
            fd.density = 1;
            fd.friction = 0.4f;
            b->CreateFixture(&fd);
            b2MassData md;
            b->GetMassData(&md);
            // Inertia grows in proportion to mass, so both are scaled alike. A circle of radius
            // 0.4 has mass 0.503 at density 1, so k is about 1.99 and its inertia becomes 0.08.
            // Take k before md.mass is overwritten.
            const float k = 1.0f / md.mass;  // our bodies have an explicit mass of 1
            md.I *= k;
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

// Each scene has its own block, so the engine scene is gone before the raw one is built, and
// neither setup nor teardown is timed. The reported time is the engine's alone; the raw time shows
// up only in the counters.
void Physics_StepVsBox2D(benchmark::State& state) {
    double ours = 0, raw = 0;
    for (auto _ : state) {
        double o = 0, r = 0;
        {
            EngineScene e(false);
            o = Seconds([&] {
                for (int i = 0; i < kSteps; ++i) e.Step();
            });
        }
        {
            RawScene w(false);
            r = Seconds([&] {
                for (int i = 0; i < kSteps; ++i) w.Step();
            });
        }
        ours += o;
        raw += r;
        state.SetIterationTime(o);
    }
    state.counters["ratio"] = ours / raw;
    // Three iterations of 1000 steps make 3000 steps, so 6 s in total would read as 2 ms per step.
    state.counters["ours_ms_per_step"] = 1000.0 * ours / static_cast<double>(state.iterations() * kSteps);
    state.counters["box2d_ms_per_step"] = 1000.0 * raw / static_cast<double>(state.iterations() * kSteps);
}
BENCHMARK(Physics_StepVsBox2D)->Name("Physics/StepVsBox2D")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void Physics_AsleepVsAwake(benchmark::State& state) {
    double asleep = 0, awake = 0;
    for (auto _ : state) {
        EngineScene e(false);
        const double aw = Seconds([&] {
            for (int i = 0; i < kSteps; ++i) {
                // The 500 wake calls run inside the clock and so count towards the awake time.
                for (Rigidbody2D* rb : e.bodies) rb->WakeUp();
                e.Step();
            }
        });
        // The asleep half reuses the scene the awake half has just run for 20 simulated seconds.
        // The calls to Sleep stay outside both timings.
        for (Rigidbody2D* rb : e.bodies) rb->Sleep();
        const double as = Seconds([&] {
            for (int i = 0; i < kSteps; ++i) e.Step();
        });
        // A woken body would bring solver work back into the asleep time. With timeToSleep at 1e9
        // it would not doze off again, so one check at the end is enough.
        if (e.world->AwakeBodyCount() != 0) state.SkipWithError("bodies woke up");
        awake += aw;
        asleep += as;
        state.SetIterationTime(as);
    }
    state.counters["ratio"] = asleep / awake;
    state.counters["awake_ms_per_step"] = 1000.0 * awake / static_cast<double>(state.iterations() * kSteps);
    state.counters["asleep_ms_per_step"] = 1000.0 * asleep / static_cast<double>(state.iterations() * kSteps);
}
BENCHMARK(Physics_AsleepVsAwake)->Name("Physics/AsleepVsAwake")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tf
