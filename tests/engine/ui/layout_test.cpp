// Rectangles inside their parents, canvas scaling from the reference resolution, and SDL events
// turned into pointers.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_support.h"

namespace tf {
namespace {

TEST(UiLayout, ACanvasScalesFromTheReferenceResolution) {
    struct Case {
        ScreenMatchMode mode;
        float match;
        int w, h;
        float scale;
    };
    // Match 0 takes the width ratio, 2340 / 1920, and match 1 the height ratio. At 0.5 the ratios
    // 2 and 0.5 blend to 1, as a geometric mean does; a plain average would give 1.25. Expand
    // takes the smaller ratio and Shrink the larger, hence 0.5 and 1 at 960x1080.
    const Case cases[] = {
        {ScreenMatchMode::MatchWidthOrHeight, 0, 2340, 1080, 2340.0f / 1920.0f},
        {ScreenMatchMode::MatchWidthOrHeight, 1, 2340, 1080, 1.0f},
        {ScreenMatchMode::MatchWidthOrHeight, 0.5f, 3840, 540, 1.0f},  // 2x wide, half high
        {ScreenMatchMode::Expand, 0, 2340, 1080, 1.0f},
        {ScreenMatchMode::Expand, 0, 960, 1080, 0.5f},
        {ScreenMatchMode::Shrink, 0, 960, 1080, 1.0f},
    };
    // A bare canvas is enough, as ScaleFor gets the screen size as arguments. The expected scales
    // rely on its default reference of 1920x1080.
    Canvas c;
    for (const Case& k : cases) {
        c.screenMatchMode = k.mode;
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.ScaleFor(k.w, k.h), k.scale, 1e-4f) << k.w << "x" << k.h;
    }
}

TEST(UiLayout, RectanglesFollowAnchorsPivotPositionAndSize) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Vec2 screenMin, screenMax;  // pixels, y down, on a 960x540 screen (half the reference)
    };
    // Anchors and pivots count y upwards and the screen counts it downwards. Centred, 200x100
    // units become 100x50 pixels around (480, 270). With stretched anchors sizeDelta is added to
    // the parent's size, so -100 leaves 50 units, or 25 pixels, on each side.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {430, 245}, {530, 295}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 100}, {20, 20}, {120, 70}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-40, 40}, {200, 100}, {840, 470}, {940, 520}},
        {"stretched with an inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100}, {25, 25}, {935, 515}},
        {"a band along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 0}, {960, 40}},
    };
    test::UiWorld ui;
    GameObject* canvas = GameObject::Create("Canvas");
    // Scaling by width alone gives 960 / 1920 = 0.5 for all the rows.
    canvas->AddComponent<Canvas>()->matchWidthOrHeight = 0;
    GameObject* go = GameObject::Create("Box", canvas->transform());
    go->AddComponent<Image>();
    // No RectTransform is added by hand here; the box must have one once it has an Image.
    RectTransform* rt = RectTransform::Of(go->transform());
    ASSERT_NE(rt, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.position);
        rt->SetSizeDelta(c.sizeDelta);
        // Screen corners are results of the layout pass, so it has to run after the setters and
        // before the checks.
        Canvas::LayoutAll();
        EXPECT_NEAR(rt->ScreenMin().x, c.screenMin.x, 0.01f);
        EXPECT_NEAR(rt->ScreenMin().y, c.screenMin.y, 0.01f);
        EXPECT_NEAR(rt->ScreenMax().x, c.screenMax.x, 0.01f);
        EXPECT_NEAR(rt->ScreenMax().y, c.screenMax.y, 0.01f);
    }
    // Offsets are the same rectangle seen from its corners.
    rt->SetAnchors({0, 0}, {1, 1});
    // The minimum offset runs from the lower left anchor and the maximum from the upper right. The
    // height is 1080 - 20 - 40 = 1020, and the top edge lies 40 units, or 20 pixels, down.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    Canvas::LayoutAll();
    EXPECT_NEAR(rt->rect().width(), 1920 - 40, 0.01f);
    EXPECT_NEAR(rt->rect().height(), 1080 - 60, 0.01f);
    EXPECT_NEAR(rt->ScreenMin().x, 5, 0.01f);
    EXPECT_NEAR(rt->ScreenMin().y, 20, 0.01f);
    // A rectangle asked to be smaller than nothing is nothing, never inside out.
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // With both anchors on one point the size is sizeDelta alone, so -50 is held at 0, and the
    // screen centre then hits nothing.
    rt->SetSizeDelta({-50, 10});
    Canvas::LayoutAll();
    EXPECT_EQ(rt->rect().width(), 0);
    EXPECT_FALSE(UiPointer::IsOverUi({480, 270}));
}

