/*
 * Tests a row of buttons, a message box built on that row, the layer that carries the box, and the
 * manager that shows a box from a stored template. MakeRow builds the row and MakeBox puts a box
 * around it, leaving the row and the box's texts in the fixture so a test can read what the box
 * did to them. Tests start a transition, step time with Frames or Settle, then compare states,
 * active flags and callback counts. The button effects finish at once or wait for Finish, which
 * lets a test hold a transition halfway.
 */
#include "game/ui/message_box.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_service.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/game/core/test_world.h"
#include "tests/game/effects/showhide/probe_effects.h"
#include "game/ui/buttons_panel.h"
#include "game/ui/layers_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/message_layer.h"
#include "game/ui/message_manager.h"
#include "tests/game/ui/probe_layers.h"

namespace tf {
namespace {

using test::ProbeShowHide;
using S = ShowHideState;

// A row of buttons, each with an effect that finishes at once or when the test says so.
struct Row {
    GameObject* root = nullptr;
    DynamicButtonsPanel* panel = nullptr;
    std::vector<Button*> buttons;
    // Entry i belongs to button i, but the list may be shorter than the buttons when MakeRow is
    // given an effect count.
    std::vector<ProbeShowHide*> effects;
};

class MessageBoxTest : public test::WorldTest {
protected:
    MessageBoxTest() {
        // The tables belong to a static manager, so they are cleared here and again in the
        // destructor; otherwise one test's texts and language would carry over into the next.
        LocalizationManager::Clear();
        // Each row holds a key, the English text and the Russian text, and {0} marks where a
        // number is filled in.
        LocalizationManager::AddTable("test", "message.exit.description,Leave?,Выйти?\n"
                                              "message.exit.yes,Yes,Да\nmessage.exit.no,No,Нет\n"
                                              "message.needlightstars.description,Need {0} more,Ещё {0}\n"
                                              "message.needlightstars.confirm,OK,Понятно\n");
        LocalizationManager::ChangeLanguage(GameLanguage::English);
    }
    ~MessageBoxTest() override { LocalizationManager::Clear(); }

    // A negative effects count gives each button an effect; otherwise only the first ones get it,
    // so count 3 with effects 1 builds three buttons and one effect.
    Row MakeRow(int count, bool instant, Transform* parent = nullptr, int effects = -1) {
        Row r;
        r.root = GameObject::Create("Row", parent);
        for (int i = 0; i < count; ++i) {
            GameObject* b = GameObject::Create("Button" + std::to_string(i), r.root->transform());
            r.buttons.push_back(b->AddComponent<Button>());
            if (effects < 0 || i < effects) {
                auto* e = b->AddComponent<ProbeShowHide>();
                e->InitState(S::Hidden);
                e->instant = instant;
                r.effects.push_back(e);
            }
        }
        r.panel = r.root->AddComponent<DynamicButtonsPanel>();
        for (Button* b : r.buttons) r.panel->Buttons.emplace_back(b);
        for (ProbeShowHide* e : r.effects) r.panel->ButtonsEffects.emplace_back(e);
        // The delay equals two frames of 0.05 s, the step the tests use, so the frame counts in
        // the staggered test depend on it.
        r.panel->ShowDelay = 0.1f;
        r.panel->AutoInteractable = true;
        r.panel->InitState(PanelState::Closed);
        return r;
    }

