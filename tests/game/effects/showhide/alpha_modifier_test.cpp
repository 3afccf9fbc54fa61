/*
 * Runs the opacity components on live game objects and reads the result back from sprites, images,
 * gradients and material blocks. An AlphaModifier shows the authored opacity times its alpha and
 * its master, through strategies picked from what the object carries, and passes its writes on to
 * the modifiers of its direct children. The other tests cover what drives such a modifier (copier,
 * blinkers, show and hide controller, animated fields) and the wave components. Set-up order
 * matters: opacity is authored before the modifier wakes, because the value found then becomes the
 * full point.
 */
#include "game/effects/showhide/alpha_modifier.h"

#include <cmath>
#include <typeinfo>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/render/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "tests/game/core/test_world.h"

namespace tf {
namespace {

class AlphaModifierTest : public test::WorldTest {
protected:
    // An inactive holder: components added under it wake only when it is switched on, after the
    // test has set their fields (as content does).
    GameObject* Holder() {
        GameObject* h = GameObject::Create("Holder");
        h->SetActive(false);
        return h;
    }
};

// The text of typeid names depends on the compiler, so a name is recognised by a fragment in it.
// The first fragment that matches wins and adds one entry; a strategy matching none adds nothing
// and shows up as a list that is too short.
std::vector<std::string> StrategyNames(const AlphaModifier& m) {
    std::vector<std::string> out;
    for (size_t i = 0; i < m.StrategyCount(); ++i) {
        const std::string n = typeid(*m.Strategy(i)).name();
        for (const char* k : {"Particle", "Sprite", "Trail", "CanvasGroup", "Graphic", "MaterialColor", "Empty"})
            if (n.find(k) != std::string::npos) {
                out.push_back(k);
                break;
            }
    }
    return out;
}

TEST_F(AlphaModifierTest, StrategiesFollowWhatTheObjectCarriesInTheirFixedOrder) {
    struct Case {
        const char* name;
        void (*build)(GameObject*);
        std::vector<std::string> expected;
    };
    // A canvas group replaces the strategies of the images beside it, while images alone get one
    // each. The third case adds its components in the reverse of the expected order, which shows
    // that the order does not come from the object. An object with nothing to fade still gets one
    // strategy, Empty.
    const Case cases[] = {
        {"canvas group and two images", [](GameObject* g) {
             g->AddComponent<CanvasGroup>();
             g->AddComponent<Image>();
             g->AddComponent<Image>();
         }, {"CanvasGroup"}},
        {"two images alone", [](GameObject* g) {
             g->AddComponent<Image>();
             g->AddComponent<Image>();
         }, {"Graphic", "Graphic"}},
        {"trail, sprite and particles", [](GameObject* g) {
             g->AddComponent<TrailRenderer>();
             g->AddComponent<SpriteRenderer>();
             g->AddComponent<ParticleSystem>();
         }, {"Particle", "Sprite", "Trail"}},
        {"a renderer colour", [](GameObject* g) {
             g->AddComponent<MeshRenderer>();
             g->AddComponent<RendererColorModifier>();
         }, {"MaterialColor"}},
        {"nothing", [](GameObject*) {}, {"Empty"}},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.name);
        c.build(go);
        // Added last, so that everything from build is already there when the strategies are
        // chosen.
        auto* m = go->AddComponent<AlphaModifier>();
        EXPECT_EQ(StrategyNames(*m), c.expected) << c.name;
    }
}

TEST_F(AlphaModifierTest, ParentFactorsReachTheChildWhichKeepsItsOwnOtherFactor) {
    GameObject* parent = GameObject::Create("Parent");
    auto* ps = parent->AddComponent<SpriteRenderer>();
    auto* pm = parent->AddComponent<AlphaModifier>();
    GameObject* child = GameObject::Create("Child", parent->transform());
    auto* cs = child->AddComponent<SpriteRenderer>();
    auto* cm = child->AddComponent<AlphaModifier>();
    // A grandchild behind an object without a modifier is out of reach.
    GameObject* gap = GameObject::Create("Gap", parent->transform());
    GameObject* far = GameObject::Create("Far", gap->transform());
    auto* fs = far->AddComponent<SpriteRenderer>();
    far->AddComponent<AlphaModifier>();

    // Both masters become 0.5. The later write of 0.8 to the parent gives 0.8 x 0.5 = 0.4 on its
    // own sprite; the child takes over the 0.8 as its alpha and multiplies it by its own master,
    // also giving 0.4.
    cm->SetAlphaMaster(0.5f);
    pm->SetAlphaMaster(0.5f);
    EXPECT_FLOAT_EQ(cm->AlphaMaster(), 0.5f);
    pm->SetAlpha(0.8f);
    EXPECT_FLOAT_EQ(ps->color.a, 0.4f);
    EXPECT_FLOAT_EQ(cm->Alpha(), 0.8f);
    EXPECT_FLOAT_EQ(cs->color.a, 0.4f) << "the child shows its alpha times its own master";
    EXPECT_FLOAT_EQ(fs->color.a, 1.0f);
    // Far is not counted: the object between it and the parent carries no modifier.
    EXPECT_EQ(pm->ChildCount(), 1u);
}

TEST_F(AlphaModifierTest, AuthoredOpacityIsTheFullPointAndWritesClamp) {
    GameObject* go = GameObject::Create("Half");
    auto* s = go->AddComponent<SpriteRenderer>();
    // Written before the modifier is added, so 0.5 is recorded as the opacity that a factor of 1
    // stands for.
    s->color = {0.2f, 0.3f, 0.4f, 0.5f};
    auto* m = go->AddComponent<AlphaModifier>();
    m->SetAlpha(1);
    EXPECT_FLOAT_EQ(s->color.a, 0.5f);
    // The clamp works on the product: 0.5 x 3 = 1.5 is cut to 1. Cutting the factor to 1 first
    // would give 0.5.
    m->SetAlpha(3);
    EXPECT_FLOAT_EQ(s->color.a, 1.0f);
    EXPECT_FLOAT_EQ(s->color.r, 0.2f) << "colour channels stay";

    GameObject* inv = GameObject::Create("Inverse");
    auto* is = inv->AddComponent<SpriteRenderer>();
    auto* im = inv->AddComponent<AlphaInverse>();
    // The sprite shows 1 - 0.3 = 0.7, while Alpha still returns the 0.3 that was written.
    im->SetAlpha(0.3f);
    EXPECT_FLOAT_EQ(is->color.a, 0.7f);
    EXPECT_FLOAT_EQ(im->Alpha(), 0.3f);
}

TEST_F(AlphaModifierTest, WritingZeroThenOneRestoresEveryAuthoredOpacity) {
    GameObject* go = GameObject::Create("Mixed");
    auto* p = go->AddComponent<ParticleSystem>();
    p->colorOverLifetime.enabled = true;
    // The first gradient is read back below as gradientMin and the second as gradientMax; the four
    // different alphas show if the two, or their keys, get mixed up.
    p->colorOverLifetime.color = MinMaxGradient(Gradient({{Color::White(), 0}}, {{0.8f, 0}, {0.4f, 1}}),
                                                Gradient({{Color::White(), 0}}, {{0.6f, 0}, {0.2f, 1}}));
    auto* s = go->AddComponent<SpriteRenderer>();
    s->color.a = 0.7f;
    auto* t = go->AddComponent<TrailRenderer>();
    t->colorGradient = Gradient({{Color::White(), 0}}, {{0.9f, 0}, {0.3f, 1}});
    GameObject* ui = GameObject::Create("Ui");
    auto* img = ui->AddComponent<Image>();
    img->color.a = 0.6f;
    auto* m = go->AddComponent<AlphaModifier>();
    auto* um = ui->AddComponent<AlphaModifier>();

    // Written twice on purpose: each write starts from the authored 0.9, giving 0.9 x 0.5 = 0.45.
    // Scaling the current value would give 0.225 after the second one.
    m->SetAlpha(0.5f);
    m->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(t->colorGradient.alphaKeys()[0].alpha, 0.45f) << "writes do not compound";
    // Zero is the hard case, since no factor can bring back an opacity from 0. The way back to 1
    // works only if the authored values are stored apart from the shown ones.
    m->SetAlpha(0);
    um->SetAlpha(0);
    EXPECT_FLOAT_EQ(p->colorOverLifetime.color.gradientMax.alphaKeys()[0].alpha, 0.0f);
    EXPECT_FLOAT_EQ(p->colorOverLifetime.color.gradientMin.alphaKeys()[1].alpha, 0.0f);
    m->SetAlpha(1);
    um->SetAlpha(1);
    EXPECT_FLOAT_EQ(s->color.a, 0.7f);
    EXPECT_FLOAT_EQ(img->color.a, 0.6f);
    EXPECT_FLOAT_EQ(t->colorGradient.alphaKeys()[0].alpha, 0.9f);
    EXPECT_FLOAT_EQ(t->colorGradient.alphaKeys()[1].alpha, 0.3f);
    EXPECT_FLOAT_EQ(t->colorGradient.alphaKeys()[1].time, 1.0f) << "key times stay";
    EXPECT_FLOAT_EQ(p->colorOverLifetime.color.gradientMin.alphaKeys()[0].alpha, 0.8f);
    EXPECT_FLOAT_EQ(p->colorOverLifetime.color.gradientMax.alphaKeys()[1].alpha, 0.2f);

    // A system without colour over lifetime gets one, so there is something to fade.
    GameObject* plain = GameObject::Create("Plain");
    auto* pp = plain->AddComponent<ParticleSystem>();
    plain->AddComponent<AlphaModifier>()->SetAlpha(0.25f);
    EXPECT_TRUE(pp->colorOverLifetime.enabled);
    // Half way through the lifetime the alpha is 1 x 0.25, so the added gradient counts as fully
    // opaque before the factor.
    EXPECT_FLOAT_EQ(pp->colorOverLifetime.color.Evaluate(0.5f).a, 0.25f);
}

TEST_F(AlphaModifierTest, ParentWritingBeforeItsChildrenWakeHidesThemFromTheStart) {
    GameObject* h = Holder();
    GameObject* parent = GameObject::Create("Parent", h->transform());
    auto* pm = parent->AddComponent<AlphaModifier>();
    GameObject* child = GameObject::Create("Child", parent->transform());
    auto* cs = child->AddComponent<SpriteRenderer>();
    // The child must record this 0.8 on waking before the parent's 0 is applied. Recording
    // afterwards would make 0 its full point, and the later write of 1 would leave it invisible.
    cs->color.a = 0.8f;
    child->AddComponent<AlphaModifier>();
    // A modifier driven before it woke (a parent's effect, a start-up write).
    pm->SetAlpha(0);
    // Wakes parent and child together, with the parent's alpha already at 0.
    h->SetActive(true);
    EXPECT_FLOAT_EQ(cs->color.a, 0.0f) << "content meant to start hidden never shows";
    pm->SetAlpha(1);
    EXPECT_FLOAT_EQ(cs->color.a, 0.8f) << "and its authored opacity is still the full point";

    // The same through content order: the stored factor of a child that wakes after the write.
    GameObject* h2 = Holder();
    GameObject* c2 = GameObject::Create("Child2", h2->transform());
    auto* s2 = c2->AddComponent<SpriteRenderer>();
    auto* m2 = c2->AddComponent<AlphaModifier>();
    // No parent modifier is involved here: the factor waits in the sleeping component and is
    // applied on waking, 1 x 0.25.
    m2->SetAlphaMaster(0.25f);
    h2->SetActive(true);
    EXPECT_FLOAT_EQ(s2->color.a, 0.25f);
}

TEST_F(AlphaModifierTest, ChildListFollowsTheHierarchy) {
    GameObject* parent = GameObject::Create("Parent");
    auto* pm = parent->AddComponent<AlphaModifier>();
    pm->SetAlpha(0.5f);
    GameObject* late = GameObject::Create("Late");
    auto* ls = late->AddComponent<SpriteRenderer>();
    late->AddComponent<AlphaModifier>();
    // The move comes after the parent's write of 0.5, so only the next write can reach this child.
    late->transform()->SetParent(parent->transform());
    pm->SetAlpha(0.4f);
    EXPECT_FLOAT_EQ(ls->color.a, 0.4f) << "a child added after creation follows the next write";

    GameObject* doomed = GameObject::Create("Doomed", parent->transform());
    doomed->AddComponent<SpriteRenderer>();
    doomed->AddComponent<AlphaModifier>();
    pm->SetAlpha(0.3f);
    Destroy(doomed);
    // Gives Destroy a frame to take effect; the write that follows must then skip the removed
    // child and still reach the remaining one.
    Frames(1);
    pm->SetAlpha(0.2f);
    EXPECT_FLOAT_EQ(ls->color.a, 0.2f);
    EXPECT_EQ(pm->ChildCount(), 1u);

    // Leaving the parent does not reset the opacity: the sprite stays at the last value it was
    // given, 0.2.
    late->transform()->SetParent(nullptr);
    pm->SetAlpha(0.9f);
    EXPECT_FLOAT_EQ(ls->color.a, 0.2f) << "a child moved away is no longer written";
}

TEST_F(AlphaModifierTest, CopierTakesMinMaxOrMeanOfPresentSourcesAndKeepsItsAlphaWithoutAny) {
    auto source = [](const char* n, float a) {
        auto* m = GameObject::Create(n)->AddComponent<AlphaModifier>();
        m->SetAlpha(a);
        return m;
    };
    AlphaModifier* a = source("A", 0.2f);
    AlphaModifier* b = source("B", 0.6f);
    // This source is destroyed but stays in the list as an entry without an object.
    Ref<AlphaModifier> gone = source("C", 1.0f);
    Destroy(gone->gameObject());
    Frames(1);
    // The missing entry may count neither with its old alpha nor as 0. Its old 1.0 would make the
    // maximum 1.0 and the mean (0.2 + 0.6 + 1.0) / 3 = 0.6; counted as 0 it would make the minimum
    // 0. Over the two present sources the mean is 0.8 / 2 = 0.4.
    const struct {
        CopyMode mode;
        float expected;
    } cases[] = {{CopyMode::Min, 0.2f}, {CopyMode::Max, 0.6f}, {CopyMode::Average, 0.4f}};
    for (auto& c : cases) {
        auto* copier = GameObject::Create("Copier")->AddComponent<AlphaCopier>();
        copier->Mode = c.mode;
        copier->Source = {a, gone, b};
        copier->Copy();
        EXPECT_FLOAT_EQ(copier->Alpha(), c.expected) << static_cast<int>(c.mode);
    }
    for (CopyMode mode : {CopyMode::Min, CopyMode::Max, CopyMode::Average}) {
        auto* copier = GameObject::Create("Lonely")->AddComponent<AlphaCopier>();
        copier->Mode = mode;
        copier->Source = {gone};
        // With no present source there is no minimum and no mean to divide, so this value has to
        // survive Copy in every mode.
        copier->SetAlpha(0.7f);
        copier->Copy();
        EXPECT_FLOAT_EQ(copier->Alpha(), 0.7f) << static_cast<int>(mode);
    }
}

TEST_F(AlphaModifierTest, RandomWaveAlternatesKeepsItsDistanceAndNeverGivesNaN) {
    // A fixed seed makes the random targets the same on each run.
    Random::InitState(7);
    RandomWave w;
    w.MinValueDifference = 0.3f;
    // Segments of 0.5 s over 2000 steps of 0.02 s, 40 s in all, make about 80 segments, well above
    // the 30 asked for at the end.
    w.MinDuration = w.MaxDuration = 0.5f;
    w.Prepare(0.9f);  // Default: going down from the value
    bool up = w.GoingUp();
    // The turning point expected next. Directly after Prepare the target is still the start value
    // 0.9, so the first pass takes the branch for an unchanged segment.
    float turn = 0.9f;
    int segments = 0;
    for (int i = 0; i < 2000; ++i) {
        if (w.GoingUp() != up) {  // a new segment opened on the last step: directions alternate
            EXPECT_FLOAT_EQ(w.Last(), turn) << "it starts at the last turning point";
            // Here up still holds the direction of the segment that has ended. If that one rose,
            // the new one falls, and its target lies at least 0.3 below the turning point, or at 0
            // when there is less room; the other branch mirrors this at 1.
            if (up) {
                EXPECT_LE(w.Next(), std::max(turn - 0.3f, 0.0f) + 1e-6f);
            } else {
                EXPECT_GE(w.Next(), std::min(turn + 0.3f, 1.0f) - 1e-6f);
            }
            // Updated only after the checks, which need the old direction and the old turning
            // point.
            up = w.GoingUp();
            turn = w.Next();
            ++segments;
        } else {
            EXPECT_FLOAT_EQ(w.Next(), turn) << "a segment keeps its target";
        }
        w.Update(0.02f);
    }
    EXPECT_GT(segments, 30);
    // Going down from 0.9 (the state after an upward segment ending at 0.9): next in [0, 0.6].
    RandomWave d;
    d.StartMode = WaveStartMode::FromMax;
    d.MaxValue = 0.9f;
    d.MinValueDifference = 0.3f;
    // The target is random, so the range is tried many times; its upper end is 0.9 - 0.3 = 0.6.
    for (int i = 0; i < 50; ++i) {
        d.Prepare(0);
        // A step without time lets the wave begin its first segment without moving along it.
        d.Update(0.0f);
        EXPECT_GE(d.Next(), 0.0f);
        EXPECT_LE(d.Next(), 0.6f + 1e-6f);
    }
    struct {
        WaveStartMode mode;
        float start;
    } starts[] = {{WaveStartMode::FromMin, 0.1f}, {WaveStartMode::FromMax, 0.7f}};
    for (auto& s : starts) {
        RandomWave b;
        b.StartMode = s.mode;
        b.MinValue = 0.1f;
        b.MaxValue = 0.7f;
        // The 0.5 passed here must be ignored: in these two modes the wave starts at its own
        // minimum or maximum.
        b.Prepare(0.5f);
        b.Update(0.0f);
        EXPECT_FLOAT_EQ(b.Value(), s.start);
    }
    RandomWave z;
    // Elapsed time divided by a length of 0 would be 0 / 0, which is NaN. Such a segment has to
    // jump to its target instead.
    z.MinDuration = z.MaxDuration = 0;
    z.Prepare(0.5f);
    for (int i = 0; i < 10; ++i) {
        z.Update(0.02f);
        EXPECT_FALSE(std::isnan(z.Value()));
        EXPECT_FLOAT_EQ(z.Value(), z.Next()) << "a segment without length is at its end";
    }
}

TEST_F(AlphaModifierTest, RandomBlinkerWithZeroDurationsKeepsAFiniteAlpha) {
    GameObject* h = Holder();
    auto* s = GameObject::Create("Blink", h->transform())->AddComponent<SpriteRenderer>();
    auto* b = s->gameObject()->AddComponent<RandomAlphaBlinker>();
    // Both waves get zero length, the main one here and the distortion below, so neither can bring
    // a NaN into the alpha.
    b->MainWaveSettings.MinDuration = b->MainWaveSettings.MaxDuration = 0;
    b->Distortion = true;
    b->DistortionWaveSettings.MinDuration = b->DistortionWaveSettings.MaxDuration = 0;
    h->SetActive(true);
    Frames(10);
    EXPECT_FALSE(std::isnan(b->Alpha()));
    // The sprite is checked as well because a NaN factor would carry through the multiplication
    // into the colour.
    EXPECT_FALSE(std::isnan(s->color.a));
}

TEST_F(AlphaModifierTest, CurveBlinkerWaitsItsStartDelayOnlyOnceAndEndsEachBlinkAtTheCurveEnd) {
    GameObject* h = Holder();
    auto* b = GameObject::Create("Blinker", h->transform())->AddComponent<CurveAlphaBlinker>();
    b->StartDelay = 0.5f;
    b->MinDelay = b->MaxDelay = 0.2f;
    b->MinDuration = b->MaxDuration = 0.4f;
    // The two ends differ so that a waiting blinker shows where it stands: 0.25 before the first
    // blink and 1 after one has ended.
    b->AlphaCurve = AnimationCurve::Linear(0, 0.25f, 1, 1);
    h->SetActive(true);
    auto framesWaiting = [&] {
        int n = 0;
        // The cap of 200 frames turns a blinker that never stops waiting into a failed check
        // instead of an endless loop.
        while (b->Waiting() && n < 200) {
            Frames(1);
            ++n;
        }
        return n;
    };
    Frames(1);  // Start
    EXPECT_FLOAT_EQ(b->Alpha(), 0.25f);
    const int first = framesWaiting();
    // At 0.02 s a frame, (0.5 + 0.2) / 0.02 = 35 frames. The later wait has only the delay, 0.2 /
    // 0.02 = 10. The tolerance of 2 covers the frames at either edge.
    EXPECT_NEAR(first, 35, 2) << "start delay plus delay";
    while (!b->Waiting()) Frames(1);
    EXPECT_FLOAT_EQ(b->Alpha(), 1.0f) << "curve(1) at the end of a blink";
    const int second = framesWaiting();
    EXPECT_NEAR(second, 10, 2) << "later waits have no start delay";
}

TEST_F(AlphaModifierTest, ControllerHonoursItsDelayLandsOnTheTargetAndCompletesOnce) {
    GameObject* go = GameObject::Create("Lamp");
    auto* s = go->AddComponent<SpriteRenderer>();
    auto* m = go->AddComponent<AlphaModifier>();
    auto* c = go->AddComponent<AlphaModifierShowHideController>();
    // The values are the delay, the duration, the curve and the target. Hide aims at 0.25 and not
    // at 0, which shows that the end value comes from the settings.
    c->ShowSettings = {0.1f, 0.2f, AnimationCurve::Linear(0, 0, 1, 1), 1.0f};
    c->HideSettings = {0.0f, 0.3f, AnimationCurve::Linear(0, 0, 1, 1), 0.25f};
    m->SetAlphaMaster(0);
    int shown = 0, hidden = 0;
    c->Show([&] { ++shown; });
    // 4 x 0.02 = 0.08 s, just short of the 0.1 s delay. The 20 frames after it go past the full
    // 0.3 s of delay and fade.
    Frames(4);
    EXPECT_FLOAT_EQ(m->AlphaMaster(), 0.0f) << "still in the delay";
    Frames(20);
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(m->AlphaMaster(), 1.0f);
    EXPECT_FLOAT_EQ(s->color.a, 1.0f);

    c->Hide([&] { ++hidden; });
    // 0.1 s into a fade of 0.3 s, so the master is still on its way down when the next calls
    // interrupt it.
    Frames(5);
    EXPECT_GT(m->AlphaMaster(), 0.25f);
    int superseded = 0;
    c->Show([&] { ++superseded; });  // a second change stops the first
    // The callbacks of the interrupted Hide and of the Show are dropped. Only this last call
    // completes, so hidden ends at 1 and not at 2.
    c->Hide([&] { ++hidden; });
    Frames(40);
    EXPECT_EQ(superseded, 0);
    EXPECT_EQ(hidden, 1);
    EXPECT_FLOAT_EQ(m->AlphaMaster(), 0.25f);
    // More frames after the end would reveal a callback that fires again.
    Frames(20);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
}

TEST_F(AlphaModifierTest, RendererColourReadsAsDrawnAndWritesOnlyWhereItShould) {
    // A block without the colour reads the material's, so a fade starts from what is seen.
    GameObject* go = GameObject::Create("Block");
    auto* r = go->AddComponent<MeshRenderer>();
    Material mat;
    mat.SetColor({0.5f, 0.5f, 1.0f, 0.8f});
    r->Materials = {mat};
    // Puts a value other than the colour into the block, so the block exists but has no colour to
    // read.
    r->propertyBlock().SetFloat("_Glow", 0.3f);
    auto* cm = go->AddComponent<RendererColorModifier>();
    EXPECT_FLOAT_EQ(cm->GetColor().a, 0.8f);
    auto* m = go->AddComponent<AlphaModifier>();
    // The authored 0.8 was read through the colour modifier, so half of it is 0.4. It goes into
    // the block, where EffectiveColor finds it before the material's own.
    m->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(r->EffectiveColor("_Color").a, 0.4f);
    EXPECT_FLOAT_EQ(r->material()->color().a, 0.8f) << "the block leaves the material alone";
    EXPECT_FLOAT_EQ(r->EffectiveFloat("_Glow"), 0.3f) << "other values in the block stay";

    // With the block off only this renderer's own material copy changes.
    GameObject* own = GameObject::Create("Own");
    auto* r2 = own->AddComponent<SpriteRenderer>();
    r2->Materials = {mat};
    auto* cm2 = own->AddComponent<RendererColorModifier>();
    cm2->UsePropertyBlock = false;
    cm2->SetColor(Color::Black());
    EXPECT_EQ(r2->material()->color(), Color::Black());
    EXPECT_FALSE(r2->HasPropertyBlock());
    // The local material was handed over as a copy, so turning the renderer's material black does
    // not reach it.
    EXPECT_FLOAT_EQ(mat.color().a, 0.8f);

    GameObject* bare = GameObject::Create("Bare");
    // Without a renderer there is nothing to colour: reading gives white and writing has no
    // effect.
    auto* cm3 = bare->AddComponent<RendererColorModifier>();
    EXPECT_EQ(cm3->GetColor(), Color::White());
    cm3->SetColor(Color::Black());
    EXPECT_EQ(cm3->GetColor(), Color::White());
}

TEST_F(AlphaModifierTest, WavePulsesAndHoldsOneFrameAtEachWrap) {
    GameObject* h = Holder();
    GameObject* go = GameObject::Create("Wave", h->transform());
    auto* img = go->AddComponent<Image>();
    img->color = {0.3f, 0.4f, 0.5f, 1};
    auto* w = go->AddComponent<Wave>();
    // With a period of 2 s, the 50 frames below reach 1 s, half way, where both the opacity and
    // the scale are 0.5. The colour channels are not part of the pulse.
    w->Duration = 2;
    h->SetActive(true);
    Frames(50, 0.02f);  // 1 s
    EXPECT_NEAR(img->color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(go->transform()->localScale().x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(img->color.r, 0.3f);
    // Around 2 s one frame holds still, and the next one starts the pulse again.
    Frames(45, 0.02f);
    // Now at 1.9 s; the ten frames of the loop cover the wrap at 2 s with some room on both sides.
    float prev = img->color.a;
    int holds = 0;
    bool restarted = false;
    for (int i = 0; i < 10; ++i) {
        Frames(1, 0.02f);
        // Exact equality is meant: a frame that repeats the alpha unchanged is the held one. The
        // frame after it must be back near the start of the pulse, below 0.1.
        if (img->color.a == prev) {
            ++holds;
            Frames(1, 0.02f);
            restarted = img->color.a < 0.1f;
            break;
        }
        prev = img->color.a;
    }
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(restarted);
}

TEST_F(AlphaModifierTest, AlphaPropertyWritesItsFieldsToTheModifierEveryFrame) {
    GameObject* go = GameObject::Create("Animated");
    auto* s = go->AddComponent<SpriteRenderer>();
    go->AddComponent<AlphaModifier>();
    auto* p = go->AddComponent<AlphaProperty>();
    // Plain field writes, as an animation makes them; no setter runs, so the sprite changes only
    // when the component passes them on during the frame, 0.5 x 0.5 = 0.25.
    p->Alpha = 0.5f;
    p->AlphaMaster = 0.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(s->color.a, 0.25f);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Animator tracks reach UI opacity and component fields, so an animation can fade a modifier.
TEST_F(AlphaModifierTest, AnimatorTracksDriveUiOpacityAndComponentFields) {
    auto* c = AssetDatabase::Create<AnimatorController>("Fade");
    AnimatorTrack alpha;
    alpha.property = AnimatedProperty::Alpha;
    alpha.curve = AnimationCurve::Linear(0, 0, 1, 1);
    c->defaultState = "Fade";
    c->states = {{"Fade", 1, false, 1, {alpha}, {}}};
    auto* fc = AssetDatabase::Create<AnimatorController>("Master");
    AnimatorTrack field;
    field.property = AnimatedProperty::Field;
    // Component and field are found by their text, so renaming either in the code breaks such a
    // track without a compile error.
    field.component = "AlphaProperty";
    field.field = "AlphaMaster";
    // Runs from 1 down to 0, against the rising curve of the other controller; both stand at 0.5
    // half way.
    field.curve = AnimationCurve::Linear(0, 1, 1, 0);
    fc->defaultState = "Fade";
    fc->states = {{"Fade", 1, false, 1, {field}, {}}};

    // Keeps the animators asleep until their controllers are set, and then starts all three in the
    // same frame.
    GameObject* h = Holder();
    GameObject* group = GameObject::Create("Group", h->transform());
    auto* g = group->AddComponent<CanvasGroup>();
    group->AddComponent<Animator>()->Controller = c;
    GameObject* images = GameObject::Create("Images", h->transform());
    auto* img = images->AddComponent<Image>();
    images->AddComponent<Animator>()->Controller = c;
    GameObject* driven = GameObject::Create("Driven", h->transform());
    auto* s = driven->AddComponent<SpriteRenderer>();
    driven->AddComponent<AlphaModifier>();
    auto* prop = driven->AddComponent<AlphaProperty>();
    driven->AddComponent<Animator>()->Controller = fc;
    h->SetActive(true);
    Frames(25);  // half way
    // The same alpha track lands in the group where there is one, and in the image colour where
    // there is none. 25 frames of 0.02 s are half of the curve, and 0.03 allows for about one
    // frame of offset.
    EXPECT_NEAR(g->alpha, 0.5f, 0.03f);
    EXPECT_NEAR(img->color.a, 0.5f, 0.03f) << "without a group each graphic fades";
    EXPECT_NEAR(prop->AlphaMaster, 0.5f, 0.03f);
    // The whole chain: the track writes the AlphaMaster field, AlphaProperty hands it to the
    // modifier, and the modifier scales the sprite's opacity of 1 to about 0.5.
    EXPECT_NEAR(s->color.a, 0.5f, 0.03f) << "through the modifier";
}

}  // namespace
}  // namespace tf
