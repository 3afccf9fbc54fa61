// The show/hide kinds driven through the contract: never-active objects, long particles, trails,
// animation states and alpha-modifier ramps.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/random.h"
#include "engine/render/animator.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/effects/showhide/alpha_modifier_show_hide.h"
#include "game/effects/showhide/animation_show_hide.h"
#include "game/effects/showhide/light_show_hide.h"
#include "game/effects/showhide/panel_show_hide.h"
#include "game/effects/showhide/particle_emission_show_hide.h"
#include "game/effects/showhide/scale_show_hide.h"
#include "game/effects/showhide/trail_show_hide.h"
#include "game/effects/visual/movers.h"
#include "game/effects/visual/particle_helper.h"
#include "tests/game/core/test_world.h"

namespace tf {
namespace {

using S = ShowHideState;

class KindsTest : public test::WorldTest {
protected:
    // Steps frames until done() is true and returns how many it took, so frames * dt is the time
    // waited. The condition is tested first, so 0 means it held already. Reaching the limit (500
    // frames, 10 s at 0.02) returns normally, and callers must check the result themselves.
    template <class F>
    int FramesUntil(F&& done, int limit = 500, float dt = 0.02f) {
        int n = 0;
        while (!done() && n < limit) {
            Frames(1, dt);
            ++n;
        }
        return n;
    }
};

// A ramp kind switched back and forth turns its running ramp in place. What it shows frame by
// frame, its states, its completions and the random stream must be those of the kind halted first
// at every switch (which starts a new ramp each time).
TEST_F(KindsTest, ARampKindSwitchedWhileItRunsShowsWhatAHaltedOneWould) {
    // make builds the effect on the given object and stores in the probe a reader for the one
    // value that the ramp changes.
    struct Case {
        const char* name;
        std::function<BaseShowHide*(GameObject*, std::function<float()>*)> make;
    };
    const Case cases[] = {
        {"ScaleShowHide", [](GameObject* go, std::function<float()>* probe) {
             // The y scale runs from 0 to 1 while x and z run the other way; the probe follows y
             // only. Show and hide last differently, so turning round also has to change the pace.
             auto* e = go->AddComponent<ScaleShowHide>();
             Transform* item = GameObject::Create("Item", go->transform())->transform();
             e->Items = {item};
             e->StartScale = {1, 0, 1};
             e->TargetScale = {0, 1, 0};
             e->ShowDuration = 0.2f;
             e->HideDuration = 0.3f;
             *probe = [item] { return item->localScale().y; };
             return e;
         }},
        {"LightShowHide", [](GameObject* go, std::function<float()>* probe) {
             auto* e = go->AddComponent<LightShowHide>();
             auto* light = GameObject::Create("Light", go->transform())->AddComponent<Light2D>();
             light->intensity = 2;
             e->_light = light;
             e->_intensityDuration = 0.12f;
             *probe = [light] { return light->intensity; };
             return e;
         }},
        {"AlphaModifierShowHide", [](GameObject* go, std::function<float()>* probe) {
             auto* e = go->AddComponent<AlphaModifierShowHide>();
             GameObject* c = GameObject::Create("Faded", go->transform());
             c->AddComponent<SpriteRenderer>();
             auto* fade = c->AddComponent<AlphaModifier>();
             e->AlphaModifiers = {fade};
             e->ShowDuration = 0.08f;
             e->HideDuration = 0.18f;
             *probe = [fade] { return fade->Alpha(); };
             return e;
         }},
    };
    // Frames at which the effect is told to show (true) or hide, some while a ramp runs, one of them
    // twice in the same frame.
    const std::vector<std::pair<int, bool>> switches = {{0, true},   {3, false}, {5, true}, {6, false},
                                                        {6, true},   {8, false}, {30, true}, {32, false},
                                                        {33, true}, {60, false}};
    Frames(1);  // so the first ramp step sees a frame time
    for (const Case& c : cases) {
        // Index 0 is the run whose ramp is turned in place, index 1 the run halted before every
        // switch.
        std::vector<std::pair<S, float>> seen[2];
        int done[2] = {0, 0};
        float draws[2] = {0, 0};
        for (int halted = 0; halted < 2; ++halted) {
            // Both runs start from the same seed. The value drawn after each run is equal only if
            // both took the same number of random values on the way.
            Random::InitState(3);
            std::function<float()> probe;
            GameObject* go = GameObject::Create(c.name);
            BaseShowHide* e = c.make(go, &probe);
            e->InitState(S::Hidden, false);
            // InitState with false leaves the look alone, so SetHidden puts the effect in its
            // hidden look before frame 0.
            e->SetHidden();
            for (int frame = 0; frame < 90; ++frame) {
                // The whole list is searched in each frame because frame 6 has two entries: hide
                // and then show, applied in that order before the frame is stepped.
                for (const auto& [at, show] : switches) {
                    if (at != frame) continue;
                    // This Stop is the only difference between the two runs.
                    if (halted) e->Stop();
                    if (show) {
                        // halted is captured by value because the callback runs frames later; done
                        // outlives both runs and is captured by reference.
                        e->Show([&done, halted] { ++done[halted]; });
                    } else {
                        e->Hide([&done, halted] { ++done[halted]; });
                    }
                }
                Frames(1);
                seen[halted].emplace_back(e->State(), probe());
            }
            draws[halted] = Random::Value();
            Destroy(go);
        }
        // The values are compared exactly, without tolerance, so a ramp turned in place has to
        // compute the very numbers a new ramp would.
        EXPECT_EQ(seen[0], seen[1]) << c.name;
        EXPECT_EQ(done[0], done[1]) << c.name;
        EXPECT_EQ(draws[0], draws[1]) << c.name;
        // The last hide is at frame 60 and 30 frames follow, 0.6 s, which is more than the longest
        // hide of 0.3 s.
        EXPECT_EQ(seen[0].back().first, S::Hidden) << c.name;
        // The hide of frame 8 has 0.44 s before the next switch and the show of frame 33 has 0.54
        // s, so these run to their end, while the short ones are cut off.
        EXPECT_GE(done[0], 2) << c.name;  // some ramps ran to their end
    }
}

// ---- kinds driven before their object was ever active ----

TEST_F(KindsTest, KindsOnANeverActiveObjectShowAndHideWithoutCrashing) {
    // make only builds and wires the effect. It runs on an inactive object, so no kind may count
    // on having woken before its first operation.
    struct Case {
        const char* name;
        std::function<BaseShowHide*(GameObject*)> make;
    };
    const Case cases[] = {
        {"ScaleShowHide", [](GameObject* go) {
             auto* e = go->AddComponent<ScaleShowHide>();
             e->Items = {GameObject::Create("Item", go->transform())->transform()};
             e->ShowDuration = e->HideDuration = 0.1f;
             return e;
         }},
        {"LightShowHide", [](GameObject* go) {
             auto* e = go->AddComponent<LightShowHide>();
             auto* light = GameObject::Create("Light", go->transform())->AddComponent<Light2D>();
             light->intensity = 2;
             e->_light = light;
             e->_intensityDuration = 0.1f;
             return e;
         }},
        {"AlphaModifierShowHide", [](GameObject* go) {
             auto* e = go->AddComponent<AlphaModifierShowHide>();
             GameObject* c = GameObject::Create("Faded", go->transform());
             c->AddComponent<SpriteRenderer>();
             e->AlphaModifiers = {c->AddComponent<AlphaModifier>()};
             e->ShowDuration = e->HideDuration = 0.1f;
             return e;
         }},
        {"TrailShowHide", [](GameObject* go) {
             auto* e = go->AddComponent<TrailShowHide>();
             auto* t = GameObject::Create("Trail", go->transform())->AddComponent<TrailRenderer>();
             t->time = 0.1f;
             e->Trails = {t};
             return e;
         }},
        {"PanelShowHide", [](GameObject* go) {
             auto* e = go->AddComponent<PanelShowHide>();
             GameObject* panel = GameObject::Create("Panel", go->transform());
             e->_panel = RectTransform::Ensure(panel);
             GameObject* content = GameObject::Create("Content", panel->transform());
             content->AddComponent<Image>();
             e->_content = content->AddComponent<AlphaModifier>();
             auto* data = AssetDatabase::Create<ShowHidePanelData>("Panel");
             data->SizeDuration = data->AlphaDuration = 0.05f;
             e->Settings = data;
             return e;
         }},
    };
    for (const Case& c : cases) {
        for (const char* op : {"SetHidden", "SetShown", "Show"}) {
            // Two levels are inactive: the holder, which the test switches on later, and the
            // effect's own object, which the test leaves off. Whatever turns that one on has to
            // come from the effect.
            GameObject* holder = GameObject::Create(c.name);
            holder->SetActive(false);
            GameObject* go = GameObject::Create("Effect", holder->transform());
            go->SetActive(false);
            BaseShowHide* e = c.make(go);
            e->InitState(S::Hidden, false);
            int done = 0;
            // A std::string makes the comparisons below compare text instead of pointers.
            const std::string o = op;
            if (o == "SetHidden") e->SetHidden();
            if (o == "SetShown") e->SetShown();
            if (o == "Show") e->Show([&] { ++done; });
            holder->SetActive(true);
            // Only Show passes a callback. The two set operations therefore run all 50 frames, one
            // second in which start-up could disturb the state, and must still be where they were
            // put.
            FramesUntil([&] { return done > 0; }, 50);
            const S expected = o == "SetHidden" ? S::Hidden : S::Shown;
            EXPECT_EQ(e->State(), expected) << c.name << " " << op;
            if (o == "Show") {
                EXPECT_EQ(done, 1) << c.name;
            }
            // Effects that ended up Shown must also hide from there, which exercises the way back
            // on an object that began inactive.
            if (o != "SetHidden") {
                e->Hide([&] { ++done; });
                FramesUntil([&] { return e->State() == S::Hidden; }, 50);
                EXPECT_EQ(e->State(), S::Hidden) << c.name << " " << op;
            }
        }
    }
}

TEST_F(KindsTest, LightShowHideTakesTheDesignerIntensityAtFirstUse) {
    GameObject* go = GameObject::Create("Lamp");
    go->SetActive(false);
    auto* light = GameObject::Create("Light")->AddComponent<Light2D>();
    light->intensity = 3;
    auto* e = go->AddComponent<LightShowHide>();
    e->_light = light;
    // The first operation takes the light's present 3 as its full intensity, although the
    // component has not woken yet.
    e->SetShown();
    EXPECT_FLOAT_EQ(light->intensity, 3.0f);
    e->SetHidden();
    EXPECT_FLOAT_EQ(light->intensity, 0.0f);
    // Waking happens while the light is at 0. If the full intensity were read again at this point,
    // the next SetShown would leave the lamp dark.
    go->SetActive(true);
    e->SetShown();
    EXPECT_FLOAT_EQ(light->intensity, 3.0f) << "waking later does not take the hidden intensity";
}

// ---- particles ----

TEST_F(KindsTest, ParticleHelperReadsTheLargestValueOfEveryMode) {
    auto* p = GameObject::Create("P")->AddComponent<ParticleSystem>();
    // expected is the largest lifetime after the multiplier. The falling curve from 1 to 0 scaled
    // by 2 gives 2, the curves 0.5 and 3 give 3, and the constant 2 with multiplier 1.5 gives 3.
    const struct {
        const char* name;
        MinMaxCurve lifetime;
        float multiplier;
        float expected;
    } cases[] = {
        {"constant", MinMaxCurve(1.5f), 1, 1.5f},
        {"two constants", MinMaxCurve::Between(0.5f, 2.5f), 1, 2.5f},
        {"curve", MinMaxCurve::FromCurve(AnimationCurve::Linear(0, 1, 1, 0), 2), 1, 2.0f},
        {"two curves", MinMaxCurve::BetweenCurves(AnimationCurve::Constant(0, 1, 0.5f), AnimationCurve::Constant(0, 1, 3)), 1,
         3.0f},
        {"with a multiplier", MinMaxCurve(2.0f), 1.5f, 3.0f},
    };
    for (auto& c : cases) {
        p->main.startLifetime = c.lifetime;
        p->main.startLifetimeMultiplier = c.multiplier;
        // The same curve also serves as the start delay, which the lifetime multiplier does not
        // touch.
        p->main.startDelay = c.lifetime;
        EXPECT_FLOAT_EQ(ParticleHelper::ParticlesMaxLifetime({p}), c.expected) << c.name;
        // Dividing by the multiplier recovers the bare delay: in the last case 3 / 1.5 = 2.
        EXPECT_FLOAT_EQ(ParticleHelper::ParticlesMaxDelay({p}), c.expected / c.multiplier) << c.name;
    }
    EXPECT_FLOAT_EQ(ParticleHelper::ParticlesMaxLifetime({}), 0.0f);
    // With all three parts switched off nothing adds to the time, even though the system has a
    // lifetime and a delay.
    EXPECT_FLOAT_EQ(ParticleHelper::ParticleMaxTime({p}, false, false, false), 0.0f);
}

TEST_F(KindsTest, ParticleHideWaitsForTheLongestCurveLifetime) {
    GameObject* go = GameObject::Create("Dust");
    auto* p = go->AddComponent<ParticleSystem>();
    p->main.duration = 0.5f;
    // The curve is constantly 1 with a scale of 2, so each particle lives 2 s. Reading the curve
    // without its scale would end the hide a second early.
    p->main.startLifetime = MinMaxCurve::FromCurve(AnimationCurve::Constant(0, 1, 1), 2);
    auto* e = go->AddComponent<ParticleEmissionShowHide>();
    e->ParticleSystems = {p};
    e->InitState(S::Hidden, false);
    e->Show();
    Frames(10);
    int hidden = 0;
    e->Hide([&] { ++hidden; });
    const int frames = FramesUntil([&] { return hidden > 0; });
    // 0.5 s of duration plus 2 s of life is 125 frames; the tolerance allows about two frames
    // either way.
    EXPECT_NEAR(frames * 0.02f, 2.5f, 0.05f) << "duration plus the 2 s a particle can live";
    EXPECT_FALSE(go->activeSelf());
}

// ---- trails ----

TEST_F(KindsTest, TrailHideStopsEmittingAndWaitsTheLongestTrail) {
    // The trails have different times so that the wait must follow the longer one, and they sit on
    // child objects so that their switching off can be checked apart from the effect's own.
    GameObject* go = GameObject::Create("Trails");
    auto* a = GameObject::Create("A", go->transform())->AddComponent<TrailRenderer>();
    auto* b = GameObject::Create("B", go->transform())->AddComponent<TrailRenderer>();
    a->time = 0.2f;
    b->time = 0.5f;
    auto* e = go->AddComponent<TrailShowHide>();
    e->Trails = {a, b};
    e->InitState(S::Shown, false);
    Frames(2);
    int hidden = 0;
    e->Hide([&] { ++hidden; });
    EXPECT_FALSE(a->emitting) << "the newest piece fades out instead of being cut";
    EXPECT_FALSE(b->emitting);
    // 0.4 s is past the first trail's 0.2 s but short of the second's 0.5 s, so the hide must
    // still be waiting.
    Frames(20);
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(b->gameObject()->activeSelf()) << "active while the trail runs out";
    const int frames = FramesUntil([&] { return hidden > 0; });
    // The 20 frames already stepped count as well: five more make 25, which is 0.5 s.
    EXPECT_NEAR((20 + frames) * 0.02f, 0.5f, 0.05f);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_FALSE(go->activeSelf());

    // A show during the wait cancels it: the hide never completes.
    e->Show();
    // Show switches emitting and the child objects back on inside the call, undoing what the
    // finished hide left.
    EXPECT_TRUE(a->emitting && b->gameObject()->activeSelf());
    int second = 0;
    e->Hide([&] { ++second; });
    Frames(5);
    e->Show();
    // 0.8 s is longer than the whole 0.5 s wait. A hide timer left running would fire in this time
    // and switch the object off.
    Frames(40);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(e->State(), S::Shown);
    EXPECT_TRUE(go->activeSelf());
}

// ---- animation ----

class AnimationKindsTest : public KindsTest {
protected:
    // Show, Shown and Hide carry the behaviour and Hidden does not, which is the three that a
    // later test counts. The set_ triggers can be taken from any state, so a set operation does
    // not depend on where the animator is.
    AnimatorController* Controller() {
        auto* c = AssetDatabase::Create<AnimatorController>("Pop");
        const std::vector<std::string> b{"StateChangeBehaviour"};
        c->defaultState = "Hidden";
        c->states = {{"Hidden", 0, false, 1, {}, {}},
                     {"Show", 0.2f, false, 1, {}, b},
                     {"Shown", 1, true, 1, {}, b},
                     {"Hide", 0.2f, false, 1, {}, b}};
        c->transitions = {{"Hidden", "Show", "show"},       {"Show", "Shown", ""},
                          {"Shown", "Hide", "hide"},        {"Hide", "Hidden", ""},
                          {"Any", "Shown", "set_shown"},    {"Any", "Hidden", "set_hidden"}};
        return c;
    }
    // Its controller set before it wakes, as content does.
    Animator* MakeAnimator(GameObject* go) {
        // Remembers the object's own state, so one that was inactive stays inactive and the caller
        // can add the effect before anything wakes.
        const bool was = go->activeSelf();
        go->SetActive(false);
        auto* a = go->AddComponent<Animator>();
        a->Controller = Controller();
        go->SetActive(was);
        return a;
    }
};

TEST_F(AnimationKindsTest, ShowAndHideCompleteThroughTheirOwnStatesBehaviours) {
    GameObject* go = GameObject::Create("Card");
    go->SetActive(false);
    Animator* a = MakeAnimator(go);
    auto* e = go->AddComponent<AnimationShowHide>();
    e->InitState(S::Hidden, false);
    go->SetActive(true);
    // Each state has its own behaviour instance. An effect listening to just one of them would
    // miss the exit of Show or of Hide.
    ASSERT_EQ(a->GetBehaviours<StateChangeBehaviour>().size(), 3u);
    int shown = 0, hidden = 0;
    e->Show([&] { ++shown; });
    FramesUntil([&] { return shown > 0; }, 50);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(e->State(), S::Shown);
    e->Hide([&] { ++hidden; });
    FramesUntil([&] { return hidden > 0; }, 50);
    EXPECT_EQ(hidden, 1) << "the hide state's own behaviour is heard too";
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(AnimationKindsTest, OnlyExitsOfShowAndHideOfItsOwnAnimatorComplete) {
    GameObject* go = GameObject::Create("Card");
    Animator* a = MakeAnimator(go);
    auto* e = go->AddComponent<AnimationShowHide>();
    e->InitState(S::Hidden, false);
    Frames(1);
    GameObject* other = GameObject::Create("Other");
    Animator* b = MakeAnimator(other);
    Frames(1);
    int shown = 0;
    e->Show([&] { ++shown; });
    const auto behaviours = a->GetBehaviours<StateChangeBehaviour>();
    ASSERT_FALSE(behaviours.empty());
    // The exits are reported by hand, so it does not matter which instance is taken; the animator
    // and the state name passed along decide whether the exit counts.
    auto* beh = behaviours.front();
    AnimatorStateInfo info;
    info.name = "Shown";
    // Shown carries the behaviour too, so its exits do reach the effect and have to be filtered
    // out by name.
    beh->OnStateExit(*a, info, 0);
    EXPECT_EQ(shown, 0) << "an exit of \"Shown\" completes nothing";
    info.name = "Show";
    // The state name is the right one now, which leaves the animator as the only ground for
    // ignoring this exit.
    beh->OnStateExit(*b, info, 0);
    EXPECT_EQ(shown, 0) << "another animator's exit is ignored";
    e->Stop();
    Frames(30);
    EXPECT_EQ(shown, 0) << "a stopped show never completes";

    // A re-enable drops a pending completion.
    int late = 0;
    e->Show([&] { ++late; });
    go->SetActive(false);
    go->SetActive(true);
    beh->OnStateExit(*a, info, 0);
    EXPECT_EQ(late, 0);
}

TEST_F(AnimationKindsTest, OneShotCompletesOncePerPlayWithoutGatheringHandlers) {
    GameObject* go = GameObject::Create("Message");
    go->SetActive(false);
    MakeAnimator(go);
    auto* e = go->AddComponent<AnimationShow>();
    go->SetActive(true);
    Frames(1);
    // Counted after the first wake, so the listeners the effect needs are included and only growth
    // through later plays would show.
    const size_t listeners = e->ListenerCount();
    int done = 0;
    // Each round plays, ends and switches the object on again. Were a handler added per play or
    // per activation, one exit would be heard several times, and done could run ahead of play.
    for (int play = 1; play <= 5; ++play) {
        e->ShowHide([&] { ++done; });
        FramesUntil([&] { return !e->IsShow(); }, 60);
        EXPECT_EQ(done, play);
        // The completion deactivated it; the animator is sent back to rest for the next play.
        go->SetActive(true);
        go->GetComponent<Animator>()->SetTrigger("set_hidden");
        // These frames let the animator act on the trigger, so the next play starts from Hidden.
        Frames(2);
    }
    EXPECT_EQ(e->ListenerCount(), listeners) << "no handler growth";
    Destroy(go);
    Frames(1);
}

// ---- alpha modifier kinds ----

TEST_F(KindsTest, AlphaModifierShowHideDrivesTheChosenFactorAndTheChosenObjects) {
    GameObject* holder = GameObject::Create("Holder");
    holder->SetActive(false);
    // The effect and its target are siblings, so the test can tell apart which of the two objects
    // gets switched.
    GameObject* own = GameObject::Create("Effect", holder->transform());
    GameObject* target = GameObject::Create("Target", holder->transform());
    auto* s = target->AddComponent<SpriteRenderer>();
    auto* m = target->AddComponent<AlphaModifier>();
    auto* e = own->AddComponent<AlphaModifierShowHide>();
    e->AlphaModifiers = {m};
    e->AlphaMaster = true;
    e->ChangeActive = false;
    e->ShowDuration = 1;
    e->HideDuration = 2;
    e->InitState(S::Hidden, false);
    holder->SetActive(true);
    e->SetHidden();
    EXPECT_FLOAT_EQ(m->AlphaMaster(), 0.0f);
    EXPECT_FLOAT_EQ(m->Alpha(), 1.0f) << "only the master is written";
    EXPECT_TRUE(own->activeSelf() && target->activeSelf()) << "ChangeActive off never switches objects";
    e->Show();
    Frames(25);  // 0.5 s
    // 0.5 s of a 1 s show is half-way; the tolerance covers one frame, which is 0.02.
    EXPECT_NEAR(m->AlphaMaster(), 0.5f, 0.03f);
    int hidden = 0;
    e->Hide([&] { ++hidden; });
    const int frames = FramesUntil([&] { return hidden > 0; });
    // The hide starts from 0.5 and not from 1, so it needs half of its 2 s: 1 s, or 50 frames.
    EXPECT_NEAR(frames * 0.02f, 1.0f, 0.05f) << "half the hide from half way";
    // The sprite ends transparent although Alpha is still 1, because the master factor alone is
    // enough to bring it to 0.
    EXPECT_FLOAT_EQ(s->color.a, 0.0f);
}

TEST_F(KindsTest, AlphaModifierShowRunsFromZeroEveryPlay) {
    GameObject* go = GameObject::Create("Flash");
    go->AddComponent<SpriteRenderer>();
    auto* m = go->AddComponent<AlphaModifier>();
    // The effect sits apart from the object it fades, and it is inactive until its fields are set.
    GameObject* effect = GameObject::Create("Effect");
    effect->SetActive(false);
    auto* e = effect->AddComponent<AlphaModifierShow>();
    e->AlphaModifiers = {m};
    e->ShowDuration = 0.2f;
    effect->SetActive(true);
    for (int play = 0; play < 2; ++play) {
        int done = 0;
        e->ShowHide([&] { ++done; });
        // Read in the same frame as the start. The first play ended at the other end of the ramp,
        // so the second has to go back to the beginning and not carry on from the old value.
        EXPECT_LT(m->Alpha(), 0.15f) << "play " << play;
        FramesUntil([&] { return done > 0; }, 50);
        EXPECT_EQ(done, 1);
        // Both objects are switched on again so that each play starts from the same conditions;
        // the last lines show that ending a play switches the faded object off.
        e->gameObject()->SetActive(true);
        go->SetActive(true);
    }
    e->ShowHide();
    Frames(3);
    // Three frames are 0.06 s of a 0.2 s play, so this cuts it off part-way: the value must fall
    // to 0 at once and the faded object go off.
    e->SetHidden();
    EXPECT_FLOAT_EQ(e->Value(), 0.0f);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(KindsTest, PanelContentKeepsItsAuthoredOpacityAndFadesItsChildren) {
    GameObject* root = GameObject::Create("Root");
    GameObject* panel = GameObject::Create("Panel", root->transform());
    auto* rect = RectTransform::Ensure(panel);
    GameObject* content = GameObject::Create("Content", panel->transform());
    auto* image = content->AddComponent<Image>();
    image->color.a = 0.5f;
    auto* cm = content->AddComponent<AlphaModifier>();
    GameObject* label = GameObject::Create("Label", content->transform());
    auto* labelImage = label->AddComponent<Image>();
    label->AddComponent<AlphaModifier>();
    auto* data = AssetDatabase::Create<ShowHidePanelData>("Panel");
    data->SizeDuration = data->AlphaDuration = 0.1f;
    // Both panel kinds run over the same objects, one after the other. The second pass begins
    // after a full hide, so finding 0.5 again shows that the authored opacity was not replaced by
    // a faded value.
    for (bool standalone : {false, true}) {
        // The root is off while the component is added, so that it wakes with its panel, content
        // and settings in place.
        root->SetActive(false);
        BasePanelShowHide* e = nullptr;
        if (standalone) {
            auto* p = root->AddComponent<PanelShowHide>();
            p->_panel = rect;
            p->_content = cm;
            p->Settings = data;
            e = p;
        } else {
            auto* p = root->AddComponent<ButtonPanelShowHide>();
            p->_panel = rect;
            p->_content = cm;
            p->Settings = data;
            e = p;
        }
        e->InitState(S::Hidden, false);
        root->SetActive(true);
        e->SetHidden();
        e->Show();
        if (standalone) {
            EXPECT_FLOAT_EQ(cm->Alpha(), 0.0f) << "a show reports transparent content first";
        }
        // 0.4 s covers the 0.1 s of size and the 0.1 s of fade with room to spare.
        Frames(20);
        EXPECT_EQ(e->State(), S::Shown);
        EXPECT_FLOAT_EQ(image->color.a, 0.5f) << standalone;
        EXPECT_FLOAT_EQ(labelImage->color.a, 1.0f);
        e->Hide();
        Frames(5);
        EXPECT_LT(labelImage->color.a, 1.0f) << "a child graphic fades too";
        Frames(20);
        EXPECT_EQ(e->State(), S::Hidden);
        // Only the component is removed. The root stays for the next kind, and two effects must
        // not drive one panel together.
        Destroy(e);
        Frames(1);
        // The finished hide may leave the content and the panel switched off, so both are turned
        // on for the next pass.
        content->SetActive(true);
        panel->SetActive(true);
    }
}

// ---- the new kinds through the whole contract ----

// Each new kind is brought into each state by real driving and asked each operation; it comes to
// rest where the contract says, calls back as often as it says, and looks the part at rest.
TEST_F(AnimationKindsTest, NewKindsFollowTheWholeTransitionTable) {
    enum class Op { Show, Hide, ShowAlter, HideAlter, SetShown, SetHidden, Stop };
    struct Row {
        Op op;
        S from;
        S rest;  // once every running transition has ended; a stopped one stays where it was
        int calls;  // an alter call over a plain Show or Hide leaves that one's callback in place
    };
    // calls counts the callback of the tested operation only. SetShown, SetHidden and Stop take
    // none, so their rows are 0, while an alter call on an effect already at rest where it was
    // asked to go gives 1.
    const Row rows[] = {
        {Op::Show, S::Hidden, S::Shown, 1},       {Op::Show, S::Shown, S::Shown, 0},
        {Op::Show, S::Hide, S::Shown, 1},         {Op::Show, S::Show, S::Shown, 0},
        {Op::Hide, S::Hidden, S::Hidden, 0},      {Op::Hide, S::Shown, S::Hidden, 1},
        {Op::Hide, S::Hide, S::Hidden, 0},        {Op::Hide, S::Show, S::Hidden, 1},
        {Op::ShowAlter, S::Hidden, S::Shown, 1},  {Op::ShowAlter, S::Shown, S::Shown, 1},
        {Op::ShowAlter, S::Hide, S::Shown, 1},    {Op::ShowAlter, S::Show, S::Shown, 0},
        {Op::HideAlter, S::Hidden, S::Hidden, 1}, {Op::HideAlter, S::Shown, S::Hidden, 1},
        {Op::HideAlter, S::Hide, S::Hidden, 0},   {Op::HideAlter, S::Show, S::Hidden, 1},
        {Op::SetShown, S::Hidden, S::Shown, 0},   {Op::SetShown, S::Shown, S::Shown, 0},
        {Op::SetShown, S::Hide, S::Shown, 0},     {Op::SetShown, S::Show, S::Shown, 0},
        {Op::SetHidden, S::Hidden, S::Hidden, 0}, {Op::SetHidden, S::Shown, S::Hidden, 0},
        {Op::SetHidden, S::Hide, S::Hidden, 0},   {Op::SetHidden, S::Show, S::Hidden, 0},
        {Op::Stop, S::Hidden, S::Hidden, 0},      {Op::Stop, S::Shown, S::Shown, 0},
        {Op::Stop, S::Hide, S::Hide, 0},          {Op::Stop, S::Show, S::Show, 0},
    };
    struct Kind {
        const char* name;
        std::function<BaseShowHide*(GameObject*)> make;
        // Whether the object looks shown (true) or hidden (false) at rest.
        std::function<bool(GameObject*)> looksShown;
        bool showsAtOnce = false;  // never rests in Show
    };
    // Each kind brings its own test of the look, because state and appearance could drift apart: a
    // state of Shown proves nothing about a sprite's alpha or a trail that still emits.
    const Kind kinds[] = {
        {"AlphaModifierShowHide",
         [](GameObject* go) {
             GameObject* target = GameObject::Create("Target", go->transform());
             target->AddComponent<SpriteRenderer>();
             auto* e = go->AddComponent<AlphaModifierShowHide>();
             e->AlphaModifiers = {target->AddComponent<AlphaModifier>()};
             e->ShowDuration = e->HideDuration = 0.1f;
             return e;
         },
         [](GameObject* go) {
             Transform* target = go->transform()->Find("Target");
             return go->activeSelf() && target->GetComponent<SpriteRenderer>()->color.a == 1.0f;
         }},
        {"TrailShowHide",
         [](GameObject* go) {
             auto* trail = GameObject::Create("Trail", go->transform())->AddComponent<TrailRenderer>();
             trail->time = 0.1f;
             auto* e = go->AddComponent<TrailShowHide>();
             e->Trails = {trail};
             return e;
         },
         [](GameObject* go) {
             // Being active is not enough for a trail: a hide stops the emitting first and
             // switches the object off later.
             Transform* trail = go->transform()->Find("Trail");
             return trail->gameObject()->activeInHierarchy() && trail->GetComponent<TrailRenderer>()->emitting;
         },
         true},
        {"AnimationShowHide",
         [this](GameObject* go) {
             MakeAnimator(go);
             return go->AddComponent<AnimationShowHide>();
         },
         [](GameObject* go) {
             return go->activeSelf() && go->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().name == "Shown";
         }},
        {"LocalMoveEffect",
         [](GameObject* go) {
             // The start position is left at its default, so x goes from 0 to 1 and equals 1
             // exactly only when the move has arrived.
             auto* e = go->AddComponent<LocalMoveEffect>();
             e->EndPosition = {1, 0, 0};
             e->Duration = 0.1f;
             return e;
         },
         [](GameObject* go) { return go->transform()->localPosition().x == 1.0f; }},
    };
    for (const Kind& kind : kinds) {
        int row = 0;
        for (const Row& r : rows) {
            const std::string where = std::string(kind.name) + " row " + std::to_string(row++);
            // Its fields set before it wakes, as content does.
            GameObject* go = GameObject::Create(kind.name);
            go->SetActive(false);
            BaseShowHide* e = kind.make(go);
            e->InitState(S::Hidden, false);
            go->SetActive(true);
            Frames(1);
            // Into the starting state: at rest, or one frame into a transition.
            if (r.from == S::Shown || r.from == S::Hide) e->SetShown();
            // A transition is entered from its opposite rest state: Show starts from Hidden, Hide
            // from Shown. A frame in between separates the set from the start.
            if (r.from == S::Hidden || r.from == S::Show) e->SetHidden();
            Frames(1);
            if (r.from == S::Show) e->Show();
            if (r.from == S::Hide) e->Hide();
            // One frame is 0.02 s of transitions that last 0.1 s, so the effect is still on its
            // way when the operation comes.
            Frames(1);
            // Such a kind is already Shown by now, so rows starting in Show cannot be set up for
            // it. The object is destroyed here because the clean-up at the end of the loop is
            // skipped.
            if (r.from == S::Show && kind.showsAtOnce) {
                Destroy(go);
                continue;
            }
            // A wrong starting state would make the rest of the row meaningless, so the whole test
            // ends here.
            ASSERT_EQ(e->State(), r.from) << where;
            int calls = 0;
            // The callback refers to a local of this pass. The object is destroyed and a frame
            // stepped before the pass ends, so no later completion can reach it.
            Callback cb = [&calls] { ++calls; };
            switch (r.op) {
                case Op::Show: e->Show(cb); break;
                case Op::Hide: e->Hide(cb); break;
                case Op::ShowAlter: e->ShowAlter(cb); break;
                case Op::HideAlter: e->HideAlter(cb); break;
                case Op::SetShown: e->SetShown(); break;
                case Op::SetHidden: e->SetHidden(); break;
                case Op::Stop: e->Stop(); break;
            }
            // 0.8 s is several times the 0.1 s transitions, so whatever was started has ended, and
            // a callback that comes twice would be counted.
            Frames(40);
            EXPECT_EQ(e->State(), r.rest) << where;
            EXPECT_EQ(calls, r.calls) << where;
            // A row stopped part-way rests in Show or Hide, where the look is somewhere between
            // and cannot be judged.
            if (r.rest == S::Shown || r.rest == S::Hidden) {
                EXPECT_EQ(kind.looksShown(go), r.rest == S::Shown) << where;
            }
            Destroy(go);
            Frames(1);
        }
    }
}

}  // namespace
}  // namespace tf