    // A box with two buttons whose effects complete at once.
    MessageBox* MakeBox(Transform* parent = nullptr) {
        GameObject* go = GameObject::Create("Box", parent);
        // The box stays inactive until its buttons, texts and state are set, so it wakes with its
        // fields filled.
        go->SetActive(false);
        // Replaces the fixture's row, so after a second MakeBox the row member refers to the
        // newest box only.
        row = MakeRow(2, true, go->transform());
        auto* box = go->AddComponent<MessageBox>();
        box->ButtonsPanel = row.panel;
        // Texts are appended while the lines below read entries 0 to 2, so a test that builds a
        // second box must clear the list first.
        for (int i = 0; i < 3; ++i) texts.push_back(GameObject::Create("Text", go->transform())->AddComponent<Text>());
        box->MessageText = texts[0];
        box->YesButton = row.buttons[0];
        box->YesButtonText = texts[1];
        box->NoButton = row.buttons[1];
        box->NoButtonText = texts[2];
        box->InitState(PanelState::Closed);
        go->SetActive(true);
        return box;
    }
    // Ten frames of 0.05 s are half a second, long enough for a two-button row with a 0.1 s delay
    // to open or close when its effects are instant.
    void Settle(int frames = 10) { Frames(frames, 0.05f); }

    Row row;
    std::vector<Text*> texts;
};

TEST_F(MessageBoxTest, ActiveButtonsCountIsClamped) {
    struct Case {
        int asked, used;
        std::vector<bool> effectActive;
    };
    // With two buttons, 5 is cut to 2 and -3 is raised to 0; the flags tell which effect objects
    // stay active.
    const Case cases[] = {{5, 2, {true, true}}, {1, 1, {true, false}}, {-3, 0, {false, false}}, {2, 2, {true, true}}};
    for (const Case& c : cases) {
        Row r = MakeRow(2, true);
        // The second effect starts as Shown, so finding it Hidden later proves that lowering the
        // count reset it, and not that it was hidden from the beginning.
        r.effects[1]->InitState(S::Shown);
        r.panel->SetActiveButtonsCount(c.asked);
        EXPECT_EQ(r.panel->ActiveButtonsCount(), c.used) << c.asked;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(r.effects[i]->gameObject()->activeSelf(), c.effectActive[i]) << c.asked;
        }
        if (!c.effectActive[1]) {
            EXPECT_EQ(r.effects[1]->State(), S::Hidden);
        }
    }
}

TEST_F(MessageBoxTest, RowShowsButtonsOneAfterAnotherThenCompletes) {
    Row r = MakeRow(3, false);
    // Locked by hand first, so the unlocked button at the end can only come from the row finishing
    // its opening.
    r.panel->Interactable(false);
    int done = 0;
    r.panel->Open([&] { ++done; });
    EXPECT_EQ(r.effects[0]->State(), S::Hidden) << "even the first button waits for its delayed routine";
    // After 0.1 s the first effect has started and the third has not, which shows the buttons are
    // staggered.
    Frames(2, 0.05f);
    EXPECT_EQ(r.effects[0]->State(), S::Show);
    EXPECT_EQ(r.effects[2]->State(), S::Hidden);
    // Six frames now make 0.3 s, by which time all three effects have started; none has finished,
    // since they wait for Finish.
    Frames(4, 0.05f);
    for (ProbeShowHide* e : r.effects) EXPECT_EQ(e->State(), S::Show);
    // The first and last effects finish before the middle one, so completion must wait for all of
    // them and not just for the last button.
    r.effects[0]->Finish();
    r.effects[2]->Finish();
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(r.buttons[0]->interactable());
    r.effects[1]->Finish();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(r.panel->State(), PanelState::Opened);
    EXPECT_TRUE(r.buttons[0]->interactable());
    // The same counter goes on from 1, so a value of 2 at the end means the close callback ran
    // exactly once and the open callback did not run again.
    r.panel->Close([&] { ++done; });
    EXPECT_FALSE(r.buttons[0]->interactable()) << "locked as soon as the row starts closing";
    Settle();
    for (ProbeShowHide* e : r.effects) e->Finish();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(r.panel->State(), PanelState::Closed);
}

TEST_F(MessageBoxTest, RowWithFewerEffectsThanButtonsIsLoggedAndStillOpens) {
    LogCapture log;
    Row r = MakeRow(3, true, nullptr, 1);
    int done = 0;
    r.panel->Open([&] { ++done; });
    EXPECT_TRUE(log.ContainsSubstring("3 buttons but 1 effects"));
    Settle();
    EXPECT_EQ(done, 1);
}

TEST_F(MessageBoxTest, ButtonActionsRunAtOnceOrAfterClose) {
    for (bool afterClose : {false, true}) {
        SCOPED_TRACE(afterClose ? "after close" : "at once");
        MessageBox* box = MakeBox();
        // Each entry joins the action with the number of the box's state at that moment, so one
        // string shows both what ran and when.
        std::vector<std::string> log;
        box->Init("Leave?", "Yes", [&] { log.push_back("yes:" + std::to_string(static_cast<int>(box->State()))); },
                  "No", [&] { log.push_back("no"); }, afterClose);
        EXPECT_EQ(texts[0]->text, "Leave?");
        EXPECT_EQ(texts[1]->text, "Yes");
        EXPECT_EQ(texts[2]->text, "No");
        box->Open();
        Settle();
        ASSERT_EQ(box->State(), PanelState::Opened);
        row.buttons[0]->OnSubmit();
        row.buttons[0]->OnSubmit();  // a second tap while closing does nothing
        // Close is the state while the box is closing and Closed the state once it is done, so the
        // logged number tells which side of the transition the action ran on.
        if (afterClose) {
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"yes:" + std::to_string(static_cast<int>(PanelState::Close))}));
        }
        Settle();
        EXPECT_EQ(box->State(), PanelState::Closed);
        const std::string closed = std::to_string(static_cast<int>(PanelState::Closed));
        // Exactly one entry is expected in both modes: the second tap adds none, and the no action
        // never runs.
        EXPECT_EQ(log, (std::vector<std::string>{"yes:" + (afterClose ? closed
                                                                       : std::to_string(static_cast<int>(
                                                                             PanelState::Close)))}));
        // MakeBox appends its texts, so without this the second pass would check the first box's
        // labels.
        texts.clear();
    }
}

