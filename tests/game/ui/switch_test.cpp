/*
 * Checks that a Switch keeps active only the object of its current state, out of on, none and off.
 * Make wires the objects while their parent is inactive, so the references are set when the switch
 * wakes and applies its start state; the tests then change the state and compare the active flags
 * through Shows.
 */
#include "game/hazards/switch.h"

#include "tests/game/core/test_world.h"

namespace tf {
namespace {

class SwitchTest : public test::WorldTest {
protected:
    Switch* Make(bool withNone = true) {
        GameObject* go = GameObject::Create("Switch");
        go->SetActive(false);
        on = GameObject::Create("On", go->transform());
        none = withNone ? GameObject::Create("None", go->transform()) : nullptr;
        off = GameObject::Create("Off", go->transform());
        auto* s = go->AddComponent<Switch>();
        s->OnObject = on;
        s->NoneObject = none;
        s->OffObject = off;
        go->SetActive(true);
        return s;
    }
    // Without a none object b is ignored, so the same helper serves the switch built by
    // Make(false).
    bool Shows(bool a, bool b, bool c) const {
        return on->activeSelf() == a && (!none || none->activeSelf() == b) && off->activeSelf() == c;
    }
    GameObject *on = nullptr, *none = nullptr, *off = nullptr;
};

TEST_F(SwitchTest, ExactlyTheObjectOfTheStateIsActive) {
    Switch* s = Make();
    EXPECT_TRUE(Shows(false, true, false)) << "the start state is applied on waking";
    s->SetState(true);
    EXPECT_EQ(s->State(), SwitchState::On);
    EXPECT_TRUE(Shows(true, false, false));
    EXPECT_TRUE(s->Active(SwitchState::On));
    on->SetActive(false);  // something else touched it
    s->SetState(true);     // unchanged: not applied again
    EXPECT_FALSE(on->activeSelf());
    s->SetOff();
    EXPECT_TRUE(Shows(false, false, true));
    s->SetNone();
    EXPECT_TRUE(Shows(false, true, false));
}

TEST_F(SwitchTest, MissingObjectsAreSkipped) {
    Switch* s = Make(false);
    s->SetNone();
    s->SetOn();
    EXPECT_TRUE(Shows(true, false, false));
    EXPECT_FALSE(s->Active(SwitchState::None));
}

}  // namespace
}  // namespace tf
