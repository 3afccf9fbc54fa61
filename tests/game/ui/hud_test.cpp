// The flight HUD stays readable over any world behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/lander_view_layer.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// The child of `root` that `t` sits under (or is).
Transform* BranchOf(Transform* t, Transform* root) {
    while (t && t->parent() != root) t = t->parent();
    // Null when the walk runs off the top, which also happens when `t` is `root` itself. The
    // caller uses the result unchecked, so it has to pass something below `root`.
    return t;
}

// Compares screen rectangles, with touching edges counted as inside.
bool Inside(const RectTransform* inner, const RectTransform* outer) {
    const Vec2 a = inner->ScreenMin(), b = inner->ScreenMax(), c = outer->ScreenMin(), d = outer->ScreenMax();
    return a.x >= c.x && a.y >= c.y && b.x <= d.x && b.y <= d.y;
}

// Siblings are drawn in order, so a plate lies behind a text only if it comes before the text's
// branch under the view. One plate alone must cover the whole text box; two that cover half each
// do not count.
TEST(Hud, EveryTextSitsOnAnOpaquePlateDrawnBeforeIt) {
    test::TempDataFolder folder;
    for (const auto& size : {std::pair{1920, 1080}, std::pair{2340, 1080}, std::pair{1280, 720}}) {
        // The size is set before the world and scene are made, so the HUD is laid out for it from
        // the start.
        Screen::SetSize(size.first, size.second);
        test::TestWorld w;
        ASSERT_TRUE(w.rt.LoadSceneNow("Moon1"));
        w.Frames(3);
        // Brings the rectangles up to date before their corners are read.
        Canvas::LayoutAll();
        auto* view = FindObjectOfType<LanderViewLayer>();
        ASSERT_NE(view, nullptr);
        Transform* root = view->transform();
        const std::vector<Text*> texts = view->gameObject()->GetComponentsInChildren<Text>();
        ASSERT_FALSE(texts.empty());
        for (Text* text : texts) {
            const RectTransform* box = RectTransform::Of(text->transform());
            ASSERT_NE(box, nullptr);
            const int order = BranchOf(text->transform(), root)->GetSiblingIndex();
            bool plated = false;
            // Looks at direct children of the view ahead of the text's branch, so an image inside
            // that branch is not accepted as a plate.
            for (int i = 0; i < order && !plated; ++i) {
                auto* plate = root->GetChild(i)->gameObject()->GetComponent<Image>();
                const RectTransform* area = plate ? RectTransform::Of(plate->transform()) : nullptr;
                plated = area && plate->color.a >= 0.9f && Inside(box, area);
            }
            EXPECT_TRUE(plated) << text->gameObject()->name() << " at " << size.first << "x" << size.second
                                << " has no plate between it and the world";
        }
    }
    // The screen size is static, so it is put back for the tests that follow.
    Screen::SetSize(1920, 1080);
}

}  // namespace
}  // namespace tf
