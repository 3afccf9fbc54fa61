/*
 * Checks lists of calls that a level file wires from one object to others: that they load, run in
 * order, report mistakes and can be replaced by a template instance. Each test gets its own copy
 * of the fixture content, writes a scene into it and loads that through a TestWorld rooted there.
 * Loading turns target ids and action names into entries of CallWiring's Completed list; Invoke
 * then makes the calls, and CallProbe counts those that reach it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// Designer-wired calls: a list of (target, action) written in a level file and made in order.
class CallProbe : public Component {
public:
    int fired = 0;
    void Fire() { ++fired; }
};
// Fire is registered for CallProbe alone; the call on #kind names that base type and must still
// reach this derived component.
class CallProbeKind : public CallProbe {};  // a class derived from one that registered calls
class CallWiring : public Component {
public:
    ObjectCalls Completed;
    static void Fields(FieldList<CallWiring>& f) { f.Add("Completed", &CallWiring::Completed); }
};
TF_REGISTER_COMPONENT(CallProbe);
TF_REGISTER_COMPONENT(CallProbeKind);
TF_REGISTER_COMPONENT(CallWiring);
// Registration hangs on the initializer of a namespace-scope constant, so it is done before the
// first test runs; nothing reads the constant itself.
const bool kRegistered [[maybe_unused]] = [] {
    ObjectCall::RegisterMethod<CallProbe>("CallProbe", "Fire", &CallProbe::Fire);
    return true;
}();

class ObjectCallsTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // The process id and the fixture's address keep test processes running side by side out of
        // each other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("tf_calls_" + std::to_string(getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(dir);
        // A copy lets tests write files without changing the fixture. It must also bring the
        // scenes and templates folders, since ofstream creates no directories.
        std::filesystem::copy(test::FixtureDir("core/content"), dir, std::filesystem::copy_options::recursive);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A scene of a door, a rig with a probe and a button wired with `calls`.
    std::string Scene(const std::string& calls) {
        const std::string file = "scenes/Calls.json";
        // The calls text is pasted in as raw JSON, so a test can also pass a value of the wrong
        // shape. The temporary stream closes at the end of this statement, so the file is complete
        // before it is loaded.
        std::ofstream(dir / file) << R"({ "objects": [
            { "id": "door", "name": "Door" },
            { "id": "rig", "name": "Rig", "components": [ { "type": "CallProbe" } ] },
            { "id": "kind", "name": "Kind", "components": [ { "type": "CallProbeKind" } ] },
            { "id": "button", "name": "Button", "components": [ { "type": "CallWiring", "Completed": )"
                                  << calls << R"( } ] } ] })";
        return file;
    }
};

TEST_F(ObjectCallsTest, LoadedCallsActOnTheirTargetsInOrder) {
    test::TestWorld w(dir.string());
    const std::string file = Scene(R"([
        { "target": "#door", "action": "SetActive", "value": false },
        { "target": "#rig", "component": "CallProbe", "action": "Fire" },
        { "target": "#kind", "component": "CallProbe", "action": "Fire" },
        { "target": "#rig", "component": "CallProbe", "action": "Disable" },
        { "target": "#rig", "component": "CallProbe", "action": "Fire" } ])");
    std::vector<LoadError> errors;
    // Ends the test on a failed load, before the Find results below are dereferenced.
    ASSERT_TRUE(w.rt.LoadSceneFile(file, "Calls", 0, &errors)) << (errors.empty() ? "" : errors[0].ToString());
    auto* wiring = GameObject::Find("Button")->GetComponent<CallWiring>();
    auto* probe = GameObject::Find("Rig")->GetComponent<CallProbe>();
    auto* kind = GameObject::Find("Kind")->GetComponent<CallProbeKind>();
    GameObject* door = GameObject::Find("Door");
    ASSERT_EQ(wiring->Completed.calls.size(), 5u);
    wiring->Completed.Invoke();
    EXPECT_FALSE(door->activeSelf());
    EXPECT_EQ(probe->fired, 2);  // a switched-off component still takes a direct call
    EXPECT_FALSE(probe->Enabled());
    EXPECT_EQ(kind->fired, 1);
    // A target that went is skipped.
    Destroy(door);
    // Destroy is deferred, so a frame has to pass before the door is really gone.
    w.Frame();
    wiring->Completed.Invoke();
    // The rig's two Fire calls count again, 2 + 2 = 4: the skipped door call does not hold up
    // those after it.
    EXPECT_EQ(probe->fired, 4);
}

TEST_F(ObjectCallsTest, BadCallsAreLoadErrorsWithTheirField) {
    struct Case {
        const char* calls;
        const char* path;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"([{ "target": "#rig", "component": "Nothing", "action": "Fire" }])", "Completed[0].component",
         "unknown component \"Nothing\""},
        {R"([{ "target": "#rig", "component": "CallProbe", "action": "Explode" }])", "Completed[0].action",
         "\"CallProbe\" has no action \"Explode\""},
        {R"([{ "action": "SetActive" }])", "Completed[0]", "a call needs a \"target\" and an \"action\""},
        {R"([{ "target": "#rig", "component": "CallProbe", "action": "SetActive" }])", "Completed[0].component",
         "\"SetActive\" acts on the object; leave out \"component\""},
        {R"([{ "target": "#rig", "action": "Enable" }])", "Completed[0].component",
         "the action \"Enable\" needs the component it acts on"},
        {R"([{ "target": "#rig", "action": "SetActive", "when": 1 }])", "Completed[0].when", "unknown field"},
        {R"({ "target": "#rig" })", "Completed", "expected an array"},
    };
    for (const Case& c : cases) {
        test::TestWorld w(dir.string());
        std::vector<LoadError> errors;
        EXPECT_FALSE(w.rt.LoadSceneFile(Scene(c.calls), "Calls", 0, &errors)) << c.calls;
        bool found = false;
        // A match needs the exact message and a path that ends in the expected one, as the full
        // path may say more in front. The length is checked first; without that the subtraction
        // could wrap round and compare would throw.
        for (const LoadError& e : errors)
            found |= e.path.size() >= std::string(c.path).size() &&
                     e.path.compare(e.path.size() - std::string(c.path).size(), std::string::npos, c.path) == 0 &&
                     e.message == c.message;
        EXPECT_TRUE(found) << c.calls << " gave " << (errors.empty() ? "no error" : errors[0].ToString());
    }
}

// An instance's list of calls replaces its template's, and the template's calls (with their own
// targets inside the template) are not bound into the list that was replaced.
TEST_F(ObjectCallsTest, AnInstanceListOverrideReplacesTheTemplateCalls) {
    // Both template calls go to the template's own child, so a call left over from this list would
    // show in the lamp's count.
    std::ofstream(dir / "templates/Wired.json") << R"({ "name": "Wired",
        "components": [ { "type": "CallWiring", "Completed": [
            { "target": "#lamp", "component": "CallProbe", "action": "Fire" },
            { "target": "#lamp", "component": "CallProbe", "action": "Fire" } ] } ],
        "children": [ { "id": "lamp", "name": "Lamp", "components": [ { "type": "CallProbe" } ] } ] })";
    struct Case {
        const char* overrides;  // of the instance; empty for none
        size_t calls;
        int lampFired, rigFired;
    };
    // The overriding lists differ in length from the template's two entries: one, none and three.
    // Each time the rig's count must equal the list length and the lamp's must be 0, which rules
    // out entries merged by index or bound to the old target.
    const std::vector<Case> cases = {
        {"", 2, 2, 0},
        {R"({ "CallWiring": { "Completed": [ { "target": "#rig", "component": "CallProbe", "action": "Fire" } ] } })",
         1, 0, 1},
        {R"({ "CallWiring": { "Completed": [] } })", 0, 0, 0},
        {R"({ "CallWiring": { "Completed": [
            { "target": "#rig", "component": "CallProbe", "action": "Fire" },
            { "target": "#rig", "component": "CallProbe", "action": "Fire" },
            { "target": "#rig", "component": "CallProbe", "action": "Fire" } ] } })",
         3, 0, 3},
    };
    for (const Case& k : cases) {
        // The text starts with a comma because it follows the name entry, and it is left out
        // altogether when the case has no overrides.
        const std::string over = *k.overrides ? std::string(R"(, "overrides": )") + k.overrides : "";
        std::ofstream(dir / "scenes/Wired.json") << R"({ "objects": [
            { "id": "rig", "name": "Rig", "components": [ { "type": "CallProbe" } ] },
            { "template": "templates/Wired", "name": "Button")" << over << R"( } ] })";
        test::TestWorld w(dir.string());
        std::vector<LoadError> errors;
        ASSERT_TRUE(w.rt.LoadSceneFile("scenes/Wired.json", "Wired", 0, &errors))
            << k.overrides << ": " << (errors.empty() ? "" : errors[0].ToString());
        auto* wiring = GameObject::Find("Button")->GetComponent<CallWiring>();
        ASSERT_EQ(wiring->Completed.calls.size(), k.calls) << k.overrides;
        wiring->Completed.Invoke();
        EXPECT_EQ(GameObject::Find("Lamp")->GetComponent<CallProbe>()->fired, k.lampFired) << k.overrides;
        EXPECT_EQ(GameObject::Find("Rig")->GetComponent<CallProbe>()->fired, k.rigFired) << k.overrides;
    }
}

}  // namespace
}  // namespace tf
