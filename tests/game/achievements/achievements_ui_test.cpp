// What the player sees of achievements and tutorials: the toast and its queue, the panel, the
// sign-in button, the control tutorial and the input hints.
#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/achievements/achievement_overlayer.h"
#include "game/core/coroutine_manager.h"
#include "game/data/storage.h"
#include "game/ui/achievements_panel.h"
#include "game/ui/localized_text.h"
#include "game/ui/tutorials.h"
#include "tests/game/achievements/achievement_world.h"

namespace tf {

// A transition that runs on the shared scheduler, as ramps do: it dies with a scene unload
// without calling back.
class SchedulerShowHide : public BaseShowHide {
public:
    // Time for either direction, showing or hiding.
    float Duration = 0.1f;

protected:
    // The callback is handed over to the scheduler and only the link is kept here. If the
    // scheduler drops the delay, nothing in this class can call back in its place, and that is the
    // situation the toast's queue is tested against.
    void OnShow(Callback cb) override { _link = CoroutineManager::Delay(Duration, this, std::move(cb)); }
    void OnHide(Callback cb) override { _link = CoroutineManager::Delay(Duration, this, std::move(cb)); }
    void OnSetShown() override {}
    void OnSetHidden() override {}
    // Cancels the pending delay through its link, so a stopped transition does not report its end
    // later.
    void OnStop() override { CoroutineManager::Stop(_link); }

private:
    CoroutineLink _link;
};
TF_REGISTER_COMPONENT(SchedulerShowHide);

// Ends after a few frames of its own.
class FrameShowHide : public BaseShowHide {
public:
    // Counted in frames and not in seconds, so the tests can tell exactly how long a transition
    // lasts whatever the frame time.
    int FramesToRun = 3;

protected:
    // The routine runs on this component, unlike the scheduler's delay above, and its handle is
    // kept so that OnStop can end it.
    void OnShow(Callback cb) override { _r = StartRoutine(Run(std::move(cb))); }
    void OnHide(Callback cb) override { _r = StartRoutine(Run(std::move(cb))); }
    void OnSetShown() override {}
    void OnSetHidden() override {}
    void OnStop() override { StopRoutine(_r); }

private:
    // The callback is taken by value because the routine outlives the call that starts it; a
    // reference would dangle after the first wait. With FramesToRun at 3 it waits three times,
    // then calls back.
    Routine Run(Callback cb) {
        for (int i = 0; i < FramesToRun; ++i) co_await NextFrame{};
        cb();
    }
    RoutineHandle _r;
};
TF_REGISTER_COMPONENT(FrameShowHide);

namespace {

// ---- the toast ----

class ToastTest : public test::AchievementWorld {
protected:
    // A failed assertion in SetUp makes the framework skip the test body, so the tests can use the
    // three pointers without checking them.
    void SetUp() override {
        ASSERT_TRUE(world.rt.LoadSceneNow("Demo"));
        manager = AchievementsManager::Instance();
        ASSERT_NE(manager, nullptr);
        // The overlayer sits on the manager's own object, which outlives scene loads. That is why
        // the tests may go on using these pointers after loading a scene.
        overlayer = manager->GetComponent<AchievementOverlayer>();
        ASSERT_NE(overlayer, nullptr);
        box = overlayer->AchievementMessageBox.Get();
        ASSERT_NE(box, nullptr);
        // Ten frames of 0.02 s, so that several toasts in a row fit well inside the frame limits
        // of the waits.
        box->ShowDuration = 0.2f;
    }
    // The text id and not the translated text, so the result does not depend on the language.
    std::string Header() const { return box->AchievememntHeader->TextId(); }
    // Frames until the toast shows `header`; false if it never does.
    bool WaitFor(const std::string& header, int frames = 200) {
        // The state is looked at before a frame is run, so a toast already up counts at once. The
        // header alone would not do: it must be the wanted one while the effect is fully Shown.
        for (int i = 0; i < frames; ++i) {
            if (box->Effect->State() == ShowHideState::Shown && Header() == header) return true;
            Frames(1);
        }
        return false;
    }
    AchievementsManager* manager = nullptr;
    AchievementOverlayer* overlayer = nullptr;
    AchievementMessageBox* box = nullptr;
};

TEST_F(ToastTest, UnlocksWhileShowingAreShownOneAfterAnother) {
    // The box takes the first unlock straight away, the second has to wait, and the third is not
    // in the catalogue and is dropped. That leaves exactly one in the queue.
    AchievementsManager::Unlock("ach_side_landing");
    AchievementsManager::Unlock("ach_roof_landing");
    AchievementsManager::Unlock("ach_no_such_thing");  // not in the catalogue: not shown
    EXPECT_EQ(overlayer->Queued(), 1u);
    EXPECT_TRUE(WaitFor("achievement.side_landing.header"));
    EXPECT_TRUE(WaitFor("achievement.roof_landing.header"));
    // The limit turns a toast that never ends into a failure instead of a hang.
    for (int i = 0; i < 100 && box->Busy(); ++i) Frames(1);
    EXPECT_FALSE(box->Busy());
    EXPECT_EQ(overlayer->Queued(), 0u);
    const auto* data = AchievementsManager::GetAchievementData("ach_roof_landing");
    EXPECT_EQ(box->AchievememntIcon->sprite, data->UnlockedIcon);
}

TEST_F(ToastTest, ASceneChangeDuringAToastNeverWedgesTheQueue) {
    // The toast's effect on the scheduler: a scene load ends its transition without a word.
    auto* fx = box->gameObject()->AddComponent<SchedulerShowHide>();
    box->Effect = fx;
    // Phase 0 loads the scene right after the unlocks, while the first toast is coming in; phase 1
    // once it is fully shown; phase 2 once its state is Hide, which is the way out and not yet
    // Hidden.
    for (int phase = 0; phase < 3; ++phase) {  // while showing, while waiting, while hiding
        SCOPED_TRACE(phase);
        AchievementsManager::Unlock("ach_side_landing");
        AchievementsManager::Unlock("ach_tilt_landing");
        if (phase >= 1) {
            ASSERT_TRUE(WaitFor("achievement.side_landing.header"));
        }
        if (phase == 2) {
            for (int i = 0; i < 50 && fx->State() != ShowHideState::Hide; ++i) Frames(1);
        }
        ASSERT_TRUE(world.rt.LoadSceneNow("Demo"));
        // The load may have swallowed the end of the first toast's transition. The second unlock
        // can appear only if the box gets free without that callback.
        EXPECT_TRUE(WaitFor("achievement.tilt_landing.header"));
        for (int i = 0; i < 200 && (box->Busy() || overlayer->Queued()); ++i) Frames(1);
        EXPECT_FALSE(box->Busy());
        // A fresh unlock after the recovery shows that the box takes new toasts too, and not just
        // what was queued already.
        AchievementsManager::Unlock("ach_soft_landing");
        EXPECT_TRUE(WaitFor("achievement.soft_landing.header"));
        // The toast has to be over before the next phase, which expects its own first unlock to go
        // straight to the box.
        for (int i = 0; i < 200 && box->Busy(); ++i) Frames(1);
    }
}

// ---- the panel ----

class AchievementsPanelTest : public test::AchievementWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.rt.LoadSceneNow("Demo"));
        // Unlocked before the panel exists, so the views have one completed achievement to show
        // when they are first filled.
        AchievementsManager::Unlock("ach_spin_360");
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* go = Instantiate(AssetDatabase::LoadTemplate("templates/menu/AchievementsPanel"), canvas->transform());
        ASSERT_NE(go, nullptr);
        panel = go->GetComponent<AchievementsPanel>();
        ASSERT_NE(panel, nullptr);
        // Lets the new panel come up before a test reads its views.
        Frames(2);
    }
    AchievementsPanel* panel = nullptr;
};

