// The game's field work per physics step (body-tracking areas, force areas, modifier areas,
// their sources and every unit's modifiers) next to Box2D's own step for the same world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/fields/force_areas.h"
#include "game/fields/unit_modifier_kinds.h"


namespace tf {
namespace {

// Fills a walled room with drifting bodies and overlapping trigger areas, then times the game's
// area and modifier components separately from the physics step. The scene's constructor sorts
// those components into two lists, and Step calls them by hand around the world step, fixedWork
// before it and frameWork after it. The runtime's own frame loop is not run here, so a component
// that should be measured has to be put in one of the lists. The benchmark warms the scene up,
// resets the counters and clock, then sums the seconds that Step returns.
constexpr int kBodies = 100;
constexpr int kModifierAreas = 10;
constexpr int kForceAreas = 10;
constexpr int kWarmUp = 100;
constexpr int kSteps = 1000;
constexpr float kDt = 0.02f;

struct FieldScene {
    // Declared first, so it is running before the constructor body creates objects and is
    // destroyed after the other members. The pointers below own nothing.
    Runtime rt{Config()};
    PhysicsWorld2D* world = nullptr;
    // Called in the order of insertion: the component that tracks an area's bodies is added before
    // the distance source or force on the same object.
    std::vector<Component*> fixedWork;   // what runs every physics step
    std::vector<Component*> frameWork;   // what runs every frame (the units' modifiers)

    FieldScene() {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        // The settings are copied, changed and handed back whole, so the rest of them keep their
        // values.
        PhysicsSettings2D s = world->settings();
        s.timeToSleep = 1e9f;  // everyone keeps moving: the areas never get an easy step
        world->SetSettings(s);
        world->SetGravity({0, 0});  // the force areas alone stir the room
        // A closed room with thick walls: nobody is flung out of the fields.
        const Vec2 wallAt[] = {{0, -16}, {0, 16}, {-16, 0}, {16, 0}};
        // The walls are 2 thick and centred 16 out, so their inner faces stand at 15 and the room
        // is 30 by 30. A length of 34 reaches 17 each way, the walls' outer faces, which closes
        // the corners.
        const Vec2 wallSize[] = {{34, 2}, {34, 2}, {2, 34}, {2, 34}};
        for (int i = 0; i < 4; ++i) {
            GameObject* wall = GameObject::Create("Wall");
            wall->transform()->SetPosition({wallAt[i], 0});
            wall->AddComponent<BoxCollider2D>()->SetSize(wallSize[i]);
        }

        // One asset of each kind is shared by all ten areas, so sources from different areas meet
        // on a body under the same modifier type.
        auto* gravity = AssetDatabase::Create<GravityScaleUnitModifierType>("BenchGravity");
        auto* drag = AssetDatabase::Create<DragUnitModifierType>("BenchDrag");
        for (int i = 0; i < kModifierAreas; ++i) {
            GameObject* a = GameObject::Create("ModifierArea");
            // Inactive until its components and their fields are set, so activation finds the
            // object complete.
            a->SetActive(false);
            // Two rows of five: area 7 gets x = -4 + 2 * 2 = 0 and y = -2 + 1 * 4 = 2. The boxes
            // reach 13 each way, so all ten cover the grid where the bodies start, -9 to 9 on both
            // axes.
            a->transform()->SetPosition({-4.0f + static_cast<float>(i % 5) * 2.0f, -2.0f + static_cast<float>(i / 5) * 4.0f, 0});
            auto* box = a->AddComponent<BoxCollider2D>();
            box->SetSize({26, 26});
            box->SetIsTrigger(true);
            fixedWork.push_back(a->AddComponent<UnitModifyArea>());
            // Even areas pair a plain gravity source with a distance-based drag source, odd areas
            // the reverse, so both modifier types come from both kinds of source.
            if (i % 2 == 0) {
                auto* g = a->AddComponent<GravityScaleUnitModifierSource>();
                g->ModifierType = gravity;
                // The even areas get 0.2, 0.3, 0.4, 0.5 and 0.6, so no two of these sources carry
                // the same multiplier.
                g->_gravityScaleMultiplier = 0.2f + 0.05f * static_cast<float>(i);
                auto* d = a->AddComponent<DragUnitModifierDistanceSource>();
                d->ModifierType = drag;
                d->Epicenter = a->transform();
                d->Distance = 12;
                // Only the distance sources are called on each step; the plain source beside them
                // stays off the list.
                fixedWork.push_back(d);
            } else {
                auto* g = a->AddComponent<GravityScaleUnitModifierDistanceSource>();
                g->ModifierType = gravity;
                g->Epicenter = a->transform();
                g->Distance = 12;
                g->Master = i == 3;
                fixedWork.push_back(g);
                auto* d = a->AddComponent<DragUnitModifierSource>();
                d->ModifierType = drag;
                d->LinearDragMultiplier = 1.5f;
            }
            a->SetActive(true);
        }
        for (int i = 0; i < kForceAreas; ++i) {
            GameObject* a = GameObject::Create("ForceArea");
            a->SetActive(false);
            a->transform()->SetPosition({-8.0f + static_cast<float>(i) * 1.8f, (i % 2 ? 3.0f : -3.0f), 0});
            // The turn gives the five box areas different headings: 36, 108, 180, 252 and 324
            // degrees.
            a->transform()->SetLocalEulerAngles({0, 0, 36.0f * static_cast<float>(i)});
            RigidbodyForceArea* force = nullptr;
            if (i % 2 == 0) {
                auto* c = a->AddComponent<CircleCollider2D>();
                c->SetRadius(8);
                c->SetIsTrigger(true);
                fixedWork.push_back(a->AddComponent<RigidbodyTriggerArea>());
                auto* v = a->AddComponent<RigidbodyCircleMoveArea>();
                v->ForceMultiplier = 150;
                force = v;
            } else {
                auto* box = a->AddComponent<BoxCollider2D>();
                box->SetSize({8, 20});
                box->SetIsTrigger(true);
                fixedWork.push_back(a->AddComponent<RigidbodyTriggerArea>());
                auto* cur = a->AddComponent<RigidbodyDirectoryMoveArea>();
                cur->ForceMultiplier = 200;
                force = cur;
            }
            fixedWork.push_back(force);
            a->SetActive(true);
        }
        for (int i = 0; i < kBodies; ++i) {
            GameObject* b = GameObject::Create("Body");
            b->SetActive(false);
            // Ten by ten at a spacing of 2; with a radius of 0.4 no two bodies touch at the start.
            b->transform()->SetPosition({-9.0f + static_cast<float>(i % 10) * 2.0f, -9.0f + static_cast<float>(i / 10) * 2.0f, 0});
            auto* rb = b->AddComponent<Rigidbody2D>();
            rb->SetDrag(0.8f);
            b->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
            auto* m = b->AddComponent<UnitModifierManager>();
            // The context is filled in by hand before activation, and its ModifierManager points
            // back at the manager that holds it.
            m->Context.MainObject = b;
            m->Context.MainTransform = b->transform();
            m->Context.MainRigidbody = rb;
            m->Context.CenterSlot = b->transform();
            m->Context.ModifierManager = m;
            frameWork.push_back(m);
            b->SetActive(true);
            // Sine and cosine of the index spread the directions without a random generator, so
            // each run starts from the same motion.
            rb->SetVelocity({std::sin(static_cast<float>(i)) * 3.0f, std::cos(static_cast<float>(i) * 1.3f) * 3.0f});
        }
    }

