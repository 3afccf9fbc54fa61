// Armed hazards and lamps: fifty trigger areas that set off their hazards whenever a body comes in,
// twenty lamps switched by five timed doors, idle (nobody near a trigger) and firing (thirty
// bodies bouncing through the triggers). The game's whole frame of one physics step is measured
// next to Box2D's own step for the same world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/hazards/activatable.h"
#include "game/hazards/interactable_door.h"
#include "game/hazards/lamps.h"

namespace tf {

// A hazard that only counts its firings (what it would set going is another benchmark's).
class BenchCharge : public Activatable {
public:
    // Only ever grows, warm-up included, so Run takes the difference between two readings.
    long fired = 0;

protected:
    void OnActivate() override { ++fired; }
};

namespace {

constexpr int kHazards = 50;
constexpr int kLamps = 20;
constexpr int kDoors = 5;
constexpr int kBodies = 30;
// At kDt of 0.02 s this is 4 seconds of game time run before the clock starts, so the first frames
// of a new scene stay out of the figures.
constexpr int kWarmUp = 200;
// The counters divide by this number, so they are per physics step only while one Frame(kDt) makes
// exactly one step.
constexpr int kSteps = 1000;
constexpr float kDt = 0.02f;

struct HazardScene {
    // Declared first, so it is built before the constructor's body needs it and destroyed last.
    // The pointers below own nothing.
    Runtime rt{Config()};
    PhysicsWorld2D* world = nullptr;
    std::vector<BenchCharge*> charges;

    HazardScene(bool firing, bool lamps) {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        world->SetGravity({0, 0});
        // The settings are read, changed and written back whole, so everything but the sleep time
        // stays as it was. A scene runs 1200 frames, or 24 seconds, far short of 1e9, so no body
        // falls asleep and drops out of the measured work.
        PhysicsSettings2D s = world->settings();
        s.timeToSleep = 1e9f;
        world->SetSettings(s);
        // A closed room; the triggers fill its left part, the bodies fly in the middle or, idle,
        // in a pen of their own on the right.
        const Vec2 wallAt[] = {{0, -16}, {0, 16}, {-26, 0}, {26, 0}, {12, 0}};
        const Vec2 wallSize[] = {{54, 2}, {54, 2}, {2, 34}, {2, 34}, {1, 30}};
        // The fifth wall is built for the idle case only. It is centred at x = 12, 1 wide and 30
        // high, so it closes the gap between the floor's top at -15 and the ceiling's bottom at 15
        // and keeps the bodies off the triggers.
        for (int i = 0; i < (firing ? 4 : 5); ++i) {
            GameObject* wall = GameObject::Create("Wall");
            wall->transform()->SetPosition({wallAt[i], 0});
            auto* box = wall->AddComponent<BoxCollider2D>();
            box->SetSize(wallSize[i]);
            // Full bounce and no friction, here and on the bodies' circles, so that they do not
            // slow down over the run and the rate of firings does not fade.
            box->SetBounciness(1);
            box->SetFriction(0);
        }
        for (int i = 0; i < kHazards; ++i) {
            GameObject* h = GameObject::Create("Hazard");
            auto* charge = h->AddComponent<BenchCharge>();
            charge->SetMulti(true);
            charges.push_back(charge);
            GameObject* t = GameObject::Create("Trigger");
            // Switched off while it is put together and on again at the end, so that whatever its
            // components do on activation finds the size, the trigger flag and the charge in
            // place. Doors, lamps and bodies are built the same way.
            t->SetActive(false);
            // Ten columns by five rows: hazard 37 is in column 7 and row 3, at x = -22 + 24.5 =
            // 2.5 and y = -12 + 16.5 = 4.5. The last column ends at x = 10.5, just short of the
            // pen's wall, whose face is at 11.5.
            t->transform()->SetPosition({-22.0f + static_cast<float>(i % 10) * 3.5f, -12.0f + static_cast<float>(i / 10) * 5.5f, 0});
            auto* box = t->AddComponent<BoxCollider2D>();
            box->SetSize({2, 2});
            box->SetIsTrigger(true);
            auto* area = t->AddComponent<ActivatableTriggerArea>();
            area->Multiple = true;
            area->AddActivatable(charge);
            t->SetActive(true);
        }
        // Stays empty without lamps. The lamp loop, which indexes it, then makes no pass either.
        std::vector<InteractableDoor*> doors;
        for (int i = 0; i < (lamps ? kDoors : 0); ++i) {
            GameObject* d = GameObject::Create("Door");
            d->SetActive(false);
            d->transform()->SetPosition({-20.0f + 8.0f * static_cast<float>(i), 14, 0});
            GameObject* leaf = GameObject::Create("Leaf", d->transform());
            auto* door = d->AddComponent<InteractableDoor>();
            door->Leaf = leaf->transform();
            door->MoveDuration = 0.5f;
            auto* timer = d->AddComponent<InteractableTriggerTimer>();
            // Equal minimum and maximum leave nothing to chance, so the runs are alike. The
            // interval differs from door to door, from 0.5 s for door 0 to 0.9 s for door 4, so
            // the doors do not all move in step.
            timer->MinInterval = timer->MaxInterval = 0.5f + 0.1f * static_cast<float>(i);
            timer->MinDuration = timer->MaxDuration = 0.7f;
            doors.push_back(door);
            d->SetActive(true);
            (void)timer;
        }
        for (int i = 0; i < (lamps ? kLamps : 0); ++i) {
            GameObject* l = GameObject::Create("Lamp");
            l->SetActive(false);
            l->transform()->SetPosition({-22.0f + 2.2f * static_cast<float>(i), 15, 0});
            GameObject* light = GameObject::Create("Light", l->transform());
            auto* sprite = light->AddComponent<SpriteRenderer>();
            auto* blinker = light->AddComponent<CurveAlphaBlinker>();
            blinker->MinDelay = 0.2f;
            blinker->MaxDelay = 0.6f;
            auto* lamp = l->AddComponent<Lamp>();
            lamp->_lightSprite = sprite;
            lamp->_alphaBlinker = blinker;
            lamp->AlphaSpeed = 4;
            l->SetActive(true);
            // Each lamp follows one door.
            doors[static_cast<size_t>(i % kDoors)]->StateChanged.Add(lamp, [lamp](Interactable*, InteractableState st) {
                // Only these two states reach the lamp; the door's other changes pass without
                // effect. Lamps 0, 5, 10 and 15 listen to door 0, so one change of state switches
                // four lamps.
                if (st == InteractableState::Activated) lamp->Activate();
                if (st == InteractableState::Deactivating) lamp->Deactivate();
            });
        }
        for (int i = 0; i < kBodies; ++i) {
            GameObject* b = GameObject::Create("Body");
            b->SetActive(false);
            // Body 23 starts at x = -20 + 3 * 3.9 = -8.3 when firing, among the triggers, and at x
            // = 15 + 3 * 2 = 21 when idle, inside the pen that runs from 12.5 to 25. Its height is
            // -10 + 2 * 7 = 4 in both cases.
            const float x = firing ? -20.0f + static_cast<float>(i % 10) * 3.9f : 15.0f + static_cast<float>(i % 5) * 2.0f;
            b->transform()->SetPosition({x, -10.0f + static_cast<float>(i / 10) * 7.0f, 0});
            auto* rb = b->AddComponent<Rigidbody2D>();
            // Three colliders, as the craft has.
            for (int k = 0; k < 3; ++k) {
                GameObject* part = GameObject::Create("Part", b->transform());
                // The parts sit at -0.3, 0 and 0.3 with a radius of 0.2, so neighbours overlap and
                // the body is 1 wide. Each part is a collider of its own that meets the trigger.
                part->transform()->SetLocalPosition({0.3f * static_cast<float>(k - 1), 0, 0});
                auto* circle = part->AddComponent<CircleCollider2D>();
                circle->SetRadius(0.2f);
                circle->SetBounciness(1);  // they keep flying through the triggers
                circle->SetFriction(0);
            }
            b->SetActive(true);
            // Sine and cosine of the index spread the directions without random numbers, so every
            // run starts from the same motion. Body 0, for example, leaves at (0, 6).
            rb->SetVelocity({std::sin(static_cast<float>(i)) * 6.0f, std::cos(static_cast<float>(i) * 1.3f) * 6.0f});
        }
    }

