#pragma once
// What every screen's texts must satisfy, whatever the screen: each fits its box at a size its
// style allows and lies on the screen, and no two texts a player sees overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace tf::test {

struct InkBox {
    Vec2 min{0, 0}, max{0, 0};
};

// Where a text's lines were set inside its box, in screen pixels (from its last layout).
inline InkBox InkOf(const Text* t) {
    const RectTransform* rt = t->rectTransform();
    const Vec2 lo = rt->ScreenMin(), hi = rt->ScreenMax();
    const UiRect r = rt->rect();
    const float sx = r.size.x > 0 ? (hi.x - lo.x) / r.size.x : 0;
    const float sy = r.size.y > 0 ? (hi.y - lo.y) / r.size.y : 0;
    const TextLayout& l = t->LastLayout();
    float width = 0;
    for (float w : l.widths) width = std::max(width, w);
    const float w = std::min(width * sx, hi.x - lo.x), h = std::min(l.height * sy, hi.y - lo.y);
    const int a = static_cast<int>(t->alignment);
    const int col = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
    InkBox b;
    b.min.x = col == 0 ? lo.x : col == 1 ? lo.x + (hi.x - lo.x - w) * 0.5f : hi.x - w;
    b.min.y = row == 0 ? lo.y : row == 1 ? lo.y + (hi.y - lo.y - h) * 0.5f : hi.y - h;
    b.max = b.min + Vec2{w, h};
    return b;
}

// Texts behind a modal screen (a shade over the whole screen drawn after them, as a message box
// or the loading screen has) may lie under its texts; a card's own lock shade hides nothing.
inline std::vector<Text*> Uncovered(const std::vector<Text*>& texts, int width, int height) {
    struct Walk {
        float screenArea = 0;
        std::map<const Graphic*, size_t> index;
        std::vector<std::pair<size_t, const Graphic*>> shades;
    } w;
    w.screenArea = static_cast<float>(width) * static_cast<float>(height);
    Canvas::VisitAll(
        [](void* user, RectTransform* rt, const GroupState& gs, Selectable*) {
            auto* o = static_cast<Walk*>(user);
            Graphic* g = rt->graphic();
            if (!g || !g->Enabled()) return;
            const size_t i = o->index.size();
            o->index.emplace(g, i);
            const Vec2 size = rt->ScreenMax() - rt->ScreenMin();
            if (size.x * size.y >= 0.9f * o->screenArea && g->color.a * gs.alpha * g->CurrentFadeAlpha() >= 0.5f)
                o->shades.emplace_back(i, g);
        },
        &w);
    std::vector<Text*> out;
    for (Text* t : texts) {
        const auto at = w.index.find(t);
        bool covered = false;
        for (const auto& [i, shade] : w.shades) {
            if (at == w.index.end() || i <= at->second) continue;
            bool ancestor = false;
            for (Transform* p = t->transform(); p && !ancestor; p = p->parent()) ancestor = p == shade->transform();
            covered = covered || !ancestor;
        }
        if (!covered) out.push_back(t);
    }
    return out;
}

inline std::string Describe(const Text* t) { return t->gameObject()->name() + " \"" + t->text + "\""; }

// Checks the given (visible) texts of one screen of width x height pixels.
inline void CheckScreenTexts(const std::vector<Text*>& texts, int width, int height) {
    const float wd = static_cast<float>(width), ht = static_cast<float>(height);
    for (Text* t : texts) {
        SCOPED_TRACE(Describe(t));
        const TextLayout& l = t->LastLayout();
        EXPECT_TRUE(l.fits) << "font " << l.fontSize;
        if (t->resizeTextForBestFit) {
            EXPECT_GE(l.fontSize, t->resizeTextMinSize);
        }
        auto* rt = t->rectTransform();
        EXPECT_GE(rt->ScreenMin().x, -0.5f);
        EXPECT_GE(rt->ScreenMin().y, -0.5f);
        EXPECT_LE(rt->ScreenMax().x, wd + 0.5f);
        EXPECT_LE(rt->ScreenMax().y, ht + 0.5f);
    }
    // A pixel of touching is allowed (rounding); more is an overlap a player would see.
    const std::vector<Text*> seen = Uncovered(texts, width, height);
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const InkBox a = InkOf(seen[i]), b = InkOf(seen[j]);
            const float ox = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
            const float oy = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
            EXPECT_FALSE(ox > 1.0f && oy > 1.0f)
                << Describe(seen[i]) << " overlaps " << Describe(seen[j]) << " by " << ox << " x " << oy << " px";
        }
}

}  // namespace tf::test
