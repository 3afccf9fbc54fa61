/*
 * Drives the menu layer manager and single panels through probe classes that record the calls and
 * events they get. For the manager, probes are put under an inactive root object, and waking that
 * root starts the manager, so the layers it should find must be added first. The tests then show,
 * hide, push and pop layers and compare states, recorded calls and the stack, which is listed
 * bottom first. A probe with its instant flag off stays in its transition until Finish is called,
 * so a test can look at the moment in between. Panels are made without a manager, and their
 * transitions and completion callbacks are checked directly.
 */
#include "game/ui/layers_manager.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_service.h"
#include "tests/game/core/test_world.h"
#include "tests/game/ui/probe_layers.h"

namespace tf {
namespace {

using namespace test;
using S = ShowHideState;

// The input session is reached through static calls and outlives the fixture, so it is reset on
// both sides of a test. Otherwise a key still held at the end of one test could reach the next.
class LayersTest : public WorldTest {
protected:
    LayersTest() {
        InputSession::Reset();
        rt.AddService(std::make_unique<InputService>());
        root = GameObject::Create("Canvas");
        root->SetActive(false);  // the manager wakes once its layers are in place
    }
    ~LayersTest() override { InputSession::Reset(); }

    // Creates the object under the still inactive root and sets its own active flag before the
    // component is attached. The order of the Add calls is the order of the children, which
    // decides the start layer and the order of the start stack.
    template <class T>
    T* Add(const std::string& name, bool active = true) {
        GameObject* go = GameObject::Create(name, root->transform());
        go->SetActive(active);
        return go->AddComponent<T>();
    }
    // The flag is set between adding the manager and activating the root, because activation is
    // what starts the manager. Set after that, it would come too late for the start-up pass.
    LayersManager* Wake(bool deactivateOnStart = true) {
        manager = root->AddComponent<LayersManager>();
        manager->DeactivateLayersOnStart = deactivateOnStart;
        root->SetActive(true);
        return manager;
    }
    // Lists class names, not object names, from bottom to top. It reads through the manager, so it
    // can be used only after Wake.
    std::vector<std::string> StackNames() const {
        std::vector<std::string> out;
        for (BaseLayer* l : manager->Stack()) out.push_back(l->ClassName());
        return out;
    }