TEST_F(AchievementsPanelTest, ListsEveryAchievementLockedOrUnlocked) {
    const auto all = AchievementsManager::EnumerateAchievements();
    // Asserted, because the loop uses one index for both lists. The views also have to follow the
    // order of the catalogue.
    ASSERT_EQ(panel->Views().size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        AchievementView* v = panel->Views()[i].Get();
        ASSERT_EQ(v->Data(), all[i]);
        const bool done = all[i]->AchievementID == "ach_spin_360";
        EXPECT_EQ(v->IsUnlocked(), done) << all[i]->AchievementID;
        // Exactly one of the two looks is active at a time, so both are checked against the same
        // flag.
        EXPECT_EQ(v->UnlockedView->activeSelf(), done);
        EXPECT_EQ(v->LockedView->activeSelf(), !done);
    }
    // Without a click the first view is selected, and the info pane shows that same achievement.
    EXPECT_EQ(panel->SelectedView(), panel->Views().front().Get());
    EXPECT_TRUE(panel->SelectedView()->Selected());
    EXPECT_EQ(panel->AchievementInfo->Shown(), all.front());
}

TEST_F(AchievementsPanelTest, AClickSelectsAndOpeningAgainShowsNewUnlocks) {
    // Has to be an achievement still locked: SetUp unlocks ach_spin_360 alone, and the info pane
    // is expected below to show this one as not unlocked.
    AchievementView* third = panel->Views()[2].Get();
    third->Click();
    Frames(30);
    EXPECT_EQ(panel->SelectedView(), third);
    EXPECT_FALSE(panel->Views()[0]->Selected());
    EXPECT_EQ(panel->AchievementInfo->Shown(), third->Data());
    EXPECT_EQ(panel->AchievementInfo->AchievementHeaderText->TextId(), third->Data()->HeaderTextID);
    EXPECT_FALSE(panel->AchievementInfo->Unlocked->activeSelf());

    // Unlocked while the panel is open; the test asks for the new look only after closing and
    // opening again.
    AchievementsManager::Unlock(*third->Data());
    panel->Close();
    Frames(30);
    panel->Open();
    Frames(30);
    // Reads through the pointer taken before the panel was closed, so opening has to refresh the
    // existing views and not replace them. The selection, in contrast, goes back to the first
    // view.
    EXPECT_TRUE(third->IsUnlocked());
    EXPECT_EQ(panel->SelectedView(), panel->Views()[0].Get());
}

