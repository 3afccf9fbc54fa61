/*
 * Fills one target entry with an icon made from a template and a text of dots. SetIcon and
 * SetCount work independently and can be called again to replace what is shown.
 */
#include "game/ui/target_info_view.h"

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"

namespace tf {

TF_REGISTER_COMPONENT(TargetInfoView);

std::string TargetInfoView::Dots(int count) {
    std::string out;
    // The break goes before each dot but the first, so 3 gives three lines with no empty one after
    // them; 0 or less gives an empty text.
    for (int i = 0; i < count; ++i) out += i == 0 ? "." : "\n.";
    return out;
}

void TargetInfoView::SetIcon(const Template* iconTemplate) {
    if (Switch* old = TargetIcon.Get()) Destroy(old->gameObject());
    // Cleared right away, so a null template or a failed instantiation leaves no reference to the
    // old icon.
    TargetIcon.Reset();
    if (!iconTemplate) return;
    GameObject* icon = Instantiate(iconTemplate, transform());
    if (!icon) return;
    if (RectTransform* rt = RectTransform::Of(icon->transform())) {
        // Anchors and pivot share the point (0.5, 1), so a zero offset puts the icon exactly
        // there. As both anchors are equal, the size delta is the size itself.
        rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        rt->SetPivot({0.5f, 1.0f});
        rt->SetSizeDelta({96, 96});
        rt->SetAnchoredPosition({0, 0});
    } else {
        icon->transform()->SetLocalPosition({0, 0, 0});
    }
    TargetIcon = icon->GetComponent<Switch>();
    if (!TargetIcon) Log::Warning("Target icon without a Switch: " + iconTemplate->path());
}

void TargetInfoView::SetCount(int count) {
    if (Text* t = Count.Get()) t->text = Dots(count);
}

}  // namespace tf