    long Fired() const {
        long n = 0;
        for (const BenchCharge* c : charges) n += c->fired;
        return n;
    }

    // Static because it is called to initialise rt, before any member of the scene exists.
    static RuntimeConfig Config() {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        c.headless = true;
        return c;
    }
};

// Each iteration builds its own scene, warms it up and times only the kSteps frames after that.
// Sums are kept over all iterations and turned into averages at the end.
void Run(benchmark::State& state, bool firing, bool lamps = true) {
    double frames = 0, box2d = 0;
    long allocations = 0, fired = 0;
    for (auto _ : state) {
        HazardScene scene(firing, lamps);
        for (int i = 0; i < kWarmUp; ++i) scene.rt.Frame(kDt);
        const long before = scene.Fired();
        bench::ResetAllocations();
        // The step clock is shared by all worlds and has been running through the warm-up. Without
        // this reset Box2D's share would cover more frames than the work it is subtracted from.
        PhysicsWorld2D::ResetStepClock();
        const auto t0 = std::chrono::steady_clock::now();
        // Switched on after the scene is built and warmed up, so only allocations made during the
        // measured frames count.
        bench::CountAllocations(true);
        for (int i = 0; i < kSteps; ++i) scene.rt.Frame(kDt);
        bench::CountAllocations(false);
        const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double b2 = PhysicsWorld2D::Box2DStepSeconds();
        box2d += b2;
        // What is left once Box2D's own time is taken out. If the frames took 1.5 s and Box2D 0.6
        // s of them, 0.9 s goes to the game and the ratio comes out at 1.5.
        frames += work - b2;
        allocations += bench::Allocations();
        fired += scene.Fired() - before;
        state.SetIterationTime(work);
    }
    // With the three iterations set below this is 3000.
    const double steps = static_cast<double>(state.iterations() * kSteps);
    state.counters["ratio"] = frames / box2d;
    state.counters["game_ms_per_step"] = 1000.0 * frames / steps;
    state.counters["box2d_ms_per_step"] = 1000.0 * box2d / steps;
    state.counters["firings_per_step"] = static_cast<double>(fired) / steps;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}

void Hazards_ArmedIdle(benchmark::State& state) { Run(state, false); }
void Hazards_ArmedFiring(benchmark::State& state) { Run(state, true); }
// The triggers alone, without the doors and lamps: what the firing itself costs and allocates.
void Hazards_TriggersFiring(benchmark::State& state) { Run(state, true, false); }
// Manual time makes the library report what Run hands it; its own clock would also take in
// building and warming up the scene.
BENCHMARK(Hazards_ArmedIdle)->Name("Hazards/ArmedIdle")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Hazards_ArmedFiring)->Name("Hazards/ArmedFiring")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Hazards_TriggersFiring)->Name("Hazards/TriggersFiring")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tf
