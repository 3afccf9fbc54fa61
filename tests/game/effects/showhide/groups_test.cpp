/*
 * Checks the ways several effects are driven as one: the state helper, ShowHideGroup,
 * ShowHideSwitch and the two combine components. In each case the whole completes once, when its
 * last outstanding member arrives, or inside the call if there is nothing to wait for. Probes
 * marked instant finish inside their own start, which exposes a completion counted before the
 * remaining members were started. The others wait for Finish, so a test can look at the states in
 * between.
 */
#include "game/effects/showhide/show_hide_group.h"

#include <memory>
#include <vector>

#include "tests/game/core/test_world.h"
#include "game/effects/showhide/combine_show_hide.h"
#include "tests/game/effects/showhide/probe_effects.h"

namespace tf {
namespace {

using test::ProbeShow;
using test::ProbeShowHide;
using S = ShowHideState;

class GroupsTest : public test::WorldTest {
protected:
    // An instant probe completes before the call that started it returns; the default one waits
    // for Finish.
    ProbeShowHide* Make(S state, bool instant = false) {
        auto* e = GameObject::Create("Effect")->AddComponent<ProbeShowHide>();
        e->InitState(state);
        e->instant = instant;
        return e;
    }
};

TEST_F(GroupsTest, HelperChecksEveryEffect) {
    ProbeShowHide* a = Make(S::Shown);
    ProbeShowHide* b = Make(S::Hidden);
    // An empty list passes both checks, which is what lets an empty group complete at once. One
    // effect in another state is enough to fail a check, as b does below.
    EXPECT_TRUE(ShowHideHelper::CheckShown(std::vector<BaseShowHide*>{}));
    EXPECT_TRUE(ShowHideHelper::CheckHidden(std::vector<BaseShowHide*>{}));
    EXPECT_TRUE(ShowHideHelper::CheckShown({a}));
    EXPECT_FALSE(ShowHideHelper::CheckShown({a, b}));
    EXPECT_TRUE(ShowHideHelper::CheckHidden(std::vector<Ref<BaseShowHide>>{b}));
}

TEST_F(GroupsTest, GroupCompletesWhenTheLastMemberIsShown) {
    ProbeShowHide* a = Make(S::Hidden);
    ProbeShowHide* b = Make(S::Shown);
    ProbeShowHide* c = Make(S::Hidden);
    ShowHideGroup group({a, b, c});
    int done = 0;
    group.Show([&] { ++done; });
    EXPECT_TRUE(b->calls.empty());  // already shown: left alone
    EXPECT_EQ(a->State(), S::Show);
    a->Finish();
    EXPECT_EQ(done, 0);
    c->Finish();
    EXPECT_EQ(done, 1);
    // Hide back with an instant member: still one call.
    b->instant = true;
    group.Hide([&] { ++done; });
    a->Finish();
    c->Finish();
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(ShowHideHelper::CheckHidden({a, b, c}));
}

TEST_F(GroupsTest, GroupAtRestOrEmptyCompletesInsideTheCallOnce) {
    ShowHideGroup empty;
    int done = 0;
    empty.Show([&] { ++done; });
    EXPECT_EQ(done, 1);
    ProbeShowHide* a = Make(S::Hidden, true);
    ProbeShowHide* b = Make(S::Hidden, true);
    // Both members are instant, so a ends while b has not started. The group may report only after
    // it has gone through the whole list: done rises by one, not two.
    ShowHideGroup group({a, b});
    group.Show([&] { ++done; });
    EXPECT_EQ(done, 2);
    group.Show([&] { ++done; });  // all shown already
    EXPECT_EQ(done, 3);
}

TEST_F(GroupsTest, GroupSetStopAndClearCallback) {
    ProbeShowHide* a = Make(S::Hidden);
    ProbeShowHide* b = Make(S::Hidden);
    ShowHideGroup group({a, b});
    int done = 0;
    group.Show([&] { ++done; });
    // Only the callback is dropped. The members run on and reach Shown, but their last completion
    // reports to nobody.
    group.ClearCallback();
    a->Finish();
    b->Finish();
    EXPECT_EQ(done, 0);
    group.SetHidden();
    EXPECT_TRUE(ShowHideHelper::CheckHidden({a, b}));
    group.Show([&] { ++done; });
    group.Stop();
    EXPECT_EQ(a->State(), S::Show);  // states unchanged
    a->Finish();                     // halted: nothing comes back
    EXPECT_EQ(done, 0);
    // Setting the members at once is not a completion, so the callback of the stopped Show stays
    // silent.
    group.SetShown();
    EXPECT_TRUE(ShowHideHelper::CheckShown({a, b}));
    EXPECT_EQ(done, 0);
}

TEST_F(GroupsTest, GroupGoneBeforeItsMembersFinish) {
    ProbeShowHide* a = Make(S::Hidden);
    int done = 0;
    {
        // The members hold completions that lead back to the group. After the group is gone, a
        // must still reach Shown by itself without touching it.
        ShowHideGroup group({a});
        group.Show([&] { ++done; });
    }
    a->Finish();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(a->State(), S::Shown);
}

TEST_F(GroupsTest, SwitchMovesBetweenItsThreeStates) {
    ProbeShowHide* on = Make(S::Hidden);
    ProbeShowHide* off = Make(S::Shown);
    auto* sw = GameObject::Create("Switch")->AddComponent<ShowHideSwitch>();
    sw->OnEffect = on;
    sw->OffEffect = off;
    sw->InitState(ShowHideSwitch::SwitchState::Off);
    std::vector<ShowHideSwitch::SwitchState> states;
    sw->StateChanged.Add([&](ShowHideSwitch*, ShowHideSwitch::SwitchState s) { states.push_back(s); });
    int done = 0;
    // On shows one effect and hides the other. State and event change only when both have arrived,
    // so after on->Finish the switch still waits for off.
    sw->On([&] { ++done; });
    EXPECT_EQ(sw->State(), ShowHideSwitch::SwitchState::Off);  // until both effects arrive
    on->Finish();
    EXPECT_EQ(done, 0);
    off->Finish();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(sw->State(), ShowHideSwitch::SwitchState::On);
    // The off effect is hidden already, so only the on effect has to finish.
    sw->None([&] { ++done; });
    on->Finish();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(sw->State(), ShowHideSwitch::SwitchState::None);
    EXPECT_TRUE(ShowHideHelper::CheckHidden({on, off}));
    sw->SetOff();
    EXPECT_EQ(off->State(), S::Shown);
    sw->SetOff();  // already Off: no event
    using SS = ShowHideSwitch::SwitchState;
    EXPECT_EQ(states, (std::vector<SS>{SS::On, SS::None, SS::Off}));
}

TEST_F(GroupsTest, SwitchAppliesItsStateBeforeTheFirstFrame) {
    ProbeShowHide* on = Make(S::Hidden);
    ProbeShowHide* off = Make(S::Hidden);
    auto* sw = GameObject::Create("Switch")->AddComponent<ShowHideSwitch>();
    sw->OnEffect = on;
    sw->OffEffect = off;
    sw->InitState(ShowHideSwitch::SwitchState::On);
    // Start-up carries the switch's state over to its effects: both were made Hidden, and the on
    // effect has to be Shown after one frame.
    Frames(1);
    EXPECT_EQ(on->State(), S::Shown);
    EXPECT_EQ(off->State(), S::Hidden);
    // A switch at rest completes inside the call, once.
    int done = 0;
    sw->On([&] { ++done; });
    EXPECT_EQ(done, 1);
}

TEST_F(GroupsTest, CombineShowHideWaitsForEveryMember) {
    ProbeShowHide* a = Make(S::Hidden);
    ProbeShowHide* b = Make(S::Hidden, true);
    auto* combine = GameObject::Create("Combine")->AddComponent<CombineShowHide>();
    combine->ShowHideComponents = {a, b};
    int done = 0;
    combine->Show([&] { ++done; });
    EXPECT_EQ(combine->State(), S::Show);
    // The instant member is at rest already while the combine itself stays in Show until a
    // finishes.
    EXPECT_EQ(b->State(), S::Shown);
    a->Finish();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(combine->State(), S::Shown);
    // Set at once: every member with its event.
    a->events.clear();
    combine->SetHidden();
    EXPECT_EQ(a->events, std::vector<std::string>{"Hidden"});
    EXPECT_TRUE(ShowHideHelper::CheckHidden({a, b}));
    // Stopping the combine halts its members; nothing comes back.
    combine->Show([&] { ++done; });
    combine->Stop();
    a->Finish();
    EXPECT_EQ(done, 1);
}

TEST_F(GroupsTest, CombineWithNothingToWaitForCompletesAtOnce) {
    auto* empty = GameObject::Create("Combine")->AddComponent<CombineShowHide>();
    int done = 0;
    empty->Show([&] { ++done; });
    EXPECT_EQ(done, 1);
    ProbeShowHide* a = Make(S::Shown);
    auto* combine = GameObject::Create("Combine")->AddComponent<CombineShowHide>();
    combine->ShowHideComponents = {a};
    // The combine was still in its initial state although its member is Shown. With nothing to
    // start, it goes to Shown and calls back before returning.
    combine->Show([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(combine->State(), S::Shown);
}

TEST_F(GroupsTest, CombineShowEndsWhenNoMemberPlays) {
    GameObject* go = GameObject::Create("Burst");
    auto* combine = go->AddComponent<CombineShow>();
    auto* quick = GameObject::Create("Quick", go->transform())->AddComponent<ProbeShow>();
    auto* slow = GameObject::Create("Slow", go->transform())->AddComponent<ProbeShow>();
    quick->instant = true;  // ends inside its own start, before the slow one began
    combine->ShowComponents = {quick, slow};
    int done = 0;
    // When quick ends, no member is playing, yet slow is still to be started. That moment must not
    // count as the end, or the callback would run early and the object would be switched off under
    // slow.
    combine->ShowHide([&] { ++done; });
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(slow->IsShow());
    slow->Finish();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(combine->IsShow());
    EXPECT_FALSE(go->activeSelf());
}

}  // namespace
}  // namespace tf