// ---- sign-in ----

class SignInTest : public test::AchievementWorld {
protected:
    void SetUp() override { ASSERT_NE(AchievementsManager::Instance(), nullptr); }
    // Its fields set before it wakes, as content does.
    SocialSignInButton* Make() {
        GameObject* go = GameObject::Create("SignIn");
        go->SetActive(false);
        go->AddComponent<RectTransform>();
        // Image and Button belong on the button's own object: the tests read the colour and the
        // interactable state from there.
        go->AddComponent<Image>();
        go->AddComponent<Button>();
        auto* b = go->AddComponent<SocialSignInButton>();
        // In seconds. Kept short so that the wait for a service that never answers takes few
        // frames.
        b->ConnectTimeout = 1;
        go->SetActive(true);
        return b;
    }
    static Button* ButtonOf(SocialSignInButton* b) { return b->GetComponent<Button>(); }
};

TEST_F(SignInTest, FirstStartSignsInAndRemembersIt) {
    SocialSignInButton* b = Make();
    // An answer needs two updates, so after one frame the sign-in is still under way. The button
    // started it without a click, as no choice is stored yet.
    Frames(1);
    EXPECT_TRUE(b->Connecting());
    // Locked while connecting, so a second press cannot start another sign-in or be taken for a
    // sign-out.
    EXPECT_FALSE(ButtonOf(b)->interactable());
    Frames(5);
    EXPECT_FALSE(b->Connecting());
    EXPECT_TRUE(SocialAdapter::IsAuthenticated());
    EXPECT_TRUE(ButtonOf(b)->interactable());
    EXPECT_EQ(b->GetComponent<Image>()->color, b->AuthenticatedColor);
    EXPECT_TRUE(OnDisk("social_auth", 1));
    // Signing out is remembered on disk, and a new start stays signed out.
    b->OnClick();
    // On a button that is signed in, a click means sign out, and the choice is written at once as
    // 0.
    EXPECT_FALSE(SocialAdapter::IsAuthenticated());
    EXPECT_TRUE(OnDisk("social_auth", 0));
    EXPECT_EQ(b->GetComponent<Image>()->color, b->NotAuthenticateColor);
    // Stands for a new start: the adapter forgets its state while the preferences keep the 0.
    SocialAdapter::Reset();
    SocialSignInButton* again = Make();
    // Far more frames than an answer needs, so being signed out at the end means that the second
    // button did not try.
    Frames(10);
    EXPECT_FALSE(again->Connecting());
    EXPECT_FALSE(SocialAdapter::IsAuthenticated());
}

