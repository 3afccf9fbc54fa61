// The effect disabler, the glow and scanning effects, the body power controller and the movers.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/showhide/alpha_modifier_show_hide.h"
#include "game/effects/showhide/trail_show_hide.h"
#include "game/effects/visual/effect_disabler.h"
#include "game/effects/visual/glow_effects.h"
#include "game/effects/visual/movers.h"
#include "tests/support/test_world.h"
#include "tests/game/core/test_world.h"
#include "tests/game/effects/showhide/probe_effects.h"

namespace tf {
namespace {

using S = ShowHideState;
using test::ProbeShowHide;

// The time scale is global to the process, so the destructor puts it back to 1 even when a test
// leaves early through a failed assertion.
class VisualEffectsTest : public test::WorldTest {
protected:
    ~VisualEffectsTest() override { Time::SetTimeScale(1); }
};

// A one-shot that ends when the test says so.
class ProbeShow : public BaseShow {
public:
    // Unlike test::ProbeShow, this one keeps no playing flag: each End reports a completion,
    // whether or not the effect was started.
    void End() { OnCompleted(); }

protected:
    void OnShowHide() override {}
    void OnSetHidden() override {}
    void OnStop() override {}
};

// ---- EffectDisabler ----

TEST_F(VisualEffectsTest, DisablerReportsOnlyWhenEveryMemberHasFinished) {
    auto* shot = GameObject::Create("Shot")->AddComponent<ProbeShow>();
    auto* fx = GameObject::Create("Fx")->AddComponent<ProbeShowHide>();
    fx->InitState(S::Shown, false);
    // Each list carries a null next to its real member. The nulls must be skipped, or the count of
    // unfinished effects could not reach zero.
    EffectDisabler d({shot, nullptr}, {fx, nullptr});
    d.Show();
    EXPECT_TRUE(shot->IsShow());
    int reported = 0;
    d.Hide([&] { ++reported; });
    // The first of two members to finish. The report has to wait for the one-shot too, since Hide
    // counts both lists.
    fx->Finish();
    EXPECT_EQ(reported, 0) << "the one-shot still plays";
    shot->End();
    EXPECT_EQ(reported, 1);
    d.Dispose();
}

TEST_F(VisualEffectsTest, DisablerWithoutEffectsReportsAtOnceAndASecondHideReplacesTheCallback) {
    EffectDisabler empty({}, {});
    int n = 0;
    // With nothing to wait for, the callback runs inside Hide itself, so n is 1 before any frame
    // passes.
    empty.Hide([&] { ++n; });
    EXPECT_EQ(n, 1);

    auto* fx = GameObject::Create("Fx")->AddComponent<ProbeShowHide>();
    fx->InitState(S::Shown, false);
    EffectDisabler d({}, {fx});
    int first = 0, second = 0;
    d.Hide([&] { ++first; });
    // The effect is still hiding from the first call. Its single Finish must report to the second
    // callback alone.
    d.Hide([&] { ++second; });
    fx->Finish();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(VisualEffectsTest, DisablerKeepsAHideStartedFromItsOwnCallback) {
    auto* fx = GameObject::Create("Fx")->AddComponent<ProbeShowHide>();
    fx->InitState(S::Shown, false);
    EffectDisabler d({}, {fx});
    int inner = 0;
    d.Hide([&] {
        // Back to Shown, so that the nested Hide has a real transition to wait for instead of an
        // effect that is already hidden.
        fx->InitState(S::Shown, false);  // shown again by somebody, then hidden anew
        d.Hide([&] { ++inner; });
    });
    // Runs the outer callback, which parks a new hide in the probe. The disabler must not clear
    // its stored callback after calling it, or the nested one would be lost and the second Finish
    // would report nothing.
    fx->Finish();
    EXPECT_EQ(inner, 0);
    fx->Finish();
    EXPECT_EQ(inner, 1) << "the new callback was not erased";
}

TEST_F(VisualEffectsTest, DisablerCountsADestroyedMemberAsFinishedAndIsSilentAfterDispose) {
    auto* a = GameObject::Create("A")->AddComponent<ProbeShowHide>();
    auto* b = GameObject::Create("B")->AddComponent<ProbeShowHide>();
    a->InitState(S::Shown, false);
    b->InitState(S::Shown, false);
    EffectDisabler d({}, {a, b});
    int reported = 0;
    d.Hide([&] { ++reported; });
    a->Finish();
    // This member is destroyed in the middle of its hide and will not call back. The frames that
    // follow let the removal take effect, after which the disabler has to count it as finished:
    // one Finish plus one destruction gives one report.
    Destroy(b->gameObject());
    Frames(2);
    EXPECT_EQ(reported, 1);

    auto* c = GameObject::Create("C")->AddComponent<ProbeShowHide>();
    c->InitState(S::Shown, false);
    // Held by pointer so that the test can delete the disabler while its effect is still alive.
    auto disposed = std::make_unique<EffectDisabler>(std::vector<BaseShow*>{}, std::vector<BaseShowHide*>{c});
    int late = 0;
    disposed->Hide([&] { ++late; });
    disposed->Dispose();
    // The hide does complete here, after Dispose, so a report would show that the disabler was
    // still listening.
    c->Finish();
    Frames(2);
    EXPECT_EQ(late, 0);
    // Deleting an already disposed disabler must work too, and the frames after it would expose
    // anything still reaching for the dead object.
    disposed.reset();
    Frames(2);
}

// ---- glow, scanning, power ----

TEST_F(VisualEffectsTest, MeshGlowRisesFallsCompletesOnceAndSkipsRenderersWithoutMaterial) {
    GameObject* go = GameObject::Create("Artifact");
    // Kept inactive during setup, so that whatever runs on activation finds the materials, colour
    // and duration in place.
    go->SetActive(false);
    auto* r = go->AddComponent<MeshRenderer>();
    Material m;
    m.SetColor("_EmissionColor", Color::Black());
    r->Materials = {m};
    // A second renderer below the first, with no material to write to. It is left out, which is
    // why MeshCount is 1 and not 2.
    GameObject::Create("Bare", go->transform())->AddComponent<MeshRenderer>();
    auto* g = go->AddComponent<MeshGlowEffect>();
    g->GlowColor = {1, 0, 0, 1};
    g->GlowDuration = 0.2f;
    go->SetActive(true);
    EXPECT_EQ(g->MeshCount(), 1);
    int done = 0;
    g->Play([&] { ++done; });
    Frames(9);
    // Black emission starts at red 0 and the glow colour has red 1, so a value above 0.75 means
    // the glow is close to its peak.
    EXPECT_GT(r->material()->GetColor("_EmissionColor").r, 0.75f);
    Frames(5);
    const float mid = g->Level();
    // Adding 10 tells the callbacks apart: a final 10 means the second glow alone reported, 1
    // would mean the first alone, and 11 both.
    g->Play([&] { done += 10; });  // restarts from the current level
    EXPECT_NEAR(g->Level(), mid, 0.11f);
    // Long enough for the restarted glow to rise and fall completely, so the emission must be back
    // at the black it began with.
    Frames(40);
    EXPECT_EQ(done, 10) << "the replaced glow does not report";
    EXPECT_NEAR(r->material()->GetColor("_EmissionColor").r, 0.0f, 1e-5f);
}

TEST_F(VisualEffectsTest, ScanningSweepsWithoutNaNEvenWithoutALengthAndStopsWhenDisabled) {
    // A zero duration would turn elapsed time over duration into a division by zero, so it runs
    // next to an ordinary half second.
    for (float duration : {0.0f, 0.5f}) {
        GameObject* go = GameObject::Create("Scanner");
        go->SetActive(false);
        GameObject* line = GameObject::Create("Line", go->transform());
        auto* rect = RectTransform::Ensure(line);
        line->AddComponent<Image>();
        auto* alpha = line->AddComponent<AlphaModifier>();
        auto* s = go->AddComponent<ScanningEffect>();
        s->ScaningLine = rect;
        s->ScaningLineAlpha = alpha;
        s->StartPosition = {0, 0};
        s->EndPosition = {100, 0};
        s->ScaningDuration = duration;
        s->ShowDuration = 0.1f;
        go->SetActive(true);
        Frames(1);
        EXPECT_FLOAT_EQ(alpha->AlphaMaster(), 0.0f) << "invisible before the first play";
        s->Play();
        // A repeated Play must leave the same single sweep running as one call would.
        s->Play();
        Frames(20);
        EXPECT_TRUE(s->Sweeping());
        EXPECT_FALSE(std::isnan(rect->anchoredPosition().x));
        EXPECT_FLOAT_EQ(alpha->AlphaMaster(), 1.0f);
        if (duration == 0) {
            // Without a duration there is no path to travel, and the line sits at EndPosition.
            EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100.0f);
        }
        s->Stop();
        Frames(2);
        // Two frames after Stop the 0.1 second fade is still under way. Play has to cancel that
        // ending, or the fade would later stop the sweep that was just resumed.
        s->Play();  // back before the fade-out ended: still one sweep
        Frames(10);
        EXPECT_TRUE(s->Sweeping());
        go->SetActive(false);
        EXPECT_FALSE(s->Sweeping());
    }
}

TEST_F(VisualEffectsTest, BodyPowerScalesSizeAndMassAtTheNextStep) {
    GameObject* go = GameObject::Create("Ice");
    // The size at full power. Power scales all three axes of it, z included.
    go->transform()->SetLocalScale({2, 2, 1});
    go->AddComponent<Rigidbody2D>();
    auto* p = go->AddComponent<PhysicBodyPowerController>();
    p->_minMass = 1;
    p->_maxMass = 3;
    Frames(1);
    p->SetPower(0.5f);
    // The first frame applied the initial power of 0, and SetPower does not touch the transform,
    // so the scale still reads 0 here.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.0f) << "stored only until the next step";
    Frames(2);
    // Half power halves the original scale, 2 to 1 and z from 1 to 0.5. Mass runs between the
    // limits instead: 1 + (3 - 1) * 0.5 = 2.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(go->transform()->localScale().z, 0.5f);
    EXPECT_FLOAT_EQ(go->GetComponent<Rigidbody2D>()->mass(), 2.0f);
}

// ---- movers ----

TEST_F(VisualEffectsTest, MoversWithoutADurationStayFiniteAndBounded) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> add;
    };
    // None of these cases sets a Duration, so each component runs on its default. A new mover
    // belongs in this table as a name plus a function that adds and configures it.
    const Case cases[] = {
        {"LocalMover", [](GameObject* g) { g->AddComponent<LocalMover>()->EndPosition = {1, 1, 0}; }},
        {"RotationTimeCurve", [](GameObject* g) { g->AddComponent<RotationTimeCurve>()->MaxEuler = {0, 0, 90}; }},
        {"ScaleFixedTimeCurve", [](GameObject* g) { g->AddComponent<ScaleFixedTimeCurve>()->MaxScale = {2, 2, 1}; }},
        {"AccurateScaleEffect", [](GameObject* g) { g->AddComponent<AccurateScaleEffect>(); }},
        {"MaterialPropertyTimeCurve", [](GameObject* g) {
             g->AddComponent<SpriteRenderer>();
             auto* m = g->AddComponent<MaterialPropertyTimeCurve>();
             m->PropertyName = "_Glow";
             m->ValueCurve = AnimationCurve::Linear(0, 0, 1, 1);
             m->SetPower(1);
         }},
        {"MoverFixedTimeCurve", [](GameObject* g) {
             auto* m = g->AddComponent<MoverFixedTimeCurve>();
             m->StartPosition = GameObject::Create("A")->transform();
             m->EndPosition = GameObject::Create("B")->transform();
             m->EndPosition->SetPosition({4, 0, 0});
             m->Target = g->transform();
         }},
    };
    for (const Case& c : cases) {
        // The parent matters to components that work in local space: RotationTimeCurve, for one,
        // ignores its local setting on a root object.
        GameObject* go = GameObject::Create(c.name, GameObject::Create("Parent")->transform());
        c.add(go);
        Frames(20);
        const Vec3 p = go->transform()->position();
        const Vec3 e = go->transform()->eulerAngles();
        const Vec3 s = go->transform()->localScale();
        for (float v : {p.x, p.y, e.z, s.x, s.y})
            EXPECT_TRUE(std::isfinite(v)) << c.name;
        if (auto* r = go->GetComponent<SpriteRenderer>()) {
            // The curve climbs from 0 to 1, so reading 1 at full power means that a missing
            // duration uses the end of the curve and not its start.
            EXPECT_FLOAT_EQ(r->EffectiveFloat("_Glow"), 1.0f);
        }
        if (auto* m = go->GetComponent<MoverFixedTimeCurve>()) {
            EXPECT_FLOAT_EQ(m->Elapsed(), 0.0f) << "no growing time";
        }
    }
}

