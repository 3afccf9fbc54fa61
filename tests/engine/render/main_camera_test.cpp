// The main camera: found among the cameras that exist, without a walk over the scenes, and always
// the one a walk over the loaded scenes would find.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/render/components.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// What a walk over the loaded scenes finds: the first enabled camera tagged "MainCamera", else the
// first enabled one.
Camera* Walked() {
    Camera* first = nullptr;
    for (Camera* c : FindObjectsOfType<Camera>()) {
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

TEST(MainCamera, IsTheOneAWalkOverTheScenesFindsAsCamerasComeGoAndChange) {
    test::TestWorld world;
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    Camera* ca = nullptr;
    Camera* cb = nullptr;
    Camera* cc = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<Camera*()> expected;
    };
    const std::vector<Step> steps = {
        {"one camera", [&] { cb = b->AddComponent<Camera>(); }, [&] { return cb; }},
        {"a second, earlier in the scene", [&] { ca = a->AddComponent<Camera>(); }, [&] { return ca; }},
        {"the later one tagged", [&] { b->SetTag("MainCamera"); }, [&] { return cb; }},
        {"both tagged: the first", [&] { a->SetTag("MainCamera"); }, [&] { return ca; }},
        {"the first disabled", [&] { ca->SetEnabled(false); }, [&] { return cb; }},
        {"the tagged one's object inactive", [&] { b->SetActive(false); }, [&] { return nullptr; }},
        {"an untagged third", [&] { cc = c->AddComponent<Camera>(); }, [&] { return cc; }},
        {"the first back", [&] { ca->SetEnabled(true); }, [&] { return ca; }},
        {"the first destroyed", [&] {
             Destroy(a);
             world.Frame();
         },
         [&] { return cc; }},
        {"the tagged one active again", [&] { b->SetActive(true); }, [&] { return cb; }},
        // A's place in the scene went to the last object, C, which now comes first.
        {"its tag taken away", [&] { b->SetTag("Untagged"); }, [&] { return cc; }},
        {"its camera destroyed", [&] {
             Destroy(cb);
             world.Frame();
         },
         [&] { return cc; }},
        {"the last one disabled", [&] { cc->SetEnabled(false); }, [&] { return nullptr; }},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(Camera::main(), s.expected()) << s.what;
        EXPECT_EQ(Camera::main(), Walked()) << s.what;
    }
}

}  // namespace
}  // namespace tf