TEST_F(MessageBoxTest, OneButtonInitAfterTwoHidesTheSecondButton) {
    MessageBox* box = MakeBox();
    box->Init("Leave?", "Yes", {}, "No", {}, false);
    box->Open();
    Settle();
    // The second button must really have been shown, or the later check that it is hidden would
    // prove nothing.
    ASSERT_EQ(row.effects[1]->State(), S::Shown);
    box->Close();
    Settle();
    int confirmed = 0;
    // This shorter Init takes one button and an after-close flag of true, so the confirm action is
    // counted only after the closing has settled.
    box->Init("Notice", "OK", [&] { ++confirmed; }, true);
    EXPECT_EQ(row.panel->ActiveButtonsCount(), 1);
    EXPECT_FALSE(row.effects[1]->gameObject()->activeSelf());
    EXPECT_EQ(row.effects[1]->State(), S::Hidden);
    box->Open();
    Settle();
    EXPECT_EQ(box->State(), PanelState::Opened);
    EXPECT_EQ(row.effects[1]->State(), S::Hidden);
    box->OnYesClicked();
    Settle();
    EXPECT_EQ(confirmed, 1);
}

TEST_F(MessageBoxTest, LightStarsMessageClosesAndTheLayerFollowsItsBox) {
    InputSession::Reset();
    GameObject* canvas = GameObject::Create("Canvas");
    // The canvas sleeps until both layers, the box and the manager are in place, so they all wake
    // together with their fields set.
    canvas->SetActive(false);
    auto* planets = GameObject::Create("Planets", canvas->transform())->AddComponent<test::PlanetsProbe>();
    GameObject* layerGo = GameObject::Create("Message", canvas->transform());
    MessageBox* box = MakeBox(layerGo->transform());
    auto* layer = layerGo->AddComponent<MessageLayer>();
    layer->YesNoMessageBox = box;
    auto* manager = canvas->AddComponent<LayersManager>();
    canvas->SetActive(true);
    Frames(1);
    manager->SetShow<test::PlanetsProbe>();

    int confirmed = 0;
    // The text shows the difference between the two numbers: 25 - 20 = 5, hence "Need 5 more".
    manager->GetLayer<MessageLayer>()->InitLightStarsMessage(20, 25, [&] { ++confirmed; });
    EXPECT_EQ(texts[0]->text, "Need 5 more");
    EXPECT_EQ(texts[1]->text, "OK");
    manager->Show<MessageLayer>();
    Settle();
    EXPECT_EQ(layer->State(), S::Shown);
    EXPECT_EQ(box->State(), PanelState::Opened);
    EXPECT_EQ(planets->State(), S::Shown) << "the message layer hides nothing";
    // Only the box is told to close; nothing here hides the layer, so its Hidden state and
    // inactive object come from following the box.
    box->OnYesClicked();
    Settle();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(box->State(), PanelState::Closed);
    EXPECT_EQ(layer->State(), S::Hidden);
    EXPECT_FALSE(layerGo->activeSelf());
    EXPECT_EQ(planets->State(), S::Shown);
    // The single event comes from SetShow above; hiding the layer and showing it again would have
    // added more.
    EXPECT_TRUE(planets->events.size() == 1) << "the planets layer never stopped being visible";
}