    GameObject* root = nullptr;
    // Stays null until Wake. The cover table test never wakes the root, since the rule it checks
    // is a static function.
    LayersManager* manager = nullptr;
};

// Which layers of a stack (bottom first) the ones above them cover.
TEST_F(LayersTest, CoverRuleTable) {
    enum Kind { Menu, Planets, Levels, Ingame, Hud, Message, TopOnly, Curtain };
    struct Case {
        const char* what;
        std::vector<Kind> stack;
        // Entry i belongs to stack[i], so both lists run bottom first and have the same length.
        std::vector<bool> covered;
    };
    // A layer is judged against all layers above it, not just its neighbour. In Menu, Message,
    // Levels the message leaves the menu alone, but Levels further up still covers it, which gives
    // true, false, false.
    const Case cases[] = {
        {"levels over planets over menu", {Menu, Planets, Levels}, {true, true, false}},
        {"the message layer hides nothing", {Planets, Message}, {false, false}},
        {"an end screen leaves the in-game layers", {Ingame, Hud, Levels}, {false, false, false}},
        {"a hide-all layer hides never-hiding ones", {Ingame, Curtain}, {true, false}},
        {"transparent hides only-on-top layers", {TopOnly, Message}, {true, false}},
        {"hiding accumulates past a transparent layer", {Menu, Message, Levels}, {true, false, false}},
        {"only-on-top under an in-game layer", {TopOnly, Ingame}, {true, false}},
        {"a single layer", {Menu}, {false}},
    };
    // The order must match the Kind enum, because the loop below uses a kind as the index: Levels
    // is 2 and pool[2] is the LevelsProbe. A new kind needs its probe at the same position.
    std::vector<BaseLayer*> pool = {Add<MenuProbe>("Menu"),       Add<PlanetsProbe>("Planets"),
                                    Add<LevelsProbe>("Levels"),   Add<IngameProbe>("Ingame"),
                                    Add<HudProbe>("Hud"),         Add<MessageProbe>("Message"),
                                    Add<TopOnlyProbe>("TopOnly"), Add<CurtainProbe>("Curtain")};
    for (const Case& c : cases) {
        std::vector<BaseLayer*> stack;
        for (Kind k : c.stack) stack.push_back(pool[k]);
        EXPECT_EQ(LayersManager::Covered(stack), c.covered) << c.what;
    }
}

// Both layers are added active, and start-up with the default flag leaves just the first one
// active and on the stack.
TEST_F(LayersTest, StartUpActivatesTheFirstLayerAlone) {
    auto* menu = Add<MenuProbe>("Menu");
    auto* planets = Add<PlanetsProbe>("Planets");
    // A child without a layer component must not upset the start-up or appear on the stack.
    GameObject::Create("Decoration", root->transform());
    Wake();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_FALSE(planets->gameObject()->activeSelf());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MenuProbe"}));
    // A layer switched off at start is still registered: it can be looked up and knows its
    // manager. A class with no layer under the root gives null.
    EXPECT_EQ(manager->GetLayer<PlanetsProbe>(), planets);
    EXPECT_EQ(planets->LayerManager, manager);
    EXPECT_EQ(manager->GetLayer<LevelsProbe>(), nullptr);
}

// With deactivation off, the stack is built from the layers whose objects are active, in child
// order, so Planets is left out between the other two.
TEST_F(LayersTest, StartUpKeepsActiveLayersWhenAsked) {
    Add<MenuProbe>("Menu", true);
    Add<PlanetsProbe>("Planets", false);
    Add<IngameProbe>("Ingame", true);
    Wake(false);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MenuProbe", "IngameProbe"}));
}

TEST_F(LayersTest, ShowHidesCoveredLayersFirstThenShows) {
    auto* menu = Add<MenuProbe>("Menu");
    auto* planets = Add<PlanetsProbe>("Planets");
    auto* levels = Add<LevelsProbe>("Levels");
    Wake();
    Frames(1);
    // This hides the menu at once, so the Show further down meets a menu that is already hidden.
    manager->SetShow<PlanetsProbe>();
    menu->calls.clear();
    // From here a transition of this probe lasts until Finish, which keeps the hide open long
    // enough to check that Levels waits for it.
    planets->instant = false;
    manager->Show<LevelsProbe>();
    EXPECT_EQ(planets->State(), S::Hide);
    EXPECT_EQ(levels->State(), S::Hidden) << "not shown before the covered layer has hidden";
    EXPECT_TRUE(menu->calls.empty()) << "an already hidden layer ignores the hide";
    // Ending the hide deactivates Planets and shows Levels within this same call; no frame has to
    // pass.
    planets->Finish();
    EXPECT_EQ(planets->State(), S::Hidden);
    EXPECT_FALSE(planets->gameObject()->activeSelf());
    EXPECT_EQ(levels->State(), S::Shown);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MenuProbe", "PlanetsProbe", "LevelsProbe"}));
    // The shown layer is the last child of the root: with three layers that is index 2.
    EXPECT_EQ(levels->transform()->GetSiblingIndex(), root->transform()->childCount() - 1);
}

TEST_F(LayersTest, MessageAndEndScreensLeaveLayersBelowVisible) {
    auto* ingame = Add<IngameProbe>("Ingame");
    auto* hud = Add<HudProbe>("Hud");
    // The LevelsProbe plays the end screen here. Layers are found by class, so the object's name
    // has no influence on the lookup.
    auto* result = Add<LevelsProbe>("Result");
    auto* message = Add<MessageProbe>("Message");
    Wake();
    manager->SetShow<IngameProbe>();
    manager->SetShow<HudProbe>();
    EXPECT_EQ(ingame->State(), S::Shown) << "an in-game layer never hides under another";
    manager->Show<LevelsProbe>();
    EXPECT_EQ(result->State(), S::Shown);
    EXPECT_EQ(ingame->State(), S::Shown);
    EXPECT_EQ(hud->State(), S::Shown);
    manager->Show<MessageProbe>();
    EXPECT_EQ(message->State(), S::Shown);
    EXPECT_EQ(result->State(), S::Shown) << "the message layer covers without hiding";
}

TEST_F(LayersTest, SetShowOverShownTopResetsWithoutEvents) {
    auto* menu = Add<MenuProbe>("Menu");
    auto* planets = Add<PlanetsProbe>("Planets");
    Wake();
    manager->SetShow<PlanetsProbe>();
    EXPECT_EQ(menu->State(), S::Hidden);
    // Clears what the first SetShow recorded, so the lists below hold the second call alone.
    menu->calls.clear();
    menu->events.clear();
    planets->calls.clear();
    planets->events.clear();
    // Repeating SetShow on the top layer stops and sets both layers again, but no state changes,
    // so no event is sent. The stack must not gain a second entry either.
    manager->SetShow<PlanetsProbe>();
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"OnStop", "OnSetHidden"}));
    EXPECT_TRUE(menu->events.empty());
    EXPECT_EQ(planets->calls, (std::vector<std::string>{"OnStop", "OnSetShown"}));
    EXPECT_TRUE(planets->events.empty());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MenuProbe", "PlanetsProbe"}));
}

