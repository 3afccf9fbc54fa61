/*
 * Drives probe effects through the show/hide contract and checks the hook calls, reported events,
 * state and callbacks after each step. ProbeShowHide plays the two-way kind and ProbeShow the
 * one-shot kind; both record what they are asked to do and keep a started transition open until
 * the test calls Finish. An operation that takes effect calls OnStop first, then its own hook, and
 * the completion moves the state to rest before the callback runs. Start-up happens in the first
 * frame, so a test that steps no frame sees only the calls it caused itself.
 */
#include "game/effects/showhide/base_show_hide.h"

#include <string>
#include <vector>

#include "tests/game/core/test_world.h"
#include "game/effects/showhide/combine_show_hide.h"
#include "tests/game/effects/showhide/probe_effects.h"

namespace tf {
namespace {

using test::ProbeShow;
using test::ProbeShowHide;
using S = ShowHideState;
using Strings = std::vector<std::string>;

class ShowHideTest : public test::WorldTest {
protected:
    // InitState puts the state in place without a hook call or an event, so a new probe's lists
    // start empty and hold only what the tested operation adds. Even Show or Hide can be set this
    // way, with no transition behind them.
    ProbeShowHide* Make(S state) {
        auto* e = GameObject::Create("Effect")->AddComponent<ProbeShowHide>();
        e->InitState(state);
        return e;
    }
};

// Every operation from every state: what the kind is asked to do, what the event reports, the
// state after, and whether the callback ran at once.
TEST_F(ShowHideTest, TransitionTable) {
    enum class Op { Show, Hide, ShowAlter, HideAlter, SetShown, SetHidden, Stop };
    struct Case {
        Op op;
        S from;
        Strings calls;
        Strings events;
        S after;
        bool calledAtOnce;
    };
    // Show and ShowAlter differ in one row: from Shown, Show drops its callback while ShowAlter
    // calls it at once; Hide and HideAlter mirror this from Hidden. SetShown on an effect already
    // Shown still runs both hooks, so the look is applied again, but reports no event because the
    // state did not change.
    const Case cases[] = {
        {Op::Show, S::Hidden, {"OnStop", "OnShow"}, {"Show"}, S::Show, false},
        {Op::Show, S::Shown, {}, {}, S::Shown, false},
        {Op::Show, S::Hide, {"OnStop", "OnShow"}, {"Show"}, S::Show, false},
        {Op::Show, S::Show, {}, {}, S::Show, false},
        {Op::Hide, S::Hidden, {}, {}, S::Hidden, false},
        {Op::Hide, S::Shown, {"OnStop", "OnHide"}, {"Hide"}, S::Hide, false},
        {Op::Hide, S::Hide, {}, {}, S::Hide, false},
        {Op::Hide, S::Show, {"OnStop", "OnHide"}, {"Hide"}, S::Hide, false},
        {Op::ShowAlter, S::Hidden, {"OnStop", "OnShow"}, {"Show"}, S::Show, false},
        {Op::ShowAlter, S::Shown, {}, {}, S::Shown, true},
        {Op::ShowAlter, S::Hide, {"OnStop", "OnShow"}, {"Show"}, S::Show, false},
        {Op::ShowAlter, S::Show, {}, {}, S::Show, false},
        {Op::HideAlter, S::Hidden, {}, {}, S::Hidden, true},
        {Op::HideAlter, S::Shown, {"OnStop", "OnHide"}, {"Hide"}, S::Hide, false},
        {Op::HideAlter, S::Hide, {}, {}, S::Hide, false},
        {Op::HideAlter, S::Show, {"OnStop", "OnHide"}, {"Hide"}, S::Hide, false},
        {Op::SetShown, S::Hidden, {"OnStop", "OnSetShown"}, {"Shown"}, S::Shown, false},
        {Op::SetShown, S::Shown, {"OnStop", "OnSetShown"}, {}, S::Shown, false},
        {Op::SetShown, S::Hide, {"OnStop", "OnSetShown"}, {"Shown"}, S::Shown, false},
        {Op::SetShown, S::Show, {"OnStop", "OnSetShown"}, {"Shown"}, S::Shown, false},
        {Op::SetHidden, S::Hidden, {"OnStop", "OnSetHidden"}, {}, S::Hidden, false},
        {Op::SetHidden, S::Shown, {"OnStop", "OnSetHidden"}, {"Hidden"}, S::Hidden, false},
        {Op::SetHidden, S::Hide, {"OnStop", "OnSetHidden"}, {"Hidden"}, S::Hidden, false},
        {Op::SetHidden, S::Show, {"OnStop", "OnSetHidden"}, {"Hidden"}, S::Hidden, false},
        {Op::Stop, S::Hidden, {"OnStop"}, {}, S::Hidden, false},
        {Op::Stop, S::Shown, {"OnStop"}, {}, S::Shown, false},
        {Op::Stop, S::Hide, {"OnStop"}, {}, S::Hide, false},
        {Op::Stop, S::Show, {"OnStop"}, {}, S::Show, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        ProbeShowHide* e = Make(c.from);
        int called = 0;
        Callback cb = [&] { ++called; };
        switch (c.op) {
            case Op::Show: e->Show(cb); break;
            case Op::Hide: e->Hide(cb); break;
            case Op::ShowAlter: e->ShowAlter(cb); break;
            case Op::HideAlter: e->HideAlter(cb); break;
            case Op::SetShown: e->SetShown(); break;
            case Op::SetHidden: e->SetHidden(); break;
            case Op::Stop: e->Stop(); break;
        }
        EXPECT_EQ(e->calls, c.calls) << "row " << row;
        EXPECT_EQ(e->events, c.events) << "row " << row;
        EXPECT_EQ(e->State(), c.after) << "row " << row;
        EXPECT_EQ(called, c.calledAtOnce ? 1 : 0) << "row " << row;
        // A transition that was started reports to its own callback, once, after the rest state.
        if (e->pending) {
            // Only the event of the completion is to be compared, so the starting event is
            // removed. For a Hide from Shown, c.after is Hide: Finish must then give the state
            // Hidden, the single event "Hidden" and one call. A row that started nothing has
            // nothing pending and skips this block.
            e->events.clear();
            e->Finish();
            const bool toShown = c.after == S::Show;
            EXPECT_EQ(e->State(), toShown ? S::Shown : S::Hidden) << "row " << row;
            EXPECT_EQ(e->events, Strings{toShown ? "Shown" : "Hidden"}) << "row " << row;
            EXPECT_EQ(called, 1) << "row " << row;
        }
        ++row;
    }
}

TEST_F(ShowHideTest, ReversingDropsTheRunningCallback) {
    ProbeShowHide* e = Make(S::Shown);
    int hideCalls = 0, showCalls = 0;
    e->Hide([&] { ++hideCalls; });
    Callback stale = e->pending;  // a kind that calls a halted completion anyway
    e->Show([&] { ++showCalls; });
    // The extra parentheses keep the comma of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(e->events, (Strings{"Hide", "Show"}));
    // The halted hide reports its end while the show runs. If that were accepted, the state would
    // drop to Hidden and the hide callback would run in the middle of the show.
    stale();
    EXPECT_EQ(hideCalls, 0);
    EXPECT_EQ(e->State(), S::Show);
    e->Finish();
    EXPECT_EQ(showCalls, 1);
    EXPECT_EQ(e->events.back(), "Shown");
}

TEST_F(ShowHideTest, AlterCallbacks) {
    // HideAlter(B) over a ShowAlter(A): A never, B on completion.
    ProbeShowHide* e = Make(S::Hidden);
    Strings got;
    e->ShowAlter([&] { got.push_back("A"); });
    e->HideAlter([&] { got.push_back("B"); });
    e->Finish();
    EXPECT_EQ(got, Strings{"B"});
    // ShowAlter(B) over a Show(A): A is called, B is not.
    ProbeShowHide* f = Make(S::Hidden);
    got.clear();
    f->Show([&] { got.push_back("A"); });
    // A caller that passes a callback to ShowAlter during a plain Show must not wait for it: the
    // running Show keeps its own callback and the new one is dropped.
    f->ShowAlter([&] { got.push_back("B"); });
    f->Finish();
    EXPECT_EQ(got, Strings{"A"});
    // ShowAlter over a running ShowAlter replaces the stored callback.
    ProbeShowHide* g = Make(S::Hidden);
    got.clear();
    g->ShowAlter([&] { got.push_back("A"); });
    g->ShowAlter([&] { got.push_back("B"); });
    g->Finish();
    EXPECT_EQ(got, Strings{"B"});
}

// After Stop the state still reads Show although nothing runs, and ShowAlter takes that for a show
// in progress, so it starts nothing and calls nothing. By the table, Hide, HideAlter, SetShown and
// SetHidden still lead out of this state.
TEST_F(ShowHideTest, StoppedWhileShowingStaysShowing) {
    ProbeShowHide* e = Make(S::Hidden);
    int called = 0;
    e->Show([&] { ++called; });
    e->Stop();
    EXPECT_EQ(e->State(), S::Show);
    e->calls.clear();
    e->ShowAlter([&] { ++called; });
    EXPECT_TRUE(e->calls.empty());
    EXPECT_EQ(called, 0);
}

TEST_F(ShowHideTest, EmptyShowHideCompletesInsideTheCall) {
    auto* e = GameObject::Create("E")->AddComponent<EmptyShowHide>();
    Strings events;
    e->StateChanged.Add([&](BaseShowHide*, S s) { events.push_back(ProbeShowHide::Name(s)); });
    bool done = false;
    // The transition has no duration, so both state events arrive before Show returns. The
    // callback comes after "Shown", which lets it read the rest state or start the next
    // transition.
    e->Show([&] {
        events.push_back("cb");
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(events, (Strings{"Show", "Shown", "cb"}));
    // No callback is passed here, so the completion must cope with an empty one.
    e->Hide();
    EXPECT_EQ(e->State(), S::Hidden);
}

TEST_F(ShowHideTest, StartUpPutsRestingEffectsInTheirLookAndLeavesRunningOnesAlone) {
    ProbeShowHide* hidden = Make(S::Hidden);
    ProbeShowHide* shown = Make(S::Shown);
    ProbeShowHide* off = Make(S::Shown);
    // The false argument keeps start-up from applying the look, which is why this probe records no
    // calls after the first frame while the other two do.
    off->InitState(S::Shown, false);
    Frames(1);
    EXPECT_EQ(hidden->calls, (Strings{"OnStop", "OnSetHidden"}));
    EXPECT_EQ(shown->calls, (Strings{"OnStop", "OnSetShown"}));
    EXPECT_TRUE(off->calls.empty());
    EXPECT_TRUE(hidden->events.empty());
    EXPECT_TRUE(shown->events.empty());
}

TEST_F(ShowHideTest, ShownWhileInactiveKeepsItsTransitionThroughStartUp) {
    GameObject* go = GameObject::Create("Inactive");
    go->SetActive(false);
    auto* e = go->AddComponent<ProbeShowHide>();
    int called = 0;
    // The show begins before the component's start-up has run. Start-up must notice the running
    // transition; applying a resting look here would add OnSetHidden or OnSetShown to the calls
    // and halt the show.
    e->Show([&] { ++called; });
    go->SetActive(true);  // activated by its own show
    Frames(1);            // start-up runs now
    EXPECT_EQ(e->calls, (Strings{"OnStop", "OnShow"}));
    e->Finish();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(e->State(), S::Shown);
}

TEST_F(ShowHideTest, CompletionOfADestroyedEffectIsDropped) {
    ProbeShowHide* e = Make(S::Hidden);
    int called = 0;
    e->Show([&] { ++called; });
    // The copied completion outlives the effect, as a timer or tween might hold it. When it is
    // called after the destruction it has to find out by itself that the effect is gone.
    Callback late = e->pending;
    Destroy(e->gameObject());
    Frames(1);
    late();
    EXPECT_EQ(called, 0);
}

// ---- one-shot ----

TEST_F(ShowHideTest, OneShotPlaysOnceAndCallsTheLatestCallback) {
    // A second ShowHide during a play replaces the callback but leaves the play running, so the
    // hooks are called once and A is lost. Ending the play runs OnStop and OnSetHidden, which
    // returns the effect to its hidden look. The events are plain flags here: true at the start,
    // false at the end.
    auto* e = GameObject::Create("Flash")->AddComponent<ProbeShow>();
    Strings got;
    e->ShowHide([&] { got.push_back("A"); });
    EXPECT_TRUE(e->IsShow());
    e->ShowHide([&] { got.push_back("B"); });  // not restarted
    EXPECT_EQ(e->calls, (Strings{"OnStop", "OnShowHide"}));
    e->Finish();
    EXPECT_EQ(got, Strings{"B"});
    EXPECT_EQ(e->events, (std::vector<bool>{true, false}));
    EXPECT_FALSE(e->IsShow());
    EXPECT_EQ(e->calls, (Strings{"OnStop", "OnShowHide", "OnStop", "OnSetHidden"}));
}

TEST_F(ShowHideTest, OneShotEndedFromOutsideDropsItsCallback) {
    auto* e = GameObject::Create("Flash")->AddComponent<ProbeShow>();
    int called = 0;
    e->ShowHide([&] { ++called; });
    // Ending the play from outside reports false but does not count as completion, so neither this
    // call nor the later Finish may run the callback.
    e->SetHidden();
    EXPECT_FALSE(e->IsShow());
    e->Finish();
    EXPECT_EQ(called, 0);
    e->SetHidden();  // already hidden: nothing
    EXPECT_EQ(e->events, (std::vector<bool>{true, false}));
    // Stop halts the play but leaves it marked as playing.
    e->ShowHide([&] { ++called; });
    e->Stop();
    EXPECT_TRUE(e->IsShow());
    e->Finish();
    EXPECT_EQ(called, 0);
}

TEST_F(ShowHideTest, OneShotOnAnInactiveObjectPlaysAndEnds) {
    GameObject* go = GameObject::Create("Inactive");
    go->SetActive(false);
    auto* combine = go->AddComponent<CombineShow>();
    auto* member = GameObject::Create("Member", go->transform())->AddComponent<ProbeShow>();
    combine->ShowComponents = {member};
    int called = 0;
    combine->ShowHide([&] { ++called; });
    EXPECT_TRUE(go->activeSelf());  // the combine activates its own object
    Frames(1);
    // The member's end is the end of the whole combine: its callback runs and its object is
    // switched off again.
    member->Finish();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(ShowHideTest, EmptyShowEndsInsideTheCall) {
    auto* e = GameObject::Create("E")->AddComponent<EmptyShow>();
    int called = 0;
    e->ShowHide([&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(e->IsShow());
}

}  // namespace
}  // namespace tf