TEST(UiLayout, ScaleAndLocalPositionSetByCodeMoveTheElement) {
    test::UiWorld ui;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* parent = GameObject::Create("Parent", canvas->transform());
    // The parent has no graphic, so its RectTransform is asked for explicitly.
    RectTransform* prt = RectTransform::Ensure(parent);
    prt->SetAnchors({0, 0}, {0, 0});
    prt->SetPivot({0, 0});
    prt->SetSizeDelta({400, 400});
    GameObject* icon = GameObject::Create("Icon", parent->transform());
    icon->AddComponent<Image>();
    RectTransform* rt = RectTransform::Of(icon->transform());
    rt->SetSizeDelta({96, 96});
    rt->SetAnchoredPosition({100, 0});
    Canvas::LayoutAll();
    // The icon is anchored to the middle of its 400 unit parent, so its left edge is at 252 units,
    // or 126 pixels.
    EXPECT_NEAR(rt->ScreenMin().x, (200 + 100 - 48) * 0.5f, 0.01f);
    // "Local position zero" puts the pivot on the parent's pivot, as for any object.
    icon->transform()->SetLocalPosition({0, 0, 0});
    // The parent's pivot is its lower left corner, 200 units from the anchor in its middle, hence
    // -200. Half the icon, 48 units or 24 pixels, then hangs over the screen's left and bottom
    // edges.
    EXPECT_NEAR(rt->anchoredPosition().x, -200, 0.01f);
    Canvas::LayoutAll();
    EXPECT_NEAR(rt->ScreenMin().x, -24, 0.01f);
    EXPECT_NEAR(rt->ScreenMax().y, 540 + 24, 0.01f);
    // Scaled to nothing (a pop-in effect's start): no size on screen, no hits.
    icon->transform()->SetLocalPosition({200, 200, 0});
    icon->transform()->SetLocalScale({0, 0, 1});
    Canvas::LayoutAll();
    EXPECT_NEAR(rt->ScreenMax().x - rt->ScreenMin().x, 0, 0.01f);
    EXPECT_FALSE(UiPointer::IsOverUi((rt->ScreenMin() + rt->ScreenMax()) * 0.5f));
    icon->transform()->SetLocalScale({2, 2, 1});
    Canvas::LayoutAll();
    // 96 units, doubled by the local scale and halved by the canvas scale, are 96 pixels again.
    EXPECT_NEAR(rt->ScreenMax().x - rt->ScreenMin().x, 96, 0.01f);
    EXPECT_TRUE(UiPointer::IsOverUi((rt->ScreenMin() + rt->ScreenMax()) * 0.5f));
}

TEST(UiPointerEvents, SdlMouseAndTouchEventsBecomePointers) {
    // SDL_Event is a union, so only the member that fits the type is filled. For motion, a nonzero
    // button means the left button is held.
    auto mouse = [](Uint32 type, Uint32 which, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.state = button ? SDL_BUTTON_LMASK : 0;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    };
    // SDL gives finger positions as fractions of the window, so 0.25 and 0.5 become (250, 250) on
    // the 1000x500 screen used below.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    struct Case {
        const char* what;
        SDL_Event event;
        bool isPointer;
        UiPointerEvent expected;
    };
    // Motion counts only while the left button is held. SDL marks mouse events made from touches
    // with SDL_TOUCH_MOUSEID; taking them as well would press twice for one finger.
    const Case cases[] = {
        {"left press", mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 10, 20), true, {UiPointerPhase::Down, kMousePointerId, {10, 20}}},
        {"left release", mouse(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 11, 21), true, {UiPointerPhase::Up, kMousePointerId, {11, 21}}},
        {"drag", mouse(SDL_MOUSEMOTION, 0, 1, 12, 22), true, {UiPointerPhase::Move, kMousePointerId, {12, 22}}},
        {"hover", mouse(SDL_MOUSEMOTION, 0, 0, 12, 22), false, {}},
        {"right press", mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 10, 20), false, {}},
        {"mouse copy of a touch", mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 10, 20), false, {}},
        {"finger down", finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), true, {UiPointerPhase::Down, 7, {250, 250}}},
        {"finger move", finger(SDL_FINGERMOTION, 8, 1.0f, 0.0f), true, {UiPointerPhase::Move, 8, {1000, 0}}},
        {"finger up", finger(SDL_FINGERUP, 7, 0.5f, 1.0f), true, {UiPointerPhase::Up, 7, {500, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiPointerEvent p;
        ASSERT_EQ(UiPointer::FromSdl(c.event, 1000, 500, &p), c.isPointer);
        // For a refused event only the return value is checked, as there is no pointer to compare.
        if (!c.isPointer) continue;
        EXPECT_EQ(p.phase, c.expected.phase);
        EXPECT_EQ(p.pointerId, c.expected.pointerId);
        EXPECT_EQ(p.position, c.expected.position);
    }
}

TEST(UiLoad, BadRectanglesAreRefusedWithTheirFileAndField) {
    struct Case {
        const char* file;
        const char* where;
        const char* what;
    };
    // Each scene must give exactly one error, and its path leads from the root object to the
    // field, with components[1] meaning the second component.
    const Case cases[] = {
        {"scenes/NegativeSize.json", "objects[0].children[0].components[0].sizeDelta", "negative size"},
        {"scenes/AnchorOutside.json", "objects[0].children[0].components[0].anchorMin", "within 0...1"},
        {"scenes/BadFillOrigin.json", "objects[0].children[0].components[1].fillOrigin", "0...3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::UiWorld ui;
        std::vector<LoadError> errors;
        EXPECT_FALSE(ui.Load(c.file, &errors));
        ASSERT_EQ(errors.size(), 1u);
        // Searched for rather than compared, so a directory in front of the file name is accepted.
        EXPECT_NE(errors[0].file.find(c.file), std::string::npos) << errors[0].ToString();
        EXPECT_EQ(errors[0].path, c.where);
        EXPECT_NE(errors[0].message.find(c.what), std::string::npos) << errors[0].message;
        // A refused scene must leave no canvas behind.
        EXPECT_TRUE(Canvas::Roots().empty());
    }
}

}  // namespace
}  // namespace tf
