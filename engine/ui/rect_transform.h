#pragma once
// UI rectangles. A RectTransform places its object inside its parent's rectangle by anchors (a
// sub-rectangle of the parent, 0..1 on each axis), a pivot (0..1 inside its own rectangle), the
// pivot's offset from the anchors (`anchoredPosition`) and the size beyond the anchors' span
// (`sizeDelta`). Units are canvas units (the reference resolution), y up. Sibling order is draw order.
//
//   { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
//     "anchoredPosition": [40, -40], "sizeDelta": [320, 96] }
#include "engine/core/fields.h"
#include "engine/core/transform.h"

namespace tf {

class Graphic;
class CanvasGroup;
class Selectable;
class Canvas;

// A 2D affine map: p' = (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // False (and identity) when the map is degenerate (a zero scale).
    bool Inverse(Affine2& out) const;
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 TRS(Vec2 t, float radians, Vec2 s);
};

struct UiRect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    static void Fields(FieldList<RectTransform>& f);

    Vec2 anchorMin() const { return _anchorMin; }
    Vec2 anchorMax() const { return _anchorMax; }
    Vec2 pivot() const { return _pivot; }
    Vec2 anchoredPosition() const;
    Vec2 sizeDelta() const { return _sizeDelta; }
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    // Anchors are clamped into 0..1 and kept ordered (min <= max).
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v) { _pivot = v; }
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v) { _sizeDelta = v; }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Size along one axis, whatever the anchors span.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in the object's own frame (origin at the pivot), from the last layout.
    UiRect rect() const { return _rect; }
    Vec2 size() const { return _rect.size; }
    // Canvas-space to pixels (y down) for this element, from the last layout.
    const Affine2& ScreenMatrix() const { return _screen; }
    // Axis-aligned pixel bounds of the rectangle on screen, from the last layout.
    Vec2 ScreenMin() const { return _screenMin; }
    Vec2 ScreenMax() const { return _screenMax; }
    // Pixel position to the element's own frame; false when the element is squashed to nothing.
    bool ScreenToLocal(Vec2 pixel, Vec2& local) const;

    // Lays this element out inside a parent rectangle (in the parent's frame) and updates its
    // screen matrix from the parent's. The transform's local position follows the pivot, as for
    // any object; a local position set by code moves the anchored position to match.
    void Layout(const UiRect& parentRect, const Affine2& parentScreen);
    // A canvas root: fills `size` canvas units, drawn through `toPixels`.
    void LayoutRoot(Vec2 size, const Affine2& toPixels);

    // The UI parts on this object, kept by those parts themselves.
    Graphic* graphic() const { return _graphic; }
    CanvasGroup* canvasGroup() const { return _group; }
    Selectable* selectable() const { return _selectable; }
    Canvas* canvas() const { return _canvas; }

    // The RectTransform of an object, replacing a plain transform when it has none.
    static RectTransform* Ensure(GameObject* go);
    // The child's RectTransform when it has one.
    static RectTransform* Of(Transform* t);

private:
    friend class Graphic;
    friend class CanvasGroup;
    friend class Selectable;
    friend class Canvas;
    void ApplyPendingOffsets() const;
    void UpdateScreen(const Affine2& parentScreen);

    Vec2 _anchorMin{0.5f, 0.5f}, _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    mutable Vec2 _anchoredPosition{0, 0};
    mutable Vec2 _sizeDelta{100, 100};
    // Offsets written in content are applied once the anchors and pivot are known.
    mutable bool _hasPendingMin = false, _hasPendingMax = false;
    mutable Vec2 _pendingMin{0, 0}, _pendingMax{0, 0};
    Vec2 _laidOutLocal{0, 0};
    UiRect _rect;
    Affine2 _screen;
    Vec2 _screenMin{0, 0}, _screenMax{0, 0};
    Graphic* _graphic = nullptr;
    CanvasGroup* _group = nullptr;
    Selectable* _selectable = nullptr;
    Canvas* _canvas = nullptr;
};

}  // namespace tf