TEST_F(MessageBoxTest, ExitMessageKeysAreLocalized) {
    GameObject* layerGo = GameObject::Create("Message");
    MessageBox* box = MakeBox(layerGo->transform());
    auto* layer = layerGo->AddComponent<MessageLayer>();
    layer->YesNoMessageBox = box;
    // The language changes before the message is set up, so the texts are looked up in Russian at
    // that call.
    LocalizationManager::ChangeLanguage(GameLanguage::Russian);
    layer->InitExitMessage({}, {});
    EXPECT_EQ(layer->CurrentBox(), box);
    EXPECT_EQ(texts[0]->text, "Выйти?");
    EXPECT_EQ(texts[1]->text, "Да");
    EXPECT_EQ(texts[2]->text, "Нет");
}

// The scene-independent box from its stored template: open, it swallows the back key.
// While the box is open the back key is the box's (its no button), never the layer's below.
TEST_F(MessageBoxTest, ManagerBoxTakesTheBackKeyWhileOpen) {
    InputSession::Reset();
    // This test presses real keys, so it adds the input service itself; the others click the
    // buttons directly.
    rt.AddService(std::make_unique<InputService>());
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->SetActive(false);
    auto* planets = GameObject::Create("Planets", canvas->transform())->AddComponent<test::PlanetsProbe>();
    auto* manager = canvas->AddComponent<LayersManager>();
    canvas->SetActive(true);
    manager->SetShow<test::PlanetsProbe>();
    Frames(1);

    EXPECT_FALSE(MessageManager::AnyOpen());
    int yes = 0, no = 0;
    // The arguments are localization keys, not finished texts, and the last false asks for the
    // action to run at once instead of after the close.
    MessageManager::ShowMessageBox("message.exit.description", "message.exit.yes", "message.exit.no",
                                   [&] { ++yes; }, [&] { ++no; }, false);
    MessageManager* m = MessageManager::Existing();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsOpen());
    Frames(30, 0.05f);  // opened
    // The key is held for one frame and released, then 40 frames (2 s) let the box close. Checking
    // the layer only after that also shows that the press which closed the box was not handed on
    // to the layer later.
    Input::State().KeyDown(InputKey::Escape);
    Frames(1, 0.05f);
    Input::State().KeyUp(InputKey::Escape);
    Frames(40, 0.05f);
    EXPECT_EQ(planets->closeRequests, 0);
    EXPECT_EQ(no, 1);
    EXPECT_EQ(yes, 0);
    EXPECT_FALSE(m->IsOpen());
    // The earlier release makes this a new press, with no box open to take it.
    Input::State().KeyDown(InputKey::Escape);
    Frames(1, 0.05f);
    Input::State().KeyUp(InputKey::Escape);
    EXPECT_GT(planets->closeRequests, 0) << "the back key goes to the layer once the box has closed";
    InputSession::Reset();
}

}  // namespace
}  // namespace tf