TEST_F(VisualEffectsTest, LocalMoverSkipsOneFrameAtTheWrapAndRestartsOnEnable) {
    GameObject* go = GameObject::Create("Bob");
    auto* m = go->AddComponent<LocalMover>();
    m->EndPosition = {1, 0, 0};
    m->Duration = 1;
    const float dt = 1.0f / 60;
    int still = 0;
    float last = go->transform()->localPosition().x;
    // Steps of 1/60 reach the duration of 1 after about 60 frames. Seventy frames therefore
    // contain one wrap, and the next one, near 120, stays out of range.
    for (int i = 0; i < 70; ++i) {
        Frames(1, dt);
        const float x = go->transform()->localPosition().x;
        // The first frame is left out because it is compared with the position from before the
        // mover ran.
        if (i > 0 && x == last) ++still;
        last = x;
    }
    EXPECT_EQ(still, 1);
    go->SetActive(false);
    go->SetActive(true);
    Frames(1, dt);
    // The run starts over from zero elapsed time: one frame along a path of length 1 lasting 1
    // second gives x = dt, about 0.0167.
    EXPECT_NEAR(go->transform()->localPosition().x, dt, 1e-4f);
}

TEST_F(VisualEffectsTest, RotationIsLocalOnlyUnderAParent) {
    GameObject* root = GameObject::Create("Loose");
    auto* r = root->AddComponent<RotationTimeCurve>();
    r->SetLocal(true);
    EXPECT_FALSE(r->Local()) << "without a parent Local = true is ignored";

    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetEulerAngles({0, 0, 30});
    GameObject* child = GameObject::Create("Child", parent->transform());
    auto* c = child->AddComponent<RotationTimeCurve>();
    // Equal limits make the angle 10 at any point of the curve, so the checks do not depend on
    // timing.
    c->MinEuler = c->MaxEuler = {0, 0, 10};
    c->Duration = 1;
    c->SetLocal(true);
    Frames(1);
    // Under a parent turned by 30, a local 10 is a world 40. After the switch below, a world 10 is
    // a local -20, so neither check can pass in the wrong space.
    EXPECT_NEAR(child->transform()->localEulerAngles().z, 10.0f, 1e-3f);
    c->SetLocal(false);
    Frames(1);
    EXPECT_NEAR(child->transform()->eulerAngles().z, 10.0f, 1e-3f);
}

