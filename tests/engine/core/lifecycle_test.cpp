/*
 * Pins down when component hooks run: their order within a frame, how they respond to activation,
 * disabling and destruction, and what still runs at teardown. Probe writes its hooks into the
 * shared g_calls list, a test steps the world with Frame, and Take hands over the list and empties
 * it. Because the list is global, tests drain it before the part they check. The last test looks
 * at the mask that tells which hooks a class overrides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

std::vector<std::string> g_calls;

class Probe : public Component {
public:
    std::string label = "p";
    std::function<void(Probe&, const std::string&)> onHook;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const std::string& hook) {
        g_calls.push_back(label + "." + hook);
        // The entry is written first, so whatever the callback sets off is listed after the hook
        // that caused it: a.Update, then p.Awake of the probe created there.
        if (onHook) onHook(*this, hook);
    }
};

class Quiet : public Component {};

std::vector<std::string> Take() {
    auto out = g_calls;
    g_calls.clear();
    return out;
}

// With an active parent, or none, AddComponent runs Awake and OnEnable before the label is set, so
// they are logged under "p". Under an inactive parent they wait for activation and carry the real
// label, as c.Awake does.
Probe* MakeProbe(const std::string& label, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(label, parent);
    Probe* p = go->AddComponent<Probe>();
    p->label = label;
    return p;
}

using Calls = std::vector<std::string>;

TEST(Lifecycle, FullOrderFromCreateToDestroy) {
    test::TestWorld w;
    g_calls.clear();
    Probe* p = MakeProbe("a");
    // The label is set after AddComponent ran Awake/OnEnable under the default label.
    EXPECT_EQ(Take(), (Calls{"p.Awake", "p.OnEnable"}));
    w.Frame(0.02f);
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    w.Frame(0.0f);  // no fixed step at zero time
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate"}));
    w.Frame(0.05f);  // two fixed steps, 0.01 s carried
    EXPECT_EQ(Take(), (Calls{"a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    Ref<Probe> ref(p);
    Destroy(p->gameObject());
    EXPECT_TRUE(ref);  // deferred to the flush point
    w.Frame(0.0f);
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ref);
    Destroy(static_cast<GameObject*>(nullptr));  // harmless
}

TEST(Lifecycle, InactiveObjectsWaitForActivationAndDisabledComponentsSkipHooks) {
    test::TestWorld w;
    g_calls.clear();
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    Probe* child = MakeProbe("c", parent->transform());
    EXPECT_TRUE(Take().empty());  // no Awake under an inactive parent
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    EXPECT_TRUE(child->gameObject()->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"c.Awake", "c.OnEnable"}));
    child->SetEnabled(false);
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));
    w.Frame();
    EXPECT_TRUE(Take().empty());  // disabled before Start: no Start, no Update
    // Enabling again gives OnEnable at once but no second Awake. Start is still owed, since the
    // component was disabled before its first frame, and comes with the next one.
    child->SetEnabled(true);
    w.Frame();
    EXPECT_EQ(Take(), (Calls{"c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));
    w.Frame();
    EXPECT_TRUE(Take().empty());
}

TEST(Lifecycle, ChangesFromInsideHooks) {
    test::TestWorld w;
    g_calls.clear();
    Probe* a = MakeProbe("a");
    Take();
    // During Update, a creates b, deactivates itself and destroys a third object.
    Probe* victim = MakeProbe("v");
    Take();
    Ref<Probe> victimRef(victim);
    Probe* created = nullptr;
    a->onHook = [&](Probe& self, const std::string& hook) {
        // The callback re-enters itself: SetActive(false) below fires OnDisable through the same
        // onHook, and the hook test turns that call away. The created check keeps a second Update
        // from repeating the changes.
        if (hook != "Update" || created) return;
        created = MakeProbe("b");
        Destroy(victim->gameObject());
        self.gameObject()->SetActive(false);
    };
    w.Frame();
    // a: Start, FixedUpdate, Update → creates b (Awake/OnEnable under default label), disables itself.
    Calls calls = Take();
    // Hooks go phase by phase over all components, not component by component. v is marked for
    // destruction during a.Update yet keeps its Update and LateUpdate, since removal waits for the
    // flush; a, switched off in its Update, gets no LateUpdate; b gets nothing more until the next
    // frame.
    const Calls expected{"a.Start", "v.Start", "a.FixedUpdate", "v.FixedUpdate", "a.Update", "p.Awake", "p.OnEnable",
                         "a.OnDisable", "v.Update", "v.LateUpdate", "v.OnDisable", "v.OnDestroy"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(victimRef);
    w.Frame();
    EXPECT_EQ(Take(), (Calls{"b.Start", "b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

TEST(Lifecycle, DestroyingFromOnDestroyAndTwiceIsHarmless) {
    test::TestWorld w;
    g_calls.clear();
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    Probe* child = MakeProbe("c", a->transform());
    Take();
    a->onHook = [&](Probe&, const std::string& hook) {
        // Runs while destroys are being flushed, so b joins a flush already under way and must
        // still go in this same frame.
        if (hook == "OnDestroy") Destroy(b->gameObject());
    };
    Destroy(a->gameObject());
    // A second request for an object already marked, then one for a component in its subtree: the
    // expected list still has one OnDisable and one OnDestroy for each probe.
    Destroy(a->gameObject());
    Destroy(child);
    w.Frame(0);
    Calls calls = Take();
    // The parent's subtree goes together: disables first, then destroys; b follows from a's hook.
    // c, marked for destruction before its first frame, never starts.
    EXPECT_EQ(calls, (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable",
                            "c.OnDisable", "a.OnDestroy", "c.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(w.rt.ActiveScene()->ObjectCount(), 0u);
}

TEST(Lifecycle, DestroyComponentKeepsObject) {
    test::TestWorld w;
    Probe* a = MakeProbe("a");
    GameObject* go = a->gameObject();
    go->AddComponent<Quiet>();
    Take();
    Destroy(a);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);  // pending destroy is no longer found
    w.Frame(0);
    EXPECT_EQ(Take(), (Calls{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_TRUE(go->IsAlive());
    EXPECT_NE(go->GetComponent<Quiet>(), nullptr);
    EXPECT_EQ(go->components().size(), 2u);  // transform and Quiet
}

TEST(Lifecycle, QuitNoticeReachesEnabledComponents) {
    test::TestWorld w;
    MakeProbe("a");
    Probe* off = MakeProbe("off");
    off->SetEnabled(false);
    Take();
    w.rt.NotifyQuit();
    // The second notice must add nothing: a is listed with a single Quit.
    w.rt.NotifyQuit();
    EXPECT_EQ(Take(), (Calls{"a.Quit"}));
}

TEST(Lifecycle, FixedStepsFollowScaledTimeWithCatchUpCap) {
    test::TestWorld w;
    Take();
    struct Case {
        float scale, dt;
        uint64_t steps;
    };
    // Steps are dt times scale over a fixed step of 0.02 s: 0.04 at half speed gives 0.02 and one
    // step, 0.1 gives five. Ten seconds would ask for 500, so there the cap decides.
    for (const Case& c : {Case{1, 0.02f, 1}, Case{0, 0.02f, 0}, Case{0.5f, 0.04f, 1}, Case{1, 0.1f, 5},
                          Case{1, 10.0f, static_cast<uint64_t>(Time::MaxCatchUpSteps())}}) {
        test::TestWorld fresh;
        Time::SetTimeScale(c.scale);
        fresh.Frame(c.dt);
        EXPECT_EQ(Time::FixedStepCount(), c.steps) << "scale " << c.scale << " dt " << c.dt;
        // The scale is set through a static call and not on the world, so it goes back to 1 before
        // the next case or test.
        Time::SetTimeScale(1);
    }
}

// Work asked for in a physics step runs once, after the frame's late updates; what it queues waits
// for the next frame, and whatever is left runs when the runtime goes.
TEST(Lifecycle, EndOfFrameWorkRunsAfterLateUpdateAndAtTeardown) {
    Take();
    {
        test::TestWorld w;
        Probe* p = MakeProbe("p");
        w.Frame();
        bool asked = false;
        p->onHook = [&](Probe&, const std::string& hook) {
            if (hook != "FixedUpdate" || asked) return;
            asked = true;
            w.rt.AtEndOfFrame([&] {
                g_calls.push_back("work");
                w.rt.AtEndOfFrame([] { g_calls.push_back("queued by work"); });
            });
        };
        Take();
        w.Frame();
        EXPECT_EQ(Take(), (Calls{"p.FixedUpdate", "p.Update", "p.LateUpdate", "work"}));
        // The flag asked is declared after w and dies before it, so the callback that refers to it
        // must be gone before teardown can run p's hooks.
        p->onHook = nullptr;
        w.rt.AtEndOfFrame([] { g_calls.push_back("left for teardown"); });
        Take();
    }
    const Calls calls = Take();
    // Only the first two entries are checked, because p's own teardown hooks may follow them. The
    // item queued by the work was waiting first and so runs first.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "queued by work");
    EXPECT_EQ(calls[1], "left for teardown");
}

TEST(Lifecycle, UpdateListCompactsAfterRemovals) {
    test::TestWorld w;
    std::vector<Probe*> probes;
    for (int i = 0; i < 10; ++i) probes.push_back(MakeProbe("p" + std::to_string(i)));
    w.Frame();
    for (int i = 0; i < 10; i += 2) probes[static_cast<size_t>(i)]->SetEnabled(false);
    // Gives the runtime a frame to drop the five disabled probes before the size is read; p1, p3,
    // p5, p7 and p9 remain.
    w.Frame();
    EXPECT_EQ(w.rt.UpdateListSize(), 5u);
    Take();
    w.Frame(0);
    EXPECT_EQ(Take().size(), 10u);  // five Updates and five LateUpdates
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {
// A class may have a static function named like a hook; only the member hooks count.
class WithStaticStart : public Component {
public:
    using Component::Start;
    // Declaring this name would hide the inherited Start(), hence the using line above, which
    // keeps the hook visible beside the static function.
    static int Start(int x) { return x; }
    void Update() override {}
};
class PlainComponent : public Component {};
class PauseOnly : public Component {
public:
    void OnApplicationPause(bool) override {}
};

TEST(Lifecycle, HookMaskSeesOnlyOverriddenMemberHooks) {
    EXPECT_EQ(HookMaskOf<WithStaticStart>(), hook::Update);
    EXPECT_EQ(HookMaskOf<PlainComponent>(), 0u);
    EXPECT_EQ(HookMaskOf<PauseOnly>(), hook::AppNotices);
    // Probe overrides other hooks too, so its mask is cut down to these four bits before the
    // comparison.
    EXPECT_EQ(HookMaskOf<Probe>() & (hook::Update | hook::Start | hook::FixedUpdate | hook::LateUpdate),
              hook::Update | hook::Start | hook::FixedUpdate | hook::LateUpdate);
    EXPECT_EQ(WithStaticStart::Start(3), 3);
}
}  // namespace
}  // namespace tf
