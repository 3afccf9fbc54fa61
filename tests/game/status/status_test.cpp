/*
 * Checks how a status sums its sources, how a manager runs and ends statuses, and how an area
 * feeds them. Probe classes replace real effects with counters, so the tests can tell which hook
 * ran and how often. The later tests build on fixtures that wire up an observer, a craft and an
 * area, and they call the trigger handlers directly, which leaves the order of contacts to the
 * test. Removal happens in two steps: a stopped status is only marked as over, and the next frame
 * takes it out of the manager.
 */
#include "game/status/status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/status/frozen_status.h"
#include "tests/support/test_world.h"

namespace tf::test {
namespace {

// A status that only counts what is done to it.
struct Calls {
    int start = 0, stop = 0, destroy = 0, increment = 0, decrement = 0;
};

// Counts go to a Calls object outside the status, so they can still be read after the status is
// destroyed. That object must outlive the status.
class ProbeStatus : public BaseStatus {
public:
    ProbeStatus(float def, Calls* calls) : BaseStatus(def), _calls(calls) {}
    StatusStrategy Chosen() const { return StrategyType; }

protected:
    void OnStart() override { ++_calls->start; }
    void OnStop() override { ++_calls->stop; }
    void OnDestroy() override { ++_calls->destroy; }
    void IncrementStrategy(float) override { ++_calls->increment; }
    void DecrementStrategy(float) override { ++_calls->decrement; }

private:
    Calls* _calls;
};

// Makes probe statuses on demand. All statuses made from one asset share its calls, so the counts
// add up across them: a second status brings start to 2.
class ProbeData : public StatusData {
public:
    bool canCreate = true;
    Calls calls;
    // The newest status made, not owned here. It must not be used once a frame has removed that
    // status from its manager.
    ProbeStatus* last = nullptr;
    bool CreateStatus(GameObject* mainObject, std::unique_ptr<BaseStatus>& status) override {
        // Refusing leaves status untouched; the manager then has nothing to add or announce.
        if (!canCreate || !mainObject) return false;
        auto s = std::make_unique<ProbeStatus>(DefaultValue, &calls);
        // Taken before the move, after which s is empty.
        last = s.get();
        status = std::move(s);
        return true;
    }
};

// Sources are identities only: plain objects stand in for areas.
struct Sources {
    // The members create objects as soon as the struct is built, so the tests declare it after
    // their TestWorld.
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
};

TEST(StatusTotal, StrongestOfEachSignCountsAndPicksTheStrategy) {
    TestWorld world;
    Sources s;
    // The total is the largest positive value plus the most negative one: 3, 5 and -2 give 5 - 2 =
    // 3. Only a total above zero increments; zero counts as wearing off. The default of -1.5
    // applies only while there is no source and is not added to the others.
    struct Case {
        const char* what;
        std::vector<std::pair<GameObject*, float>> values;
        float total;
        StatusStrategy strategy;
    } cases[] = {
        {"no source: the default", {}, -1.5f, StatusStrategy::Decrement},
        {"overlapping 3 and 5 give 5, not 8", {{s.a, 3}, {s.b, 5}}, 5, StatusStrategy::Increment},
        {"one of each sign", {{s.a, 3}, {s.b, 5}, {s.c, -2}}, 3, StatusStrategy::Increment},
        {"two negatives: the most negative", {{s.a, -1}, {s.b, -4}}, -4, StatusStrategy::Decrement},
        {"cancelling out: zero wears off", {{s.a, 2}, {s.b, -2}}, 0, StatusStrategy::Decrement},
        {"a source adding twice keeps its first", {{s.a, 3}, {s.a, 9}}, 3, StatusStrategy::Increment},
    };
    for (const Case& c : cases) {
        Calls calls;
        ProbeStatus st(-1.5f, &calls);
        for (auto& [src, v] : c.values) st.AddValue(src, v);
        EXPECT_FLOAT_EQ(st.TotalValue(), c.total) << c.what;
        EXPECT_EQ(st.Chosen(), c.strategy) << c.what;
        // One step must run exactly one strategy, which is why both counters are checked,
        // including the one expected to stay at 0.
        st.Execute(0.02f);
        EXPECT_EQ(calls.increment, c.strategy == StatusStrategy::Increment ? 1 : 0) << c.what;
        EXPECT_EQ(calls.decrement, c.strategy == StatusStrategy::Decrement ? 1 : 0) << c.what;
    }
}

TEST(StatusTotal, RemovingAndReplacingRecalculatesAndAnnounces) {
    TestWorld world;
    Sources s;
    Calls calls;
    ProbeStatus st(-1, &calls);
    int changed = 0;
    st.ParameterChanged.Add([&changed] { ++changed; });
    st.AddValue(s.a, 3);
    st.AddValue(s.b, 5);
    st.RemoveValue(s.b);
    EXPECT_FLOAT_EQ(st.TotalValue(), 3) << "leaving the stronger area drops to the weaker";
    st.AddOrReplaceValue(s.a, 7);
    EXPECT_FLOAT_EQ(st.TotalValue(), 7) << "replace overwrites";
    st.RemoveValue(s.a);
    EXPECT_FLOAT_EQ(st.TotalValue(), -1) << "the last source gone: the default";
    st.RemoveValue(s.c);  // never there
    EXPECT_FLOAT_EQ(st.TotalValue(), -1);
    // Two adds, one replace and three removals make six. The removal of s.c counts as well,
    // although it was never a source and the total stays at -1.
    EXPECT_EQ(changed, 6) << "every call recalculates and raises";
    // The total is still -1, which would decrement, so an increment can only come from the
    // strategy set here.
    st.SetStrategy(StatusStrategy::Increment);
    st.Execute(0.02f);
    EXPECT_EQ(calls.increment, 1) << "a strategy set directly runs";
}

// Wires one manager to an observer and records what each of them announces. The craft has no
// source, so its status runs on the default of -1 and decrements.
struct ManagerFixture {
    // Before the world: its teardown still tells the observer.
    std::vector<StatusData*> added, removed;
    std::vector<StatusManager*> observed;
    TestWorld world;
    // Members are built in the order they are declared, and these create assets and objects, so
    // they have to come after the world.
    ProbeData* data = AssetDatabase::Create<ProbeData>("Probe");
    StatusManagerObserver* observer = AssetDatabase::Create<StatusManagerObserver>("Observer");
    GameObject* craft = GameObject::Create("Craft");
    StatusManager* manager = nullptr;

