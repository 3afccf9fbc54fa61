/*
 * Scales, lays out, draws and hit-tests trees of UI elements. Every pass over a canvas goes
 * through Walk, which sizes the root and starts a Walker; that goes depth first, handing down the
 * group state and the nearest enabled selectable. Enabled canvases are kept in a shared registry,
 * from which Roots picks the active root ones in sorting order. Drawing takes that list forwards
 * and pointer tests take it backwards, so what is drawn last is hit first.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace tf {

// ---- CanvasGroup ----

void CanvasGroup::Fields(FieldList<CanvasGroup>& f) {
    // The value is clamped on loading, so 1.5 is stored as 1; a failed decode leaves alpha
    // unchanged.
    f.AddCustom("alpha", [](CanvasGroup& g, const Json& v, FieldContext& c) {
        float a = 1;
        if (!FieldCodec<float>::Decode(a, v, c)) return false;
        g.alpha = Clamp01(a);
        return true;
    });
    f.Add("interactable", &CanvasGroup::interactable);
    f.Add("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    f.Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void CanvasGroup::Awake() {
    RectTransform* rt = RectTransform::Ensure(gameObject());
    // The first group to wake on an object takes the slot; a second one there has no effect.
    if (!rt->_group) rt->_group = this;
}

void CanvasGroup::OnDestroy() {
    // Only the group holding the slot may empty it, or destroying a second group would switch off
    // the first.
    if (RectTransform* rt = RectTransform::Of(transform()); rt && rt->_group == this) rt->_group = nullptr;
}

namespace {
GroupState Apply(GroupState gs, const CanvasGroup* g) {
    if (!g || !g->Enabled()) return gs;
    if (g->ignoreParentGroups) gs = GroupState{};
    gs.alpha *= Clamp01(g->alpha);
    gs.interactable = gs.interactable && g->interactable;
    gs.blocksRaycasts = gs.blocksRaycasts && g->blocksRaycasts;
    return gs;
}
}  // namespace

// Climbs from the element to its root canvas, or to the first parent without a RectTransform, then
// applies the groups found from the outermost inwards.
GroupState GroupStateOf(const RectTransform* rt) {
    // Groups nearest first; an ignoring group ends the climb.
    std::vector<const CanvasGroup*> chain;
    for (const Transform* t = rt; t; t = t->parent()) {
        const RectTransform* r = RectTransform::Of(const_cast<Transform*>(t));
        if (!r) break;
        if (const CanvasGroup* g = r->canvasGroup(); g && g->Enabled()) {
            chain.push_back(g);
            if (g->ignoreParentGroups) break;
        }
        if (r->canvas() && r->canvas()->IsRoot()) break;
    }
    GroupState gs;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) gs = Apply(gs, *it);
    return gs;
}

// ---- Canvas ----

namespace {
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

// One pass over a tree. Layout of the children always happens; the flags and the visitor add
// drawing, hit-testing or a callback to it.
struct Walker {
    UiDrawContext ctx;
    bool draw = false;
    bool hitTest = false;
    Vec2 pixel{0, 0};
    UiHit hit;
    Canvas::ElementVisitor visit = nullptr;
    void* user = nullptr;

    void Visit(RectTransform* rt, GroupState gs, Selectable* nearest) {
        gs = Apply(gs, rt->canvasGroup());
        Selectable* sel = rt->selectable();
        if (sel && sel->Enabled()) {
            nearest = sel;
            if (draw) sel->RefreshTransition(gs.interactable);
        } else {
            sel = nullptr;
        }
        if (visit) visit(user, rt, gs, nearest);
        Graphic* g = rt->graphic();
        if (g && g->Enabled()) {
            // Alpha 0 skips the drawing but not the hit test below, so a fully faded graphic still
            // takes pointers until its group stops blocking raycasts.
            if (draw && gs.alpha > 0) g->Draw(ctx, gs.alpha);
            if (hitTest && g->raycastTarget && gs.blocksRaycasts) {
                Vec2 local;
                // Later hits overwrite earlier ones, which leaves the topmost graphic because the
                // walk follows draw order. Children are tested even when the pixel misses their
                // parent's rectangle.
                if (rt->ScreenToLocal(pixel, local) && rt->rect().Contains(local)) hit = UiHit{g, nearest};
            }
        }
        for (Transform* child : rt->children()) {
            RectTransform* c = RectTransform::Of(child);
            if (!c || !child->gameObject()->activeSelf() || child->gameObject()->IsDestroying()) continue;
            // The child is laid out from its parent's rectangle and matrix, so the parent must be
            // settled first.
            c->Layout(rt->rect(), rt->ScreenMatrix());
            Visit(c, gs, nearest);
        }
    }
};
}  // namespace

void Canvas::Fields(FieldList<Canvas>& f) {
    f.AddCustom("referenceResolution", [](Canvas& cv, const Json& v, FieldContext& c) {
        Vec2 r;
        if (!FieldCodec<Vec2>::Decode(r, v, c)) return false;
        // Written as a negated comparison so that NaN is refused too; ScaleFor divides by both
        // values.
        if (!(r.x > 0) || !(r.y > 0)) {
            c.Error("a reference resolution is positive on both axes");
            return false;
        }
        cv.referenceResolution = r;
        return true;
    });
    f.Add("screenMatchMode", &Canvas::screenMatchMode);
    f.AddCustom("matchWidthOrHeight", [](Canvas& cv, const Json& v, FieldContext& c) {
        float m = 0;
        if (!FieldCodec<float>::Decode(m, v, c)) return false;
        cv.matchWidthOrHeight = Clamp01(m);
        return true;
    });
    f.Add("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::Awake() {
    RectTransform* rt = RectTransform::Ensure(gameObject());
    if (!rt->_canvas) rt->_canvas = this;
}

void Canvas::OnEnable() { Registry().emplace_back(this); }

void Canvas::OnDisable() {
    auto& r = Registry();
    std::erase_if(r, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

void Canvas::OnDestroy() {
    if (RectTransform* rt = rectTransform(); rt && rt->_canvas == this) rt->_canvas = nullptr;
}

// A disabled canvas above does not count, so a nested canvas acts as a root of its own while its
// parent canvas is off.
bool Canvas::IsRoot() const {
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        RectTransform* r = RectTransform::Of(t);
        if (r && r->canvas() && r->canvas()->Enabled()) return false;
    }
    return true;
}

float Canvas::ScaleFor(int width, int height) const {
    const float w = static_cast<float>(std::max(width, 1)) / referenceResolution.x;
    const float h = static_cast<float>(std::max(height, 1)) / referenceResolution.y;
    // Expand takes the smaller ratio, so the canvas is at least the reference size on both axes;
    // Shrink takes the larger, so it is at most that.
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(w, h);
        case ScreenMatchMode::Shrink: return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at a match of
    // 0.5 give scale 1, where a plain average would give 1.25.
    return std::exp2(Lerp(std::log2(w), std::log2(h), matchWidthOrHeight));
}

namespace {
void Walk(Canvas& canvas, int width, int height, Walker& w) {
    RectTransform* rt = canvas.rectTransform();
    if (!rt) return;
    const float s = canvas.ScaleFor(width, height);
    const Vec2 size(static_cast<float>(width) / s, static_cast<float>(height) / s);
    // Canvas y runs up and pixel y down, so y is negated and shifted by the height: at scale 2 on
    // 1080 rows, y = 0 maps to row 1080 and y = 540 to row 0.
    const Affine2 toPixels{s, 0, 0, -s, 0, static_cast<float>(height)};
    rt->LayoutRoot(size, toPixels);
    w.ctx.canvasScale = s;
    w.Visit(rt, GroupState{}, nullptr);
}
}  // namespace

void Canvas::Layout(int width, int height) {
    Walker w;
    _scale = ScaleFor(width, height);
    Walk(*this, width, height, w);
}

void Canvas::Draw(Painter& painter) {
    Walker w;
    w.draw = true;
    w.ctx.painter = &painter;
    _scale = ScaleFor(painter.Backend().Width(), painter.Backend().Height());
    Walk(*this, painter.Backend().Width(), painter.Backend().Height(), w);
}

UiHit Canvas::Raycast(Vec2 pixel) {
    Walker w;
    w.hitTest = true;
    w.pixel = pixel;
    // The walk lays the canvas out again for the current screen, so a hit test does not depend on
    // an earlier draw.
    _scale = ScaleFor(Screen::Width(), Screen::Height());
    Walk(*this, Screen::Width(), Screen::Height(), w);
    return w.hit;
}

std::vector<Canvas*> Canvas::Roots() {
    auto& reg = Registry();
    // Dead references go first, because the loop below dereferences each entry unchecked.
    std::erase_if(reg, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& c : reg) {
        Canvas* cv = c.Get();
        if (cv->IsActiveAndEnabled() && !cv->gameObject()->IsDestroying() && cv->IsRoot()) out.push_back(cv);
    }
    // The stable sort keeps canvases of equal order in the sequence they were enabled.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::DrawAll(Painter& painter) {
    for (Canvas* c : Roots()) c->Draw(painter);
}

void Canvas::LayoutAll() {
    for (Canvas* c : Roots()) c->Layout(Screen::Width(), Screen::Height());
}

UiHit Canvas::RaycastAll(Vec2 pixel) {
    auto roots = Roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (UiHit h = (*it)->Raycast(pixel)) return h;
    return {};
}

void Canvas::VisitAll(ElementVisitor visit, void* user) {
    for (Canvas* c : Roots()) {
        Walker w;
        w.visit = visit;
        w.user = user;
        c->_scale = c->ScaleFor(Screen::Width(), Screen::Height());
        Walk(*c, Screen::Width(), Screen::Height(), w);
    }
}

namespace {
// Initialising this constant registers the hook; the focus ring comes after the canvases so that
// it lies on top.
const int g_drawHook [[maybe_unused]] = AddScreenDrawHook([](Painter& p) {
    Canvas::DrawAll(p);
    UiFocus::DrawRing(p);
});
}  // namespace

TF_REGISTER_COMPONENT(Canvas);
TF_REGISTER_COMPONENT(CanvasGroup);

}  // namespace tf