TEST_F(SignInTest, AServiceThatFailsOrNeverAnswersLeavesTheButtonUsable) {
    // Two different ways out of connecting: Fail sends a refusal within a few frames, while with
    // Offline only the button's own timeout can end the wait.
    for (const SocialServiceMode mode : {SocialServiceMode::Fail, SocialServiceMode::Offline}) {
        SocialAdapter::Reset();
        SocialAdapter::SetDefaultMode(mode);
        SocialSignInButton* b = Make();
        Frames(1);
        EXPECT_TRUE(b->Connecting());
        // 60 frames of 0.02 s are 1.2 s.
        Frames(60);  // past the timeout of one second
        EXPECT_FALSE(b->Connecting()) << static_cast<int>(mode);
        EXPECT_TRUE(ButtonOf(b)->interactable());
        EXPECT_EQ(b->GetComponent<Image>()->color, b->NotAuthenticateColor);
        // An attempt that failed must not be remembered as a sign-in.
        EXPECT_FALSE(OnDisk("social_auth", 1));
        // The button has to be gone before the next case resets the adapter and makes its own.
        Destroy(b->gameObject());
        Frames(1);
    }
}

TEST_F(SignInTest, AButtonGoneBeforeTheAnswerIsNeverCalled) {
    SocialSignInButton* b = Make();
    Frames(1);
    // Makes sure the request is really in flight when the button is destroyed; otherwise the test
    // would prove nothing.
    ASSERT_TRUE(b->Connecting());
    Destroy(b->gameObject());
    Frames(1);  // gone; the answer comes after
    Frames(5);
    // The sign-in belongs to the adapter and completes without the button. Only the call back into
    // the destroyed object must not happen.
    EXPECT_TRUE(SocialAdapter::IsAuthenticated());
    SocialAdapter::SignOut();  // raises to nobody
    // Signing out directly, with no button left, does not touch the stored choice: it stays 1.
    EXPECT_TRUE(OnDisk("social_auth", 1));
}

// ---- tutorials ----

