#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.h"
#include "engine/core/gameobject.h"
#include "support/test_world.h"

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