// Hide removes the layer from the stack but leaves the one below as it was. The top layer is then
// a hidden menu, and a caller who wants it visible has to show it.
TEST_F(LayersTest, HideTakesTheLayerOffWithoutShowingBelow) {
    auto* menu = Add<MenuProbe>("Menu");
    auto* planets = Add<PlanetsProbe>("Planets");
    Wake();
    manager->SetShow<PlanetsProbe>();
    manager->Hide<PlanetsProbe>();
    EXPECT_EQ(planets->State(), S::Hidden);
    EXPECT_EQ(menu->State(), S::Hidden);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MenuProbe"}));
    EXPECT_EQ(manager->TopLayer(), menu);
}

// Push and Pop turn objects on and off and change the stack without running any transition. The
// menu's object can therefore be active while its state still reads Hidden.
TEST_F(LayersTest, PushAndPopSwitchActivityOnly) {
    auto* menu = Add<MenuProbe>("Menu");
    auto* planets = Add<PlanetsProbe>("Planets");
    auto* ingame = Add<IngameProbe>("Ingame");
    Wake();
    EXPECT_EQ(manager->Push<PlanetsProbe>(), planets);
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    EXPECT_TRUE(planets->gameObject()->activeSelf());
    EXPECT_EQ(menu->State(), S::Hidden) << "states are untouched";
    manager->Pop<PlanetsProbe>();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_FALSE(planets->gameObject()->activeSelf());
    // Popping a registered layer that is not on the stack changes nothing.
    manager->Pop(ingame);  // not on the stack
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MenuProbe"}));
}

TEST_F(LayersTest, AddLayerRegistersOncePerClass) {
    Add<MenuProbe>("Menu");
    Wake();
    // Both objects start without a parent, so the parent checks below show which of them AddLayer
    // accepted.
    auto* extra = GameObject::Create("Extra")->AddComponent<LevelsProbe>();
    auto* twin = GameObject::Create("Twin")->AddComponent<LevelsProbe>();
    manager->AddLayer(extra);
    // The class is already taken by the first object, so the second is neither registered nor
    // moved under the root, and the first stays on top.
    manager->AddLayer(twin);
    EXPECT_EQ(manager->GetLayer<LevelsProbe>(), extra);
    EXPECT_EQ(extra->transform()->parent(), root->transform());
    EXPECT_EQ(twin->transform()->parent(), nullptr);
    EXPECT_EQ(manager->TopLayer(), extra);
}

TEST_F(LayersTest, UnregisteredLayerIsLoggedAndSkipped) {
    Add<MenuProbe>("Menu");
    Wake();
    // Capturing starts after Wake, so the count covers just the three calls below, with one
    // warning each.
    LogCapture log;
    manager->Show<LevelsProbe>();
    manager->SetShow<LevelsProbe>();
    manager->Hide<LevelsProbe>();
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains("Layer is not registered: LevelsProbe"));
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"MenuProbe"}));
}

TEST_F(LayersTest, BackKeyHeldRepeatsWhileTopLayerIsShown) {
    Add<MenuProbe>("Menu");
    auto* planets = Add<PlanetsProbe>("Planets");
    Wake();
    Frames(1);
    planets->instant = false;
    manager->Show<PlanetsProbe>();  // the menu hides at once; planets is still showing
    ASSERT_EQ(planets->State(), S::Show);
    // The key goes down while Planets is still in its Show state and is never pressed again. The
    // later requests therefore come from the key being held, not from the moment of the press.
    Input::State().KeyDown(InputKey::Escape);
    Frames(2);
    EXPECT_EQ(planets->closeRequests, 0) << "nothing while the top layer is still showing";
    planets->Finish();
    Frames(3);
    EXPECT_EQ(planets->closeRequests, 3) << "repeated on every frame the key is held";
    Input::State().KeyUp(InputKey::Escape);
    Frames(2);
    EXPECT_EQ(planets->closeRequests, 3);
}

