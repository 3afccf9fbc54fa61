#pragma once
// Small fixtures for the hazard tests: kinds that record what was asked of them, and a world that
// builds a scene from a JSON text into the running scene (so its physics steps).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/loader.h"
#include "engine/core/runtime.h"
#include "game/hazards/activatable.h"
#include "game/hazards/interactable.h"
#include "tests/support/test_world.h"

namespace tf::test {

// Counts its activations.
class CountingActivatable : public Activatable {
public:
    static void Fields(FieldList<CountingActivatable>& f) { f.Inherit<Activatable>(); }
    int fired = 0;

protected:
    void OnActivate() override { ++fired; }
};

// Records the warm-up calls.
class RecordingPrepare : public ActivatablePrepare {
public:
    static void Fields(FieldList<RecordingPrepare>& f) { f.Inherit<ActivatablePrepare>(); }
    int begun = 0, ended = 0, fired = 0;
    float progress = 0;
    void BeginPrepare() override { ++begun; }
    void EndPrepare() override { ++ended; }
    void SetPrepareProgress(float t) override { progress = t; }

protected:
    void OnActivate() override { ++fired; }
};

// A transition that ends when the test says so (or at once with `instant`).
class ManualInteractable : public Interactable {
public:
    static void Fields(FieldList<ManualInteractable>& f) {
        f.Inherit<Interactable>();
        f.Add("instant", &ManualInteractable::instant);
    }
    bool instant = false;
    Callback pending;
    int stops = 0, setActive = 0, setDeactive = 0, activations = 0, deactivations = 0;
    std::vector<InteractableState> seen;

    void Awake() override {
        StateChanged.Add(this, [this](Interactable*, InteractableState s) { seen.push_back(s); });
    }
    // Ends the running transition (a stale completion too: the state machine must ignore it).
    void Finish() {
        Callback cb = pending;
        if (cb) cb();
    }

protected:
    void OnActivate(Callback done) override {
        ++activations;
        Handle(std::move(done));
    }
    void OnDeactivate(Callback done) override {
        ++deactivations;
        Handle(std::move(done));
    }
    void OnSetActive() override { ++setActive; }
    void OnSetDeactive() override { ++setDeactive; }
    void OnStop() override { ++stops; }

private:
    void Handle(Callback done) {
        if (instant) {
            done();
        } else {
            pending = std::move(done);
        }
    }
};

class HazardWorld : public TestWorld {
public:
    using TestWorld::TestWorld;
    // Builds the objects of a scene text into the running scene and brings them to life.
    std::vector<GameObject*> Build(const std::string& json) {
        SceneBuilder b(rt.ActiveScene());
        const bool ok = b.BuildSceneJson(Json::parse(json), "content/scenes/T.json");
        EXPECT_TRUE(ok) << (b.errors.empty() ? "" : b.errors[0].ToString());
        if (!ok) {
            b.Abort();
            return {};
        }
        std::vector<GameObject*> roots = b.Roots();
        b.Commit();
        return roots;
    }
};

// The id's object among roots built from a scene text (by name).
inline GameObject* Named(const std::vector<GameObject*>& roots, const std::string& name) {
    for (GameObject* go : roots)
        if (go->name() == name) return go;
    return nullptr;
}

}  // namespace tf::test
