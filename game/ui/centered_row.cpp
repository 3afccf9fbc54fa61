/*
 * Measures the active children in a first pass and places them from left to right in a second,
 * leaving their heights and vertical positions alone.
 */
#include "game/ui/centered_row.h"

#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"

namespace tf {

TF_REGISTER_COMPONENT(CenteredRow);

void CenteredRow::Arrange() {
    std::vector<RectTransform*> items;
    float total = 0;
    for (Transform* child : transform()->children()) {
        RectTransform* rt = RectTransform::Of(child);
        if (!rt || !child->gameObject()->activeSelf()) continue;
        items.push_back(rt);
        total += rt->sizeDelta().x;
    }
    if (items.empty()) return;
    total += Spacing * static_cast<float>(items.size() - 1);
    float x = -total * 0.5f;
    for (RectTransform* rt : items) {
        const float w = rt->sizeDelta().x;
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // Widths 100 and 60 with Spacing 40 total 200, so x starts at -100; with centred pivots
        // the children land at -50 and 70.
        rt->SetAnchoredPosition({x + w * rt->pivot().x, rt->anchoredPosition().y});
        x += w + Spacing;
    }
}

}  // namespace tf