TEST_F(VisualEffectsTest, MaterialCurveWritesPowerTimesMultiplierTimesTheCurveAndKeepsTheBlock) {
    GameObject* go = GameObject::Create("Stone");
    auto* r = go->AddComponent<SpriteRenderer>();
    // Set before the curve runs, to show that writing one property leaves the others in the block
    // alone.
    r->propertyBlock().SetColor("_Color", {1, 0, 0, 1});
    auto* m = go->AddComponent<MaterialPropertyTimeCurve>();
    m->PropertyName = "_Glow";
    // A flat curve takes time out of the result: 0.5 power * 2 multiplier * 0.4 = 0.4.
    m->ValueCurve = AnimationCurve::Constant(0, 1, 0.4f);
    m->ValueMultiplier = 2;
    m->Duration = 1;
    Frames(1);
    EXPECT_FLOAT_EQ(r->EffectiveFloat("_Glow"), 0.0f) << "power 0 writes 0";
    m->SetPower(0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(r->EffectiveFloat("_Glow"), 0.4f);
    EXPECT_EQ(r->EffectiveColor("_Color"), Color(1, 0, 0, 1));
}

TEST_F(VisualEffectsTest, FixedMoverAdvancesAStepPerFrameAndStandsStillWhilePaused) {
    // Builds a fresh path from x = 0 to x = 10 on each call and returns how far the target got, so
    // the runs do not influence each other.
    auto run = [&](float dt, int frames, float timeScale) {
        GameObject* a = GameObject::Create("A");
        GameObject* b = GameObject::Create("B");
        b->transform()->SetPosition({10, 0, 0});
        GameObject* t = GameObject::Create("T");
        auto* m = t->AddComponent<MoverFixedTimeCurve>();
        m->StartPosition = a->transform();
        m->EndPosition = b->transform();
        m->Target = t->transform();
        // Much longer than the one second simulated, so no run reaches the end of the path and the
        // distances stay comparable.
        m->Duration = 10;
        Time::SetTimeScale(timeScale);
        Frames(frames, dt);
        Time::SetTimeScale(1);
        return t->transform()->position().x;
    };
    const float at50 = run(0.02f, 50, 1);    // one second at 50 fps
    const float at100 = run(0.01f, 100, 1);  // one second at 100 fps
    // Both runs cover one second, yet the one with twice the frames goes twice as far: the mover
    // adds a fixed step per frame and ignores the frame's length.
    EXPECT_NEAR(at100, 2 * at50, 1e-3f);
    EXPECT_FLOAT_EQ(run(0.02f, 50, 0), 0.0f) << "paused: no movement";
}

TEST_F(VisualEffectsTest, StoppedLocalMoveNeverCompletesAndSetsJump) {
    GameObject* go = GameObject::Create("Drawer");
    go->SetActive(false);
    auto* e = go->AddComponent<LocalMoveEffect>();
    e->EndPosition = {0, 5, 0};
    e->Duration = 0.2f;
    // The starting state is set before activation, with the object at y = 0, which becomes the
    // hidden position. EndPosition is the shown one.
    e->InitState(S::Hidden, false);
    go->SetActive(true);
    int done = 0;
    e->Show([&] { ++done; });
    Frames(3);
    // Three frames in, the ramp has begun but not ended, so the stop catches it between 0 and 5.
    e->Stop();
    const float y = go->transform()->localPosition().y;
    // Well past the 0.2 seconds a full ramp takes, so a ramp or callback that survived the stop
    // would show by now.
    Frames(30);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(e->State(), S::Show) << "a stop leaves the state where it was";
    EXPECT_GT(y, 0.0f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, y) << "the ramp halts";
    e->SetShown();
    // Checked with no frame in between: the set calls move the object at once, even from the
    // halted ramp.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 5.0f);
    e->SetHidden();
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 0.0f);
}

