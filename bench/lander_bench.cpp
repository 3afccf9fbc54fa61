// The lander's own work in a physics step (three thrusters firing, speedometer, sleep reporter,
// exhaust probes at their interval) against the bare physics step of the test range world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/lander/lander.h"
#include "game/lander/lander_parameters.h"
#include "game/lander/lander_thruster.h"
#include "game/lander/rigidbody_extension.h"
#include "game/lander/speedometer.h"

namespace tf {
namespace {

struct RangeWorld {
    Runtime rt;
    PhysicsWorld2D* world = nullptr;
    Lander* lander = nullptr;
    Rigidbody2D* body = nullptr;
    RigidbodyExtension2D* sleep = nullptr;
    Speedometer* meter = nullptr;
    LanderThruster* thrusters[3] = {nullptr, nullptr, nullptr};
    int probeEvery = 5;  // physics steps between two rays of one thruster
    int step = 0;

    RangeWorld() : rt(Config()) {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        std::vector<LoadError> errors;
        rt.LoadSceneFile("scenes/TestRange.json", "TestRange", 0, &errors);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        lander = GameObject::FindWithTag("Player")->GetComponent<Lander>();
        body = lander->GetComponent<Rigidbody2D>();
        sleep = lander->GetComponent<RigidbodyExtension2D>();
        meter = lander->Speedometer.Get();
        thrusters[0] = lander->Engine.Get();
        thrusters[1] = lander->LeftThruster.Get();
        thrusters[2] = lander->RightThruster.Get();
        const float freq = thrusters[0]->ThrusterParameters->DustRaycastFrequency();
        probeEvery = std::max(1, static_cast<int>(freq / Time::FixedDeltaTime() + 0.5f));
        rt.Frame(0.02f);
        // With all three firing the craft would climb out of the probes' reach: weigh it so that
        // it hovers, as a craft holding height over the ground does.
        const LanderParameters& p = *lander->Parameters;
        const float up = (p.EngineForce() + 2 * p.ThrusterForce()) * Time::FixedDeltaTime();
        body->SetGravityScale(up / (body->mass() * 9.81f));
        body->SetDrag(5);
        Park();
        lander->UseEngine(true);
        lander->UseLeftThruster(true);
        lander->UseRightThruster(true);
    }
    static RuntimeConfig Config() {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        return c;
    }
    // Back just above the ground, so the probes keep finding it.
    void Park() {
        body->SetPosition({0, -1.5f});
        body->SetRotation(0);
        body->SetVelocity({0, 0});
        body->SetAngularVelocity(0);
    }
    void LanderWork() {
        meter->FixedUpdate();
        sleep->FixedUpdate();
        lander->FixedUpdate();
        if (step % probeEvery == 0)
            for (LanderThruster* t : thrusters) t->Probe();
        ++step;
    }
};

void BM_LanderStepOverhead(benchmark::State& state) {
    RangeWorld w;
    using Clock = std::chrono::steady_clock;
    double landerNs = 0, physicsNs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        // The step begins by bringing moved transforms into the world; that part is done first
        // here, so that the probes' queries do not pay for it on the step's behalf.
        const auto t0 = Clock::now();
        w.world->Sync();
        const auto t1 = Clock::now();
        w.LanderWork();
        const auto t2 = Clock::now();
        w.world->StepBy(Time::FixedDeltaTime());
        w.world->AfterStep();
        const auto t3 = Clock::now();
        landerNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        physicsNs += std::chrono::duration<double, std::nano>((t1 - t0) + (t3 - t2)).count();
        if (++n % 25 == 0) {
            state.PauseTiming();
            w.Park();
            state.ResumeTiming();
        }
    }
    state.counters["lander_ns"] = landerNs / static_cast<double>(n);
    state.counters["physics_ns"] = physicsNs / static_cast<double>(n);
    state.counters["ratio"] = physicsNs > 0 ? landerNs / physicsNs : 0;
}
BENCHMARK(BM_LanderStepOverhead)->Name("Lander/StepOverhead");

}  // namespace
}  // namespace tf