class TutorialTest : public test::AchievementWorld {
protected:
    // Gives each part its own object with a transition of three frames, so every change of screen
    // has a moment in between that can be looked at.
    BaseShowHide* Effect(const std::string& name, Transform* parent) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>();
        return go->AddComponent<FrameShowHide>();
    }
    // A tutorial with `screens` pages, built inactive so that its fields are set before it wakes.
    ControlTutorial* Make(int screens, bool showAlways = false) {
        root = GameObject::Create("Tutorial");
        root->SetActive(false);
        root->AddComponent<RectTransform>();
        auto* t = root->AddComponent<ControlTutorial>();
        // The screens share one name; their order in the list is what makes them the first, second
        // and third page.
        for (int i = 0; i < screens; ++i) t->TutorialScreens.push_back(Effect("Screen", root->transform()));
        t->LockScreen = Effect("Lock", root->transform());
        GameObject* next = GameObject::Create("Next", root->transform());
        next->AddComponent<RectTransform>();
        next->AddComponent<Image>();
        // One object carries the button, its transition and its label.
        t->NextButton = next->AddComponent<Button>();
        t->NextButtonEffect = next->AddComponent<FrameShowHide>();
        t->NextButtonText = next->AddComponent<LocalizedText>();
        GameObject* dots = GameObject::Create("Dots", root->transform());
        dots->AddComponent<RectTransform>();
        auto* counter = dots->AddComponent<DotCounter>();
        // The counter makes the dots from this template, one for each screen.
        counter->DotTemplate = AssetDatabase::LoadTemplate("templates/ui/TutorialDot");
        counter->MainEffect = dots->AddComponent<FrameShowHide>();
        t->Counter = counter;
        t->ShowAlways = showAlways;
        root->SetActive(true);
        return t;
    }
    std::string Label(ControlTutorial* t) { return t->NextButtonText->TextId(); }
    // Gives up silently after 30 frames, so a test that depends on the button has to check it
    // afterwards.
    void WaitInteractable(ControlTutorial* t) {
        for (int i = 0; i < 30 && !t->NextButton->interactable(); ++i) Frames(1);
    }
    // The tutorial made last; a second Make points it at the new one.
    GameObject* root = nullptr;
};