TEST_F(VisualEffectsTest, PositionCopierFollowsAndOutlivesItsTarget) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({3, 4, 0});
    auto* c = GameObject::Create("Copy")->AddComponent<PositionCopier>();
    c->Target = target->transform();
    Frames(1);
    EXPECT_EQ(c->transform()->position(), Vec3(3, 4, 0));
    Destroy(target);
    // The copier keeps updating with a destroyed target. It must notice that and hold the last
    // position instead of reading the dead transform.
    Frames(3);
    EXPECT_EQ(c->transform()->position(), Vec3(3, 4, 0));
}

TEST_F(VisualEffectsTest, RotatorTurnsAboutItsOwnAxes) {
    auto* r = GameObject::Create("Spinner")->AddComponent<Rotator>();
    r->EulerSpeed = {0, 0, -90};
    Frames(50);
    // A turn of -90 degrees reads as 270, because the angle is reported in the range from 0 to
    // 360.
    EXPECT_NEAR(r->transform()->eulerAngles().z, 270.0f, 0.5f);
}

// ---- bad content ----

// A level file with every kind of bad setting loads; each one is named (object and field) in a
// warning, and driving the effects afterwards does no harm.
TEST(EffectsContent, BadSettingsInALevelFileWarnNamingTheObjectAndFieldAndDoNoHarm) {
    // The process id keeps test processes running side by side out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tf_bad_effects_" + std::to_string(getpid()));
    // Clears leftovers under the same name, since the copy below reports an error for files that
    // already exist.
    std::filesystem::remove_all(dir);
    // The level is added to a copy, so the shared fixture stays untouched while the world still
    // finds the rest of its content.
    std::filesystem::copy(test::FixtureDir("core/content"), dir, std::filesystem::copy_options::recursive);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the scene is loaded.
    std::ofstream(dir / "scenes/BadEffects.json") << R"({ "objects": [
        { "name": "EmptyFade", "components": [ { "type": "AlphaModifierShowHide", "AlphaModifiers": [] } ] },
        { "name": "LostFade", "components": [ { "type": "AlphaModifierShow", "AlphaModifiers": [ null ] } ] },
        { "name": "NoTrails", "components": [ { "type": "TrailShowHide" } ] },
        { "name": "Scanner", "components": [ { "type": "ScanningEffect", "ScaningDuration": -1 } ] },
        { "name": "Spinner", "components": [ { "type": "RotationTimeCurve", "MaxEuler": [ 0, 0, 90 ] } ] },
        { "name": "Bare", "components": [ { "type": "MeshRenderer" }, { "type": "MeshGlowEffect" } ] },
        { "name": "Mover", "components": [ { "type": "MoverFixedTimeCurve", "Duration": 1, "Target": null } ] }
    ] })";
    // Matched as substrings, with the object's name first and then the component and field, so
    // rewording a warning in the effects means changing it here too.
    const char* expected[] = {
        "EmptyFade: AlphaModifierShowHide.AlphaModifiers is empty",
        "LostFade: AlphaModifierShow.AlphaModifiers[0] is missing",
        "NoTrails: TrailShowHide.Trails is empty",
        "Scanner: ScanningEffect.ScaningDuration is -1",
        "Spinner: RotationTimeCurve.Duration is 0",
        "Bare: MeshGlowEffect skips a MeshRenderer without a material",
        "Mover: MoverFixedTimeCurve.Target is missing",
    };
    {
        // The inner block ends the world before its content directory is deleted.
        test::TestWorld w(dir.string());
        // Has to exist before the load, or warnings raised while the scene is being read would be
        // missed.
        LogCapture log;
        std::vector<LoadError> errors;
        // Bad settings are not load errors: the scene must still load, and a failure prints the
        // first error if there is one.
        ASSERT_TRUE(w.rt.LoadSceneFile("scenes/BadEffects.json", "BadEffects", 0, &errors))
            << (errors.empty() ? "" : errors[0].ToString());
        w.Frames(3);
        for (const char* text : expected) EXPECT_TRUE(log.ContainsSubstring(text)) << text;
        for (BaseShowHide* e : FindObjectsOfType<BaseShowHide>(true)) {
            // Hide follows with no frame in between, so effects with empty or null lists have to
            // cope with being reversed straight away.
            e->Show();
            e->Hide();
        }
        FindObjectOfType<AlphaModifierShow>(true)->ShowHide();
        auto* scanner = FindObjectOfType<ScanningEffect>();
        scanner->Play();
        FindObjectOfType<MeshGlowEffect>()->Play();
        w.Frames(10);
        // The duration of -1 must not end or block the sweep.
        EXPECT_TRUE(scanner->Sweeping());
        // A division by the zero Duration would surface here as NaN or infinity in the rotation.
        const Quat q = GameObject::Find("Spinner")->transform()->localRotation();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tf
