#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

class Listener : public Component {
public:
    std::vector<int> got;
    void OnValue(int v) { got.push_back(v); }
    void OnOther(int v) { got.push_back(-v); }
};

TEST(Event, MemberHandlersAddedTwiceRunTwiceAndRemoveOneAtATime) {
    test::TestWorld w;
    Listener* l = GameObject::Create("l")->AddComponent<Listener>();
    Event<int> e;
    e.Raise(0);  // empty: nothing happens
    e.Add(l, &Listener::OnValue);
    e.Add(l, &Listener::OnValue);
    e.Add(l, &Listener::OnOther);
    e.Raise(1);
    e.Remove(l, &Listener::OnValue);
    e.Raise(2);
    e.Remove(l, &Listener::OnValue);
    e.Remove(l, &Listener::OnValue);  // nothing left to remove: harmless
    e.Raise(3);
    EXPECT_EQ(l->got, (std::vector<int>{1, 1, -1, 2, -2, -3}));
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, DeadOwnersAreSkippedAndDropped) {
    test::TestWorld w;
    Listener* a = GameObject::Create("a")->AddComponent<Listener>();
    Listener* b = GameObject::Create("b")->AddComponent<Listener>();
    Event<int> e;
    int lambdaCalls = 0;
    e.Add(a, &Listener::OnValue);
    e.Add(b, [&](int) { ++lambdaCalls; });  // bound to b too
    e.Add(b, &Listener::OnValue);
    Ref<Listener> ra(a);
    Destroy(b->gameObject());
    w.Frame(0);
    e.Raise(5);
    EXPECT_EQ(ra->got, (std::vector<int>{5}));
    EXPECT_EQ(lambdaCalls, 0);
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, RemoveAndAddDuringRaise) {
    Event<> e;
    std::vector<std::string> calls;
    HandlerId second = 0, third = 0;
    e.Add([&] {
        calls.push_back("first");
        e.Remove(second);  // removed before its turn: not called
        e.Add([&] { calls.push_back("added"); });  // waits for the next raise
    });
    second = e.Add([&] { calls.push_back("second"); });
    third = e.Add([&] {
        calls.push_back("third");
        e.Remove(third);  // removing itself while running is safe
    });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

// A handler that throws is logged; the handlers after it still run, in this raise and the next,
// and the list still drops what is removed.
TEST(Event, AHandlerThatThrowsBreaksNeitherTheRaiseNorTheList) {
    LogCapture log;
    Event<int> e;
    std::vector<std::string> calls;
    e.Add([&](int) { calls.push_back("first"); });
    const HandlerId thrower = e.Add([&](int v) {
        calls.push_back("thrower");
        if (v == 1) throw std::runtime_error("bad value");
        if (v == 2) throw 7;
    });
    e.Add([&](int) { calls.push_back("last"); });
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "thrower", "last", "first", "thrower", "last"}));
    EXPECT_TRUE(log.Contains("An event handler failed: bad value"));
    EXPECT_TRUE(log.Contains("An event handler failed: an exception that is not a std::exception"));
    e.Remove(thrower);
    EXPECT_EQ(e.Count(), 2u);
    calls.clear();
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

// A stored callback bound to its owner does nothing once the owner is gone; one bound to the
// owner's current request also does nothing once a newer request (or a stop) came, and runs once.
TEST(Liveness, WeakAndTransitionBoundCallbacks) {
    test::TestWorld w;
    Listener* l = GameObject::Create("l")->AddComponent<Listener>();
    uint64_t requests = 0;
    int weakCalls = 0, completions = 0;
    const auto weak = BindWeak(l, [&] { ++weakCalls; });
    const auto unbound = BindWeak(nullptr, [&] { ++weakCalls; });
    const auto stale = BindToTransition(l, requests, [&] { completions += 100; });
    ++requests;  // a newer request
    const auto current = BindToTransition(l, requests, [&] { ++completions; });
    const auto afterDeath = BindToTransition(l, requests, [&] { completions += 1000; });
    weak();
    unbound();
    stale();
    current();
    current();  // a completion comes once
    EXPECT_EQ(weakCalls, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(requests, 2u);  // the completion ended its request
    const auto next = BindToTransition(l, requests, [&] { completions += 1000; });
    Destroy(l->gameObject());
    w.Frame(0);
    weak();
    unbound();
    next();
    afterDeath();
    EXPECT_EQ(weakCalls, 3);
    EXPECT_EQ(completions, 1);
}

TEST(Ref, ReadsMissingOnceDestroyed) {
    test::TestWorld w;
    GameObject* go = GameObject::Create("x");
    Listener* l = go->AddComponent<Listener>();
    Ref<GameObject> rg(go);
    Ref<Listener> rl(l);
    Ref<Component> rc = rl;
    Ref<Listener> none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(rg && rl && rc);
    Destroy(l);
    w.Frame(0);
    EXPECT_FALSE(rl);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(rg);
    Destroy(go);
    w.Frame(0);
    EXPECT_FALSE(rg);
    EXPECT_EQ(rg.Get(), nullptr);
}

// Reads are answered from memory while nothing has died; a death in between, even of an object
// not yet freed (its children go first), must be seen at once.
class ParentWatcher : public Component {
public:
    Ref<Listener> parent;
    bool* sawParentAtTeardown = nullptr;
    ~ParentWatcher() override {
        if (sawParentAtTeardown) *sawParentAtTeardown = static_cast<bool>(parent);
    }
};

TEST(Ref, SeesADeathBeforeTheMemoryGoes) {
    test::TestWorld w;
    GameObject* go = GameObject::Create("parent");
    Listener* l = go->AddComponent<Listener>();
    auto* watcher = GameObject::Create("child", go->transform())->AddComponent<ParentWatcher>();
    watcher->parent = l;
    bool saw = true;
    watcher->sawParentAtTeardown = &saw;
    w.Frame(0);
    EXPECT_TRUE(watcher->parent);  // the answer is now remembered
    Destroy(go);
    w.Frame(0);
    EXPECT_FALSE(saw);
}

}  // namespace
}  // namespace tf