// ---- panels ----

class PanelTest : public WorldTest {
protected:
    // InitState sets the state without recording a call or an event, so the lists start empty. The
    // panel's start step waits for the first frame, which some tests never run.
    ProbePanel* Make(PanelState state) {
        auto* p = GameObject::Create("Panel")->AddComponent<ProbePanel>();
        p->InitState(state);
        return p;
    }
};

TEST_F(PanelTest, OpenAndCloseFromEveryState) {
    using P = PanelState;
    struct Case {
        bool open;
        P from;
        std::vector<std::string> calls;
        std::vector<P> events;
        // True when the panel is already in the wanted end state: the callback then runs inside
        // Open or Close itself.
        bool calledAtOnce;
    };
    // An event marks a change of state, not a restart. Opening from Open stops and starts the
    // transition again without an event, while opening from Close sends Open because the state
    // changes.
    const Case cases[] = {
        {true, P::Opened, {}, {}, true},
        {true, P::Open, {"OnStop", "OnOpen"}, {}, false},
        {true, P::Closed, {"OnStop", "OnOpen"}, {P::Open}, false},
        {true, P::Close, {"OnStop", "OnOpen"}, {P::Open}, false},
        {false, P::Opened, {"OnStop", "OnClose"}, {P::Close}, false},
        {false, P::Open, {"OnStop", "OnClose"}, {P::Close}, false},
        {false, P::Closed, {}, {}, true},
        {false, P::Close, {"OnStop", "OnClose"}, {}, false},
    };
    for (const Case& c : cases) {
        ProbePanel* p = Make(c.from);
        int called = 0;
        if (c.open) {
            p->Open([&] { ++called; });
        } else {
            p->Close([&] { ++called; });
        }
        EXPECT_EQ(p->calls, c.calls) << (c.open ? "open from " : "close from ") << static_cast<int>(c.from);
        EXPECT_EQ(p->events, c.events) << static_cast<int>(c.from);
        EXPECT_EQ(called, c.calledAtOnce ? 1 : 0) << static_cast<int>(c.from);
        // Completes the transitions that were started. For a panel already settled it must not run
        // the callback a second time, so the count is 1 in all rows.
        p->Finish();
        EXPECT_EQ(called, 1);
        EXPECT_EQ(p->State(), c.open ? P::Opened : P::Closed);
    }
}

TEST_F(PanelTest, SecondOpenRestartsAndOnlyTheLastCallbackRuns) {
    ProbePanel* p = Make(PanelState::Closed);
    int first = 0, second = 0;
    p->Open([&] { ++first; });
    // Keeps a copy of the first run's completion before the second Open replaces it, so it can be
    // called late.
    Callback stale = p->pending;
    p->Open([&] { ++second; });
    EXPECT_EQ(p->calls, (std::vector<std::string>{"OnStop", "OnOpen", "OnStop", "OnOpen"}));
    stale();  // a kind that forgot to halt its first run
    EXPECT_EQ(p->State(), PanelState::Open);
    p->Finish();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The second Open found the state already Open, so there is one Open event, followed by Opened
    // from the run that finished.
    EXPECT_EQ(p->events, (std::vector<PanelState>{PanelState::Open, PanelState::Opened}));
}

// On the first frame a panel carries out the state it was given: Open starts the opening, Closed
// is set directly.
TEST_F(PanelTest, StartAppliesTheStartStateWithoutChangingIt) {
    ProbePanel* opening = Make(PanelState::Open);
    ProbePanel* closed = Make(PanelState::Closed);
    Frames(1);
    EXPECT_EQ(opening->calls, (std::vector<std::string>{"OnOpen"}));
    EXPECT_EQ(opening->State(), PanelState::Open);
    opening->Finish();  // no completion was given
    EXPECT_EQ(opening->State(), PanelState::Open);
    EXPECT_EQ(closed->calls, (std::vector<std::string>{"OnSetClosed"}));
}

// The start step would add another OnOpen here, as the test above shows for a panel that begins in
// Open. A transition already started by a caller must be left running with its callback.
TEST_F(PanelTest, OpenedBeforeItsFirstFrameKeepsItsTransitionAndCallback) {
    ProbePanel* p = Make(PanelState::Closed);
    int done = 0;
    p->Open([&] { ++done; });
    Frames(1);
    EXPECT_EQ(p->calls, (std::vector<std::string>{"OnStop", "OnOpen"})) << "not restarted by the start step";
    p->Finish();
    EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace tf
