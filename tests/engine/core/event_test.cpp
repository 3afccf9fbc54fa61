#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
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

// An owner of two events, as a class announcing what happened would declare them.
class Announcer {
public:
    Event<Announcer, int> Value;
    Event<Announcer> Ping;
    void SendValue(int v) { Value.Raise(v); }
    void SendPing() { Ping.Raise(); }
    void ForgetListeners() { Value.Clear(); }
};

// Raising or clearing through the connect surface is ill-formed anywhere but in the owner.
template <class E, class... A>
concept CanRaise = requires(E& e, A... a) { e.Raise(a...); };
template <class E>
concept CanClear = requires(E& e) { e.Clear(); };
template <class E>
concept CanConnect = requires(E& e) { e.Add([](int) {}); };
static_assert(!CanRaise<Event<Announcer, int>, int>);
static_assert(!CanRaise<EventView<int>, int>);
static_assert(!CanRaise<Event<Announcer>>);
static_assert(!CanClear<Event<Announcer, int>>);
static_assert(!CanClear<EventView<int>>);
static_assert(CanConnect<Event<Announcer, int>> && CanConnect<EventView<int>>);
// A listener cannot make its own event out of the connect surface either.
static_assert(!std::is_default_constructible_v<EventView<int>>);
static_assert(!std::is_copy_constructible_v<Event<Announcer, int>>);

TEST(Event, MemberHandlersAddedTwiceRunTwiceAndRemoveOneAtATime) {
    test::TestWorld w;
    Listener* l = GameObject::Create("l")->AddComponent<Listener>();
    Announcer a;
    a.SendValue(0);  // empty: nothing happens
    a.Value.Add(l, &Listener::OnValue);
    a.Value.Add(l, &Listener::OnValue);
    a.Value.Add(l, &Listener::OnOther);
    a.SendValue(1);
    a.Value.Remove(l, &Listener::OnValue);
    a.SendValue(2);
    a.Value.Remove(l, &Listener::OnValue);
    a.Value.Remove(l, &Listener::OnValue);  // nothing left to remove: harmless
    a.SendValue(3);
    EXPECT_EQ(l->got, (std::vector<int>{1, 1, -1, 2, -2, -3}));
    EXPECT_EQ(a.Value.Count(), 1u);
    a.ForgetListeners();
    EXPECT_TRUE(a.Value.Empty());
}

TEST(Event, DeadOwnersAreSkippedAndDropped) {
    test::TestWorld w;
    Listener* a = GameObject::Create("a")->AddComponent<Listener>();
    Listener* b = GameObject::Create("b")->AddComponent<Listener>();
    Announcer e;
    int lambdaCalls = 0;
    e.Value.Add(a, &Listener::OnValue);
    e.Value.Add(b, [&](int) { ++lambdaCalls; });  // bound to b too
    e.Value.Add(b, &Listener::OnValue);
    Ref<Listener> ra(a);
    Destroy(b->gameObject());
    w.Frame(0);
    e.SendValue(5);
    EXPECT_EQ(ra->got, (std::vector<int>{5}));
    EXPECT_EQ(lambdaCalls, 0);
    EXPECT_EQ(e.Value.Count(), 1u);
}

// A listener that holds its subscription as a member hears the event until it is destroyed; a
// subscription reset, moved over or outliving its event is harmless.
class Subscriber : public Component {
public:
    int heard = 0;
    Subscription value;
    void Listen(EventView<int>& e) {
        value = e.Subscribe([this](int) { ++heard; });
    }
};

TEST(Event, ASubscriptionEndsWithTheObjectHoldingIt) {
    test::TestWorld w;
    Announcer a;
    auto* s = GameObject::Create("s")->AddComponent<Subscriber>();
    s->Listen(a.Value);
    a.SendValue(1);
    EXPECT_EQ(s->heard, 1);
    EXPECT_TRUE(s->value.Active());
    Destroy(s->gameObject());
    w.Frame(0);
    EXPECT_TRUE(a.Value.Empty());
    a.SendValue(2);  // the handler would write into freed memory: ASan would say so

    int calls = 0;
    Subscription first = a.Value.Subscribe([&](int) { ++calls; });
    Subscription second = a.Value.Subscribe([&](int) { calls += 10; });
    {
        Subscription inner = a.Value.Subscribe([&](int) { calls += 100; });
        a.SendValue(3);
    }
    EXPECT_EQ(calls, 111);
    first = std::move(second);  // the first handler ends, the second lives on in `first`
    a.SendValue(4);
    EXPECT_EQ(calls, 121);
    EXPECT_FALSE(second.Active());
    second.Reset();  // nothing to end: harmless
    first.Reset();
    a.SendValue(5);
    EXPECT_EQ(calls, 121);
    EXPECT_TRUE(a.Value.Empty());

    Subscription outlives;
    {
        Announcer gone;
        outlives = gone.Value.Subscribe([&](int) { ++calls; });
        EXPECT_TRUE(outlives.Active());
    }
    EXPECT_FALSE(outlives.Active());
    outlives.Reset();  // its event is gone: nothing to do
}

TEST(Event, RemoveAndAddDuringRaise) {
    Announcer a;
    Event<Announcer>& e = a.Ping;
    std::vector<std::string> calls;
    HandlerId second = 0, third = 0;
    Subscription during;
    e.Add([&] {
        calls.push_back("first");
        e.Remove(second);  // removed before its turn: not called
        e.Add([&] { calls.push_back("added"); });  // waits for the next raise
        if (!during.Active()) during = e.Subscribe([&] { calls.push_back("subscribed"); });
    });
    second = e.Add([&] { calls.push_back("second"); });
    third = e.Add([&] {
        calls.push_back("third");
        e.Remove(third);  // removing itself while running is safe
    });
    a.SendPing();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    a.SendPing();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added", "subscribed"}));
}

// A handler that throws is logged; the handlers after it still run, in this raise and the next,
// and the list still drops what is removed.
TEST(Event, AHandlerThatThrowsBreaksNeitherTheRaiseNorTheList) {
    LogCapture log;
    Announcer a;
    std::vector<std::string> calls;
    a.Value.Add([&](int) { calls.push_back("first"); });
    const HandlerId thrower = a.Value.Add([&](int v) {
        calls.push_back("thrower");
        if (v == 1) throw std::runtime_error("bad value");
        if (v == 2) throw 7;
    });
    a.Value.Add([&](int) { calls.push_back("last"); });
    a.SendValue(1);
    a.SendValue(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "thrower", "last", "first", "thrower", "last"}));
    EXPECT_TRUE(log.Contains("An event handler failed: bad value"));
    EXPECT_TRUE(log.Contains("An event handler failed: an exception that is not a std::exception"));
    a.Value.Remove(thrower);
    EXPECT_EQ(a.Value.Count(), 2u);
    calls.clear();
    a.SendValue(1);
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