TEST_F(TutorialTest, ThreeScreensThenTheFlagIsOnDiskAndTheTutorialGone) {
    ControlTutorial* t = Make(3);
    Frames(1);
    // Already Shown after one frame, although its transition would take three: the lock screen is
    // put up directly, so the game behind it is covered from the start.
    EXPECT_EQ(t->LockScreen->State(), ShowHideState::Shown);
    EXPECT_EQ(t->Counter->Count(), 3);
    EXPECT_EQ(Label(t), "tutorial.next");
    EXPECT_FALSE(t->NextButton->interactable());  // the first screen is still coming in
    WaitInteractable(t);
    ASSERT_TRUE(t->NextButton->interactable());
    EXPECT_EQ(t->Counter->Current(), 0);
    t->NextScreen();
    EXPECT_EQ(Label(t), "tutorial.next");
    // The button stays locked until the new screen is in, so a quick second press cannot skip a
    // page.
    EXPECT_FALSE(t->NextButton->interactable());
    WaitInteractable(t);
    EXPECT_EQ(t->Counter->Current(), 1);
    t->NextScreen();
    EXPECT_EQ(Label(t), "tutorial.complete");  // as soon as the last screen starts
    WaitInteractable(t);
    EXPECT_EQ(t->Counter->Current(), 2);
    EXPECT_EQ(t->TutorialScreens[2]->State(), ShowHideState::Shown);
    // By the time the button can be pressed again, the screen before has finished going out.
    EXPECT_EQ(t->TutorialScreens[1]->State(), ShowHideState::Hidden);
    // On the last screen the same call closes the tutorial: the lock screen goes out, then the
    // flag is written and the object switched off.
    t->NextScreen();
    EXPECT_FALSE(OnDisk("tutorial_complete", 1));  // not before the lock screen is gone
    Frames(20);
    EXPECT_TRUE(OnDisk("tutorial_complete", 1));
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(TutorialTest, OneScreenShowsTheCompleteLabelAtOnce) {
    ControlTutorial* t = Make(1);
    Frames(1);
    // The first screen is also the last, so the label skips \"tutorial.next\" altogether.
    EXPECT_EQ(Label(t), "tutorial.complete");
    WaitInteractable(t);
    t->NextScreen();
    Frames(20);
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(TutorialTest, CompletedBeforeItStaysAwayUnlessShownAlways) {
    // Writes the flag that a finished tutorial leaves behind, so both cases start as completed.
    PlayerPrefsStorage().SetBool("tutorial_complete", true);
    for (const bool always : {false, true}) {
        ControlTutorial* t = Make(2, always);
        Frames(1);
        EXPECT_EQ(root->activeSelf(), always);
        // A tutorial that stays away is switched off, not destroyed, so its parts can still be
        // read here.
        EXPECT_EQ(t->LockScreen->State() == ShowHideState::Shown, always);
    }
}

TEST_F(TutorialTest, NoScreensIsSkippedWithoutTheFlag) {
    ControlTutorial* t = Make(0);
    Frames(2);
    EXPECT_FALSE(root->activeSelf());
    // With no pages there was nothing to complete, so the tutorial goes away without being counted
    // as seen.
    EXPECT_FALSE(OnDisk("tutorial_complete", 1));
    EXPECT_TRUE(t->Counter->Dots().empty());
    t->Counter->SetDot(3);  // nothing to light
}

TEST_F(TutorialTest, DotsClampAndTheSameDotShowsAgain) {
    ControlTutorial* t = Make(3, true);
    Frames(10);
    DotCounter* c = t->Counter.Get();
    // Three dots make the range 0 to 2, so 7 ends at 2 and -2 at 0.
    c->SetDot(7);
    EXPECT_EQ(c->Current(), 2);
    c->SetDot(-2);
    EXPECT_EQ(c->Current(), 0);
    // Lighting a dot puts out the one before; when both are the same dot, it must not end up dark.
    c->SetDot(0);  // the lit dot again: it stays lit
    Frames(20);
    EXPECT_EQ(c->Dots()[0]->State(), ShowHideState::Shown);
    EXPECT_EQ(c->Dots()[2]->State(), ShowHideState::Hidden);
}

TEST_F(TutorialTest, QuitMidwayBringsItBack) {
    Make(3);
    Frames(10);
    // Destroyed while the first screen is up, before the point where the flag is written, so the
    // next start has to show it again.
    Destroy(root);
    Frames(1);
    EXPECT_FALSE(OnDisk("tutorial_complete", 1));
    Make(3);
    Frames(1);
    EXPECT_TRUE(root->activeSelf());
}

TEST_F(TutorialTest, InputHintsFadeAfterTheirTimeAndStayAwayOnceClosed) {
    // The first run closes the hints and leaves the flag on disk; the second builds them anew and
    // finds them switched off after one frame.
    for (int run = 0; run < 2; ++run) {
        GameObject* go = GameObject::Create("Hints");
        go->SetActive(false);
        go->AddComponent<RectTransform>();
        auto* hints = go->AddComponent<InputTutorial>();
        GameObject* close = GameObject::Create("Close", go->transform());
        close->AddComponent<RectTransform>();
        close->AddComponent<Image>();
        hints->CloseButton = close->AddComponent<Button>();
        hints->ButtonEffect = close->AddComponent<FrameShowHide>();
        hints->Effects = Effect("Overlay", go->transform());
        // 25 frames of 0.02 s.
        hints->ShowDuration = 0.5f;
        hints->CompletedKey = "input_hints_complete";
        go->SetActive(true);
        Frames(1);
        if (run == 1) {
            EXPECT_FALSE(go->activeSelf());
            break;
        }
        EXPECT_TRUE(hints->CloseButton->interactable());
        EXPECT_EQ(hints->Effects->State(), ShowHideState::Shown);
        // Three things happen inside the call: the button is locked, its transition out begins and
        // the flag reaches the disk. The overlay stays until its own time is up.
        hints->Close();
        EXPECT_FALSE(hints->CloseButton->interactable());
        EXPECT_EQ(hints->ButtonEffect->State(), ShowHideState::Hide);
        EXPECT_TRUE(OnDisk("input_hints_complete", 1));
        Frames(20);  // 0.4 s
        EXPECT_EQ(hints->Effects->State(), ShowHideState::Shown);
        // 35 frames after Close make 0.7 s, past the 0.5 s and with room for the three frames of
        // the fade.
        Frames(15);
        EXPECT_FALSE(go->activeSelf());
    }
}

}  // namespace
}  // namespace tf