    ManagerFixture() {
        data->DefaultValue = -1;
        observer->StatusManagerChanged.Add([this](StatusManager* m) { observed.push_back(m); });
        // Kept inactive until the observer is assigned. Otherwise the manager would be enabled
        // without one and its first announcement would be missed.
        craft->SetActive(false);
        manager = craft->AddComponent<StatusManager>();
        manager->StatusManagerObserver = observer;
        craft->SetActive(true);
        manager->StatusAdded.Add([this](StatusData* d) { added.push_back(d); });
        manager->StatusRemoved.Add([this](StatusData* d) { removed.push_back(d); });
    }
};

TEST(StatusManagerLife, OneStatusPerAssetRunUntilOverThenRemoved) {
    ManagerFixture f;
    ASSERT_EQ(f.observed.size(), 1u);
    EXPECT_EQ(f.observed[0], f.manager) << "an enabled manager publishes itself";
    // With false this is a plain lookup; only true, or AddStatus, may create the status.
    EXPECT_EQ(f.manager->GetStatus(f.data, false), nullptr) << "no create: none";
    BaseStatus* s = f.manager->AddStatus(f.data);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(f.manager->AddStatus(f.data), s);
    EXPECT_EQ(f.manager->GetStatus(f.data, true), s);
    EXPECT_EQ(f.added.size(), 1u) << "one status, one announcement";
    EXPECT_EQ(f.data->calls.start, 1);
    f.world.Frames(3);
    EXPECT_EQ(f.data->calls.decrement, 3) << "run every frame by its strategy";
    s->Stop();
    // The frame after Stop removes the status without running it, so decrement stays at 3. The
    // pointer s is not used after this.
    f.world.Frame();
    EXPECT_EQ(f.data->calls.decrement, 3) << "an over status is not run";
    EXPECT_EQ(f.manager->Count(), 0u);
    EXPECT_EQ(f.data->calls.destroy, 1);
    ASSERT_EQ(f.removed.size(), 1u);
    EXPECT_EQ(f.removed[0], f.data);
    // Never restarted: coming back makes a new one.
    EXPECT_NE(f.manager->AddStatus(f.data), nullptr);
    EXPECT_EQ(f.data->calls.start, 2);
}

TEST(StatusManagerLife, AStatusThatCannotBeMadeIsNone) {
    ManagerFixture f;
    f.data->canCreate = false;
    // Neither a refusing asset nor a null one may leave an entry or an announcement behind.
    EXPECT_EQ(f.manager->AddStatus(f.data), nullptr);
    EXPECT_EQ(f.manager->AddStatus(nullptr), nullptr);
    EXPECT_TRUE(f.added.empty());
    EXPECT_EQ(f.manager->Count(), 0u);
}

// Disabling normally ends every status and clears the observer. After a pause it must do neither,
// so that the statuses are still there afterwards. Each pass uses a new fixture, as the first one
// ends with its manager disabled.
TEST(StatusManagerLife, DisablingEndsEverythingQuietlyUnlessPausedFirst) {
    for (bool pausedFirst : {false, true}) {
        ManagerFixture f;
        f.manager->AddStatus(f.data);
        if (pausedFirst) f.manager->OnApplicationPause(true);
        f.manager->SetEnabled(false);
        if (pausedFirst) {
            EXPECT_EQ(f.manager->Count(), 1u) << "pausing, then disabling keeps the statuses";
            EXPECT_EQ(f.data->calls.stop, 0);
            EXPECT_EQ(f.observed.size(), 1u);
        } else {
            EXPECT_EQ(f.manager->Count(), 0u);
            EXPECT_EQ(f.data->calls.stop, 1);
            EXPECT_EQ(f.data->calls.destroy, 1);
            // Differs from a status that runs out, which does raise StatusRemoved.
            EXPECT_TRUE(f.removed.empty()) << "no removal announced on disable";
            ASSERT_EQ(f.observed.size(), 2u);
            EXPECT_EQ(f.observed[1], nullptr) << "the observer is told there is none";
        }
    }
}

TEST(StatusManagerLife, EveryObserverWriteIsAnnounced) {
    TestWorld world;
    auto* observer = AssetDatabase::Create<StatusManagerObserver>("Observer");
    int raised = 0;
    observer->StatusManagerChanged.Add([&raised](StatusManager*) { ++raised; });
    // Null is written twice on purpose: the second write changes nothing and must still raise the
    // event.
    observer->SetObservedStatusManager(nullptr);
    observer->SetObservedStatusManager(nullptr);
    EXPECT_EQ(raised, 2);
}

// ---- areas ----

struct AreaFixture : ManagerFixture {
    GameObject* areaObject = GameObject::Create("Frost");
    FrozenStatusArea* area = nullptr;
    BoxCollider2D* craftColliderA = nullptr;
    CircleCollider2D* craftColliderB = nullptr;
    GameObject* other = GameObject::Create("Rock");
    CircleCollider2D* otherCollider = nullptr;