    // One step; returns the seconds spent in the field work.
    double Step(bool count) {
        // Counting is on only around the two component loops, so allocations made by the physics
        // step are not charged to the field work.
        bench::CountAllocations(count);
        const auto t0 = std::chrono::steady_clock::now();
        for (Component* c : fixedWork) c->FixedUpdate();
        const auto t1 = std::chrono::steady_clock::now();
        bench::CountAllocations(false);
        // Both calls fall between t1 and t2, so their time is left out of the returned sum.
        world->StepBy(kDt);
        world->AfterStep();
        bench::CountAllocations(count);
        const auto t2 = std::chrono::steady_clock::now();
        for (Component* c : frameWork) c->Update();
        const auto t3 = std::chrono::steady_clock::now();
        bench::CountAllocations(false);
        return std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
    }

    // Static because rt's initializer calls it before the scene's other members exist.
    static RuntimeConfig Config() {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        return c;
    }
};

void Fields_Areas(benchmark::State& state) {
    double areas = 0, box2d = 0;
    long allocations = 0;
    size_t units = 0;
    for (auto _ : state) {
        FieldScene scene;
        for (int i = 0; i < kWarmUp; ++i) scene.Step(false);
        // Reset after the warm-up, so the allocations and Box2D's seconds cover the same kSteps
        // steps as the summed work.
        bench::ResetAllocations();
        PhysicsWorld2D::ResetStepClock();
        double work = 0;
        for (int i = 0; i < kSteps; ++i) work += scene.Step(true);
        box2d += PhysicsWorld2D::Box2DStepSeconds();
        areas += work;
        allocations += bench::Allocations();
        // The cast holds because frameWork contains nothing but UnitModifierManager components.
        for (Component* c : scene.frameWork) units += static_cast<UnitModifierManager*>(c)->Modifiers().size();
        // With manual time the reported figure is the field work alone, without scene building,
        // warm-up or the physics step.
        state.SetIterationTime(work);
    }
    const double steps = static_cast<double>(state.iterations() * kSteps);
    state.counters["ratio"] = areas / box2d;
    state.counters["areas_ms_per_step"] = 1000.0 * areas / steps;
    state.counters["box2d_ms_per_step"] = 1000.0 * box2d / steps;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["modifiers_per_body_at_end"] = static_cast<double>(units) / static_cast<double>(state.iterations() * kBodies);
    // A single allocation in the measured steps turns the run into an error, so the buffers have
    // to reach their full size during warm-up.
    if (allocations > 0) state.SkipWithError("the field work allocated after warm-up");
}
BENCHMARK(Fields_Areas)->Name("Fields/Areas")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tf
