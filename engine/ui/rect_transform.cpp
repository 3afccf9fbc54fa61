/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle, a local position and a
 * matrix to pixels. Layout() needs the parent's rectangle and matrix, so a parent is laid out
 * before its children, starting with LayoutRoot(). The setters change only the inputs; the
 * rectangle and the screen bounds stay those of the last layout. _laidOutLocal remembers the local
 * position already accounted for: when the transform differs from it, code has moved the object
 * and the anchored position is worked out from there.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <memory>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

// Inverts the 2x2 part, then sends the translation back through it. With scale 2 and tx 10, a
// becomes 0.5 and tx -5, so 30 maps back to 10. `out` must be another object, as members are still
// read after it is first written.
bool Affine2::Inverse(Affine2& out) const {
    const float det = a * d - b * c;
    // Written as a negated comparison so that a NaN determinant fails too.
    if (!(std::fabs(det) > 1e-12f)) {
        out = Affine2{};
        return false;
    }
    const float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// Scales first, then turns, then moves. A quarter turn with scale (2, 1) sends (1, 0) to (0, 2)
// before the move.
Affine2 Affine2::TRS(Vec2 t, float radians, Vec2 s) {
    if (radians == 0.0f) return {s.x, 0, 0, s.y, t.x, t.y};
    const float cs = std::cos(radians), sn = std::sin(radians);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

namespace {
bool InUnitRange(Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; }

bool DecodeAnchor(Vec2& out, const Json& v, FieldContext& c) {
    // Decoded into a temporary, so a rejected value leaves the anchor as it was.
    Vec2 a;
    if (!FieldCodec<Vec2>::Decode(a, v, c)) return false;
    if (!InUnitRange(a)) {
        c.Error("an anchor lies within 0...1 on both axes, not [" + std::to_string(a.x) + ", " + std::to_string(a.y) +
                "]");
        return false;
    }
    out = a;
    return true;
}

// The reference point of the anchors for a pivot, in the parent's frame.
Vec2 AnchorReference(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot) {
    // On one axis: a parent from -200 with size 400, anchors 0.25 and 0.75 and pivot 0.25 give lo
    // = -100, hi = 100 and a reference of -50.
    const Vec2 lo = parent.min + parent.size * anchorMin;
    const Vec2 hi = parent.min + parent.size * anchorMax;
    return lo + (hi - lo) * pivot;
}

float ZAngle(const Quat& q) {
    // The UI turns about z only.
    return q.z == 0.0f ? 0.0f : 2.0f * std::atan2(q.z, q.w);
}
}  // namespace

void RectTransform::Fields(FieldList<RectTransform>& f) {
    f.AddCustom("anchorMin", [](RectTransform& t, const Json& v, FieldContext& c) {
        return DecodeAnchor(t._anchorMin, v, c);
    });
    f.AddCustom("anchorMax", [](RectTransform& t, const Json& v, FieldContext& c) {
        return DecodeAnchor(t._anchorMax, v, c);
    });
    f.Add("pivot", &RectTransform::_pivot);
    f.Add("anchoredPosition", &RectTransform::_anchoredPosition);
    // The sign check reads the anchors as they stand at this moment, so it depends on them having
    // been decoded before the size.
    f.AddCustom("sizeDelta", [](RectTransform& t, const Json& v, FieldContext& c) {
        Vec2 s;
        if (!FieldCodec<Vec2>::Decode(s, v, c)) return false;
        // Where the anchors span part of the parent a negative delta is an inset; where they meet
        // at one point it would be a negative size.
        if ((s.x < 0 && t._anchorMin.x == t._anchorMax.x) || (s.y < 0 && t._anchorMin.y == t._anchorMax.y)) {
            c.Error("a rectangle cannot have a negative size [" + std::to_string(s.x) + ", " + std::to_string(s.y) +
                    "]");
            return false;
        }
        t._sizeDelta = s;
        return true;
    });
    f.AddCustom("offsetMin", [](RectTransform& t, const Json& v, FieldContext& c) {
        if (!FieldCodec<Vec2>::Decode(t._pendingMin, v, c)) return false;
        t._hasPendingMin = true;
        return true;
    });
    f.AddCustom("offsetMax", [](RectTransform& t, const Json& v, FieldContext& c) {
        if (!FieldCodec<Vec2>::Decode(t._pendingMax, v, c)) return false;
        t._hasPendingMax = true;
        return true;
    });
}

// Turns offsets read from content into a size and an anchored position. It runs from const
// getters, hence the mutable fields and the cast.
void RectTransform::ApplyPendingOffsets() const {
    if (!_hasPendingMin && !_hasPendingMax) return;
    auto* self = const_cast<RectTransform*>(this);
    if (_hasPendingMin) {
        // The flag is cleared first because SetOffsetMin() reads offsetMin(), which calls back
        // here; left set, it would recurse without end. If both are pending, that inner call
        // applies the maximum. The order does not matter, since each setter leaves the opposite
        // edge in place.
        _hasPendingMin = false;
        self->SetOffsetMin(_pendingMin);
    }
    if (_hasPendingMax) {
        _hasPendingMax = false;
        self->SetOffsetMax(_pendingMax);
    }
}

Vec2 RectTransform::anchoredPosition() const {
    ApplyPendingOffsets();
    const Vec2 local(localPosition());
    if (local != _laidOutLocal) {
        // Code moved the object since the last layout: the anchored position follows.
        const RectTransform* p = parent() ? Of(parent()) : nullptr;
        // The parent's rectangle is that of its last layout. Without a parent rectangle the
        // reference is the origin.
        const UiRect pr = p ? p->_rect : UiRect{};
        return local - AnchorReference(pr, _anchorMin, _anchorMax, _pivot);
    }
    return _anchoredPosition;
}

// Marking the present local position as seen makes the new value win. Otherwise an earlier move by
// code would make the next Layout() replace it with one derived from the old place.
void RectTransform::SetAnchoredPosition(Vec2 v) {
    _anchoredPosition = v;
    // The local position is rewritten at the next layout.
    _laidOutLocal = Vec2(localPosition());
}

Vec2 RectTransform::offsetMin() const {
    ApplyPendingOffsets();
    return anchoredPosition() - _sizeDelta * _pivot;
}
Vec2 RectTransform::offsetMax() const {
    ApplyPendingOffsets();
    return anchoredPosition() + _sizeDelta * (Vec2(1) - _pivot);
}

// Moves the lower left corner and keeps the upper right one. With pivot 0.5, size delta 100 and
// position 0 the offsets are -50 and 50; setting the minimum to -30 gives delta 20, size delta 80
// and position 10, so the maximum is still 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 delta = v - offsetMin();
    const Vec2 ap = anchoredPosition();
    _sizeDelta -= delta;
    SetAnchoredPosition(ap + delta * (Vec2(1) - _pivot));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 delta = v - offsetMax();
    const Vec2 ap = anchoredPosition();
    _sizeDelta += delta;
    SetAnchoredPosition(ap + delta * _pivot);
}

// The anchor being set wins and pushes the other: a minimum of 0.8 against a maximum of 0.5 leaves
// both at 0.8.
void RectTransform::SetAnchorMin(Vec2 v) {
    _anchorMin = glm::clamp(v, Vec2(0), Vec2(1));
    _anchorMax = glm::max(_anchorMax, _anchorMin);
}
void RectTransform::SetAnchorMax(Vec2 v) {
    _anchorMax = glm::clamp(v, Vec2(0), Vec2(1));
    _anchorMin = glm::min(_anchorMin, _anchorMax);
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    _anchorMin = glm::clamp(glm::min(min, max), Vec2(0), Vec2(1));
    _anchorMax = glm::clamp(glm::max(min, max), Vec2(0), Vec2(1));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const RectTransform* p = parent() ? Of(parent()) : nullptr;
    const float parentSize = p ? p->_rect.size[i] : 0.0f;
    // The anchors already supply part of the size: in a parent 400 wide, anchors 0.25 and 0.75
    // span 200, so a size of 300 needs a delta of 100.
    _sizeDelta[i] = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
}

bool RectTransform::ScreenToLocal(Vec2 pixel, Vec2& local) const {
    Affine2 inv;
    if (!_screen.Inverse(inv)) return false;
    local = inv.Apply(pixel);
    return true;
}

void RectTransform::UpdateScreen(const Affine2& parentScreen) {
    const Vec3& ls = localScale();
    _screen = parentScreen * Affine2::TRS(Vec2(localPosition()), ZAngle(localRotation()), Vec2(ls.x, ls.y));
    const Vec2 lo = _rect.min, hi = _rect.max();
    // All four corners are needed, since a turn or a negative scale can make any of them the
    // outermost.
    const Vec2 corners[4] = {_screen.Apply(lo), _screen.Apply({hi.x, lo.y}), _screen.Apply(hi), _screen.Apply({lo.x, hi.y})};
    _screenMin = _screenMax = corners[0];
    for (const Vec2& p : corners) {
        _screenMin = glm::min(_screenMin, p);
        _screenMax = glm::max(_screenMax, p);
    }
}

void RectTransform::Layout(const UiRect& parentRect, const Affine2& parentScreen) {
    ApplyPendingOffsets();
    const Vec3 local = localPosition();
    const Vec2 ref = AnchorReference(parentRect, _anchorMin, _anchorMax, _pivot);
    // If nothing moved the object, the anchored position stands and the object follows its
    // parent's new size. If code did, the new place is kept.
    if (Vec2(local) != _laidOutLocal) _anchoredPosition = Vec2(local) - ref;
    const Vec2 span = parentRect.size * (_anchorMax - _anchorMin);
    // A rectangle never turns inside out: a size below zero is drawn and hit as nothing.
    const Vec2 size = glm::max(span + _sizeDelta, Vec2(0));
    _rect.size = size;
    // The frame's origin is the pivot. A parent of 400 with anchors 0 and 1 and a delta of -40
    // gives size 360, and pivot 0.5 puts the minimum at -180.
    _rect.min = -size * _pivot;
    const Vec2 pivotPos = ref + _anchoredPosition;
    if (Vec2(local) != pivotPos) SetLocalPosition(Vec3(pivotPos, local.z));
    _laidOutLocal = pivotPos;
    UpdateScreen(parentScreen);
}

void RectTransform::LayoutRoot(Vec2 size, const Affine2& toPixels) {
    _rect.size = size;
    _rect.min = -size * _pivot;
    const Vec2 pivotPos = size * _pivot;
    _screen = toPixels * Affine2::Translate(pivotPos);
    // Canvas y runs up and pixel y down, so the canvas's top left corner is the pixel minimum.
    // This holds while toPixels flips y and does not turn.
    _screenMin = toPixels.Apply({0, size.y});
    _screenMax = toPixels.Apply({size.x, 0});
    _laidOutLocal = Vec2(localPosition());
}

RectTransform* RectTransform::Of(Transform* t) {
    static const TypeInfo* rectType = TypeInfoOf(typeid(RectTransform));
    if (!t) return nullptr;
    // The exact type is the common case and needs no dynamic_cast. A plain Transform is turned
    // away just as cheaply, and the cast is left for other types.
    if (t->Type() == rectType) return static_cast<RectTransform*>(t);
    if (t->Type() == nullptr || t->Type() != TypeInfoOf(typeid(Transform))) return dynamic_cast<RectTransform*>(t);
    return nullptr;
}

RectTransform* RectTransform::Ensure(GameObject* go) {
    if (RectTransform* rt = Of(go->transform())) return rt;
    go->ReplaceTransform(std::make_unique<RectTransform>(), TypeInfoOf(typeid(RectTransform)));
    return static_cast<RectTransform*>(go->transform());
}

TF_REGISTER_COMPONENT(RectTransform);

}  // namespace tf
