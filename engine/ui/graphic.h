#pragma once
// What a canvas draws: images (a picture, a vector shape or a flat colour, optionally filled
// part-way) and texts (wrapped, aligned, shrunk to fit when asked).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/render/render_types.h"
#include "engine/render/tessellate.h"
#include "engine/ui/rect_transform.h"

namespace tf {

class Painter;
class DrawList;
class FontAtlas;

// One canvas's drawing pass: where vertices go and how canvas units map to pixels.
struct UiDrawContext {
    Painter* painter = nullptr;
    float canvasScale = 1;  // pixels per canvas unit
};

// Base of everything a canvas draws. `color` is the designer's colour (alpha modifiers and code
// write it); button tints and toggle fades multiply on top without touching it.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    static void Fields(FieldList<Graphic>& f);

    void Awake() override;
    void OnDestroy() override;

    RectTransform* rectTransform() const { return RectTransform::Of(transform()); }
    // Fades the multiplying tint (and alpha) to a value over `seconds` of unscaled time.
    void CrossFadeColor(const Color& target, float seconds);
    void CrossFadeAlpha(float target, float seconds);
    Color CurrentTint() const;
    float CurrentFadeAlpha() const;

    // `alpha` is the product of the canvas groups above. Draws into ctx.painter's list.
    virtual void Draw(const UiDrawContext& ctx, float alpha) = 0;

protected:
    Color DrawColor(float groupAlpha) const;

private:
    Color _tintFrom = Color::White(), _tintTo = Color::White();
    double _tintStart = 0;
    float _tintDuration = 0;
    float _alphaFrom = 1, _alphaTo = 1;
    double _alphaStart = 0;
    float _alphaDuration = 0;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
enum class ImageShape { None, RoundedRect, Circle };

class Image : public Graphic {
public:
    // A PNG picture or a vector shape (".json") under content/; empty: a flat colour or `shape`.
    // (In content the image type is written "imageType": "type" names the component.)
    std::string sprite;
    ImageShape shape = ImageShape::None;
    float cornerRadius = 12;
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;
    Color glowColor = Color::Clear();
    float glowWidth = 0;
    bool preserveAspect = false;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;

    static void Fields(FieldList<Image>& f);

    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float v) { _fillAmount = Clamp01(v); }

    void Draw(const UiDrawContext& ctx, float alpha) override;

private:
    float _fillAmount = 1;
    // The picture's texture, kept while the path and the painter stay the same.
    std::string _texPath;
    uint64_t _texPainter = 0;
    TextureId _tex;
    // The generated shape, rebuilt when the rectangle or the look changes.
    std::vector<ColorMesh> _meshes;
    Vec2 _meshSize{-1, -1};
    float _meshKey[6] = {};
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

// How a text was set the last time it was drawn, in canvas units.
struct TextLayout {
    std::vector<std::string> lines;
    std::vector<float> widths;
    float lineHeight = 0;
    float height = 0;  // of the lines kept
    int fontSize = 0;  // after best fit
    // Everything was kept and lies inside the rectangle.
    bool fits = true;
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    // Shrinks the font (down to resizeTextMinSize) until the text fits its rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    static void Fields(FieldList<Text>& f);

    void Draw(const UiDrawContext& ctx, float alpha) override;
    // Sets the text out for the current rectangle (cached until something changes).
    const TextLayout& Layout(Painter& painter, float canvasScale);
    const TextLayout& LastLayout() const { return _layout; }

private:
    TextLayout SetOut(Painter& painter, float canvasScale, int size) const;
    std::string FontPath() const;

    TextLayout _layout;
    std::string _cachedText;
    Vec2 _cachedSize{-1, -1};
    float _cachedScale = 0;
    int _cachedKey[6] = {};
};

TF_ENUM_NAMES(ImageType, {"Simple", ImageType::Simple}, {"Filled", ImageType::Filled})
TF_ENUM_NAMES(FillMethod, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
              {"Radial360", FillMethod::Radial360})
TF_ENUM_NAMES(ImageShape, {"None", ImageShape::None}, {"RoundedRect", ImageShape::RoundedRect},
              {"Circle", ImageShape::Circle})
TF_ENUM_NAMES(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
              {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
              {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
              {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
              {"LowerRight", TextAnchor::LowerRight})
TF_ENUM_NAMES(HorizontalWrapMode, {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow})
TF_ENUM_NAMES(VerticalWrapMode, {"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow})
TF_ENUM_NAMES(FontStyle, {"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold})

}  // namespace tf
