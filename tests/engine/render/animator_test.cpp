/*
 * Drives an AnimatorMachine by hand through a small show-and-hide graph, with triggers and Advance
 * steps, and records its onEnter and onExit calls to check which states it passes and in what
 * order.
 */
#include <gtest/gtest.h>

#include "engine/render/animator.h"

namespace tf {
namespace {

// Hidden and Shown wait for a trigger, while Show and Hide last 0.5 s and then lead on to Shown
// and Hidden; set_shown jumps to Shown from whatever state is current.
void ShowHide(AnimatorController& c) {
    c.defaultState = "Hidden";
    c.states = {{"Hidden", 0, false, 1, {}, {}}, {"Show", 0.5f, false, 1, {}, {}}, {"Shown", 1, true, 1, {}, {}},
                {"Hide", 0.5f, false, 1, {}, {}}};
    c.transitions = {{"Hidden", "Show", "show"}, {"Show", "Shown", ""}, {"Shown", "Hide", "hide"},
                     {"Hide", "Hidden", ""}, {"Any", "Shown", "set_shown"}};
}

TEST(Animator, TriggersChangeStateAndExitsCarryTheShortName) {
    AnimatorController c;
    ShowHide(c);
    AnimatorMachine m;
    m.SetController(&c);
    std::vector<std::string> exits, enters;
    m.onExit = [&](const AnimatorStateInfo& s, int) {
        exits.push_back(s.name);
        EXPECT_EQ(s.shortNameHash, Animator::StringToHash(s.name));
    };
    m.onEnter = [&](const AnimatorStateInfo& s, int) { enters.push_back(s.name); };
    // Reset comes after the handlers are set, since entering Hidden here must already be recorded
    // as the first entry.
    m.Reset();
    ASSERT_EQ(m.CurrentInfo().name, "Hidden");
    m.Advance(0.1f);
    EXPECT_EQ(m.CurrentInfo().name, "Hidden") << "a state without a timed exit waits for its trigger";
    m.SetTrigger("show");
    m.Advance(0.1f);
    EXPECT_EQ(m.CurrentInfo().name, "Show");
    EXPECT_FALSE(m.IsTriggerSet("show")) << "a trigger is used up by its transition";
    m.Advance(0.55f);  // Show (entered at time 0) ends after 0.5 s and moves on by itself
    EXPECT_EQ(m.CurrentInfo().name, "Shown");
    EXPECT_EQ(exits, (std::vector<std::string>{"Hidden", "Show"}));
    m.SetTrigger("hide");
    m.ResetTrigger("hide");
    m.Advance(0.1f);
    EXPECT_EQ(m.CurrentInfo().name, "Shown") << "a reset trigger fires nothing";
    m.SetTrigger("hide");
    m.Advance(0.1f);
    // The step before entered Hide; 1.0 s outlasts its 0.5 s.
    m.Advance(1.0f);
    EXPECT_EQ(m.CurrentInfo().name, "Hidden");
    EXPECT_EQ(exits.back(), "Hide");
    m.SetTrigger("set_shown");
    m.Advance(0.01f);
    EXPECT_EQ(m.CurrentInfo().name, "Shown") << "transitions from Any";
    EXPECT_EQ(enters.front(), "Hidden");
}

}  // namespace
}  // namespace tf
