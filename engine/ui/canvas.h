#pragma once
// Screen-space canvases drawn over the world, scaled from a reference resolution, and the canvas
// groups that fade and lock whole branches of the UI.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/ui/rect_transform.h"

namespace tf {

class Painter;
class Graphic;
class Selectable;

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
TF_ENUM_NAMES(ScreenMatchMode, {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
              {"Expand", ScreenMatchMode::Expand}, {"Shrink", ScreenMatchMode::Shrink})

// Opacity, interactivity and pointer blocking for everything under its object.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Starts afresh instead of inheriting the groups above.
    bool ignoreParentGroups = false;

    static void Fields(FieldList<CanvasGroup>& f);
    void Awake() override;
    void OnDestroy() override;
};

// What the groups above a point in the hierarchy allow.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The topmost element under a pointer.
struct UiHit {
    Graphic* graphic = nullptr;
    // The selectable that takes the pointer (the graphic's own or its nearest parent's); null when
    // the graphic belongs to none.
    Selectable* selectable = nullptr;
    explicit operator bool() const { return graphic != nullptr; }
};

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 follows the width, 1 the height, between blends the two.
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order draw later, on top.
    int sortingOrder = 0;

    static void Fields(FieldList<Canvas>& f);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Pixels per canvas unit for a screen of this size.
    float ScaleFor(int width, int height) const;
    float scaleFactor() const { return _scale; }
    RectTransform* rectTransform() const { return RectTransform::Of(transform()); }
    // A canvas under another canvas draws as part of it.
    bool IsRoot() const;

    // Lays out every element for a screen of this size.
    void Layout(int width, int height);
    void Draw(Painter& painter);
    // Topmost graphic under a pixel that takes pointers (laid out for the current screen).
    UiHit Raycast(Vec2 pixel);

    // Root canvases of the loaded scenes, bottom first.
    static std::vector<Canvas*> Roots();
    // Lays out and draws every root canvas (the render service calls this after the world).
    static void DrawAll(Painter& painter);
    static void LayoutAll();
    // The topmost hit over every canvas.
    static UiHit RaycastAll(Vec2 pixel);

    // Lays out every root canvas for the screen and visits each element that is drawn, in draw
    // order (bottom first), with what its groups allow and the selectable it belongs to.
    using ElementVisitor = void (*)(void* user, RectTransform* rt, const GroupState& gs, Selectable* owner);
    static void VisitAll(ElementVisitor visit, void* user);

private:
    float _scale = 1;
};

// What the groups between an element and its canvas allow.
GroupState GroupStateOf(const RectTransform* rt);

}  // namespace tf