    AreaFixture() {
        // Inactive while it is set up, so that the area is not enabled before its data and value
        // are in place.
        areaObject->SetActive(false);
        areaObject->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
        area = areaObject->AddComponent<FrozenStatusArea>();
        area->StatusData = data;
        area->ParameterValue = 4;
        areaObject->SetActive(true);
        craft->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        // Two colliders on one craft make it enter and leave the same area twice, which is the
        // case the contact tests are about.
        craftColliderA = craft->AddComponent<BoxCollider2D>();
        craftColliderB = craft->AddComponent<CircleCollider2D>();
        otherCollider = other->AddComponent<CircleCollider2D>();
    }
};

TEST(StatusAreaContact, AnObjectIsCountedOnceAndItsFirstColliderOutEndsIt) {
    AreaFixture f;
    f.area->OnTriggerEnter2D(*f.otherCollider);
    EXPECT_EQ(f.area->BuffableCount(), 0u) << "no manager on that object";
    f.area->OnTriggerEnter2D(*f.craftColliderA);
    f.area->OnTriggerEnter2D(*f.craftColliderB);
    EXPECT_EQ(f.area->BuffableCount(), 1u);
    ASSERT_NE(f.data->last, nullptr);
    // Entering with the second collider adds nothing: the total stays at 4 with a single source.
    EXPECT_FLOAT_EQ(f.data->last->TotalValue(), 4);
    EXPECT_EQ(f.data->last->SourceCount(), 1u);
    // Collider A is still inside, yet the first one to leave takes the craft off the list and
    // withdraws the value.
    f.area->OnTriggerExit2D(*f.craftColliderB);
    EXPECT_EQ(f.area->BuffableCount(), 0u);
    EXPECT_FLOAT_EQ(f.data->last->TotalValue(), -1) << "back to the default outside";
    f.area->OnTriggerExit2D(*f.craftColliderA);  // already out: nothing
    EXPECT_EQ(f.data->last->SourceCount(), 0u);
}

TEST(StatusAreaContact, ExitAfterRemovalAndListingWithoutCreating) {
    AreaFixture f;
    // With this off the area still lists the craft but does not create a status for it.
    f.area->AddStatusOnEnter = false;
    f.area->OnTriggerEnter2D(*f.craftColliderA);
    EXPECT_EQ(f.area->BuffableCount(), 1u) << "listed without a status";
    EXPECT_EQ(f.manager->Count(), 0u);
    f.area->OnTriggerExit2D(*f.craftColliderA);
    f.area->AddStatusOnEnter = true;
    f.area->OnTriggerEnter2D(*f.craftColliderA);
    ASSERT_EQ(f.manager->Count(), 1u);
    f.data->last->Stop();
    // This frame removes the stopped status while the craft is still listed, so the exit below
    // finds no status to take its value from. It must not create one just for that, and
    // f.data->last is no longer used.
    f.world.Frame();
    ASSERT_EQ(f.manager->Count(), 0u);
    f.area->OnTriggerExit2D(*f.craftColliderA);
    EXPECT_EQ(f.manager->Count(), 0u) << "leaving after the status went makes none";
    EXPECT_EQ(f.area->BuffableCount(), 0u);
}

TEST(StatusAreaContact, ASwitchedOffAreaStopsFeeding) {
    AreaFixture f;
    f.area->OnTriggerEnter2D(*f.craftColliderA);
    ASSERT_NE(f.data->last, nullptr);
    // Withdraws the value and empties the list without any exit event. The status itself is still
    // held by the manager, as no frame has run, so last can be read.
    f.area->SetEnabled(false);
    EXPECT_EQ(f.data->last->SourceCount(), 0u);
    EXPECT_EQ(f.area->BuffableCount(), 0u);
}

TEST(StatusAreaContact, BadSourcesStayHarmless) {
    TestWorld world;
    GameObject* go = GameObject::Create("Frost");
    go->SetActive(false);
    go->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    // StatusData is left unset. The craft does have a manager, so the missing data alone must keep
    // it off the list.
    auto* noData = go->AddComponent<FrozenStatusArea>();
    go->SetActive(true);
    GameObject* craft = GameObject::Create("Craft");
    auto* manager = craft->AddComponent<StatusManager>();
    auto* c = craft->AddComponent<CircleCollider2D>();
    noData->OnTriggerEnter2D(*c);
    EXPECT_EQ(manager->Count(), 0u) << "an area without status data does nothing";
    EXPECT_EQ(noData->BuffableCount(), 0u);
}

}  // namespace
}  // namespace tf::test
