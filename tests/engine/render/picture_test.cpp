// Offscreen pictures: the same SDL renderer path as the window, read back and checked where it
// matters (colours at projected places, text not blank), never pixel-exact.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/painter.h"

namespace tf {
namespace {

// Dark in every channel, so the bright test colours stand clear of it.
const Color kSky{0.02f, 0.03f, 0.08f, 1};
// The fixture directory is a string literal that the build defines.
std::string Fixture(const std::string& name) { return std::string(TF_TEST_FIXTURE_DIR) + "/render/" + name; }

// Each test gets a fresh 320 by 180 offscreen target and a painter over it. The pattern is Begin,
// some draws, then Frame to finish and read back; WorldToScreen tells which pixel to look at.
class Picture : public ::testing::Test {
protected:
    void SetUp() override {
        backend = CreateOffscreenBackend(320, 180);
        // A fatal failure here makes GoogleTest skip the test body, so the tests may use the
        // backend unchecked.
        ASSERT_NE(backend, nullptr);
        painter = std::make_unique<Painter>(*backend);
    }
    // Stands 10 units before the z = 0 plane where the tests draw. The size is read from the
    // backend at the call, so a view made before a resize does not fit the new picture.
    CameraView Camera(Quat rotation = Quat(1, 0, 0, 0)) const {
        CameraParams p;
        p.fieldOfView = 60;
        p.position = {0, 0, -10};
        p.rotation = rotation;
        return CameraView(p, backend->Width(), backend->Height());
    }
    SurfacePtr Frame() {
        // End comes first, so the picture is read only once the frame is finished. Call this once
        // for each Begin.
        painter->End();
        return backend->ReadFrame();
    }
    // Compares red, green and blue only, each on its own, and ignores alpha. The default tolerance
    // is about 8 steps out of 255.
    static bool Near(const Color& a, const Color& b, float tol = 0.03f) {
        return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
    }
    // Pixels in the box that differ from the sky.
    static int Inked(const SDL_Surface& s, SDL_Rect box) {
        // The box is not clipped to the surface, so callers keep it inside. The wider tolerance of
        // 0.1 keeps faint edge pixels from counting as ink.
        int n = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (!Near(ReadPixel(s, x, y), kSky, 0.1f)) ++n;
        return n;
    }
    // Declared before the painter so that it is destroyed after it: the painter is built on a
    // reference to this backend.
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<Painter> painter;
};

TEST_F(Picture, ASpriteAppearsAtItsProjectedCentreAndMovesWithTheCamera) {
    // Off the centre of the view, so that a wrong projection or a yaw in the wrong direction would
    // miss the pixel.
    const Vec3 where{2, 1, 0};
    const Color red{1, 0, 0, 1};
    for (float yawDeg : {0.0f, 8.0f, -12.0f}) {
        CameraView view = Camera(glm::angleAxis(yawDeg * kDeg2Rad, Vec3(0, 1, 0)));
        painter->Begin(view, kSky);
        SpriteDraw s;
        s.size = {0.6f, 0.6f};
        s.model = glm::translate(Mat4(1.0f), where);
        s.color = red;
        painter->DrawSprite(s);
        SurfacePtr frame = Frame();
        ASSERT_NE(frame, nullptr);
        Vec3 c = view.WorldToScreen(where);
        EXPECT_TRUE(Near(ReadPixel(*frame, static_cast<int>(c.x), static_cast<int>(c.y)), red)) << "yaw " << yawDeg;
        // Well outside the sprite the sky shows.
        EXPECT_TRUE(Near(ReadPixel(*frame, static_cast<int>(c.x) + 30, static_cast<int>(c.y)), kSky)) << "yaw " << yawDeg;
    }
}

TEST_F(Picture, VectorShapeFromContentDrawsItsFillAndGlow) {
    const VectorShape& shape = painter->Shape(Fixture("diamond.json"));
    // Fatal, since colours read from the placeholder would say nothing about the fixture.
    ASSERT_FALSE(shape.placeholder);
    CameraView view = Camera();
    painter->Begin(view, kSky);
    painter->DrawShape(shape, glm::translate(Mat4(1.0f), Vec3(-3, 0, 0)));
    SurfacePtr frame = Frame();
    Vec3 c = view.WorldToScreen({-3, 0, 0});
    Color centre = ReadPixel(*frame, static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_GT(centre.g, 0.9f);
    EXPECT_LT(centre.r, 0.1f);
    // Just outside the diamond's tip the additive glow lifts the sky towards green.
    Vec3 out = view.WorldToScreen({-3, 1.08f, 0});
    Color glow = ReadPixel(*frame, static_cast<int>(out.x), static_cast<int>(out.y));
    // The sky's green is 0.03, so the glow has to bring it above 0.08.
    EXPECT_GT(glow.g, kSky.g + 0.05f);
}

TEST_F(Picture, EnglishAndRussianTextDrawInsideTheirBoxes) {
    struct Case {
        const char* text;
        Vec2 pos;
    };
    // Cyrillic letters take two bytes each in UTF-8, so text handled byte by byte would not fit
    // its measured box.
    const Case cases[] = {{"Landing gear", {10, 20}}, {"Посадка", {10, 100}}};
    painter->Begin(Camera(), kSky);
    for (const auto& c : cases) painter->DrawText(c.text, c.pos, 24, Color::White());
    SurfacePtr frame = Frame();
    for (const auto& c : cases) {
        // The size must equal the one drawn with, or the measured box would not match the ink.
        FontAtlas& font = painter->Text().Font(24);
        ASSERT_TRUE(font.Ok());
        int w = static_cast<int>(font.Measure(c.text));
        SDL_Rect box{static_cast<int>(c.pos.x), static_cast<int>(c.pos.y), w, font.LineHeight()};
        EXPECT_GT(w, 40) << c.text;
        EXPECT_GT(Inked(*frame, box), 40) << c.text;
        // Nothing spills far to the right of the measured width.
        SDL_Rect after{box.x + w + 4, box.y, 60, box.h};
        // The strip starts 4 pixels past the measured end, which leaves room for a glyph's slight
        // overhang.
        EXPECT_EQ(Inked(*frame, after), 0) << c.text;
    }
}

TEST_F(Picture, ParticlesTrailsAndLightsReachThePicture) {
    CameraView view = Camera();
    ParticleSimulation ps(3);
    ps.shape.enabled = false;
    ps.main.startSpeed = 0.0f;
    ps.main.startSize = 1.0f;
    ps.main.startColor = Color{1, 0.5f, 0, 1};
    // Alpha blending covers the sky; the three draws also sit far apart, so each pixel read below
    // belongs to just one of them.
    ps.renderer.blend = BlendMode::Alpha;
    ps.Emit(1, EmitterPose{{3, -1, 0}});
    TrailSimulation trail;
    trail.widthMultiplier = 0.3f;
    trail.colorGradient = Gradient::Solid(Color{0, 0, 1, 1});
    // A trail needs two points to have a length. The check below reads its middle, (-3, -2).
    trail.Advance(0, {-4, -2, 0});
    trail.Advance(0.1f, {-2, -2, 0});
    painter->Begin(view, kSky);
    painter->DrawParticles(ps);
    painter->DrawTrail(trail);
    painter->DrawLight({0, 2, 0}, Light2DParams{Color{0, 1, 0, 1}, 1, 1.5f});
    SurfacePtr frame = Frame();
    Vec3 p = view.WorldToScreen({3, -1, 0});
    EXPECT_GT(ReadPixel(*frame, static_cast<int>(p.x), static_cast<int>(p.y)).r, 0.8f);
    Vec3 t = view.WorldToScreen({-3, -2, 0});
    EXPECT_GT(ReadPixel(*frame, static_cast<int>(t.x), static_cast<int>(t.y)).b, 0.8f);
    Vec3 l = view.WorldToScreen({0, 2, 0});
    EXPECT_GT(ReadPixel(*frame, static_cast<int>(l.x), static_cast<int>(l.y)).g, 0.8f);
}

TEST_F(Picture, MissingContentLogsTheFileAndShowsAPlaceholder) {
    // Must exist before the first load, because the messages are logged as the files are asked
    // for.
    LogCapture log;
    const std::string png = Fixture("no_such_sprite.png");
    const std::string font = Fixture("no_such_font.ttf");
    const std::string shapeFile = Fixture("bad_points.json");
    TextureId tex = painter->Texture(png);
    EXPECT_EQ(tex, painter->Placeholder());
    EXPECT_EQ(painter->Texture(png), tex) << "loaded once";
    const VectorShape& shape = painter->Shape(shapeFile);
    EXPECT_TRUE(shape.placeholder);
    EXPECT_TRUE(log.ContainsSubstring(png + ": cannot load image"));
    // Both bad parts are reported: the first does not keep the reader from reaching the second.
    EXPECT_TRUE(log.Contains(shapeFile + " parts[0].polygon[1]: expected [x, y]"));
    EXPECT_TRUE(log.Contains(shapeFile + " parts[1].circle.radius: expected a positive number"));

    CameraView view = Camera();
    painter->Begin(view, kSky);
    SpriteDraw s;
    s.texture = tex;
    s.model = glm::translate(Mat4(1.0f), Vec3(-2, 0, 0));
    painter->DrawSprite(s);
    painter->DrawShape(shape, glm::translate(Mat4(1.0f), Vec3(2, 0, 0)));
    painter->DrawText("Abc", {10, 10}, 20, Color::White(), TextAlign::Left, font);
    SurfacePtr frame = Frame();
    // Checked only here because the font is first asked for by the DrawText call above.
    EXPECT_TRUE(log.ContainsSubstring(font + ": cannot open font"));
    // Counts magenta pixels in a 17 by 17 window around the projected point. A count rather than a
    // single pixel lets the placeholder be patterned or thin.
    auto magentaNear = [&](Vec3 w) {
        Vec3 c = view.WorldToScreen(w);
        int found = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                Color px = ReadPixel(*frame, static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
                if (px.r > 0.9f && px.b > 0.9f && px.g < 0.1f) ++found;
            }
        return found;
    };
    EXPECT_GT(magentaNear({-2, 0, 0}), 10) << "placeholder sprite";
    EXPECT_GT(magentaNear({2, 0, 0}), 5) << "placeholder shape";
    EXPECT_GT(Inked(*frame, SDL_Rect{10, 10, 36, 20}), 20) << "placeholder boxes for the missing font";
}

TEST_F(Picture, FramesSaveAsPngAndTheNullBackEndDrawsNothing) {
    painter->Begin(Camera(), Color{0, 1, 0, 1});
    painter->End();
    auto path = std::filesystem::temp_directory_path() / "tf_render_frame.png";
    ASSERT_TRUE(backend->SaveFrame(path.string()));
    // IMG_Load hands over a raw surface, which has to be freed by hand, unlike a SurfacePtr.
    SDL_Surface* back = IMG_Load(path.string().c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 320);
    EXPECT_EQ(back->h, 180);
    SDL_FreeSurface(back);
    std::filesystem::remove(path);

    // Painting on the null backend must run through without a picture: ReadFrame then gives null.
    auto null = CreateNullBackend(64, 32);
    Painter p(*null);
    p.Begin(Camera(), kSky);
    p.DrawText("ok", {0, 0}, 12, Color::White());
    p.End();
    EXPECT_EQ(null->ReadFrame(), nullptr);
    // Started only now, so the count covers the refused save and nothing logged before it.
    LogCapture log;
    EXPECT_FALSE(null->SaveFrame("ignored.png"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(Picture, OffscreenResizeKeepsTexturesUsable) {
    SurfacePtr img = MakeRgbaSurface(4, 4);
    SDL_FillRect(img.get(), nullptr, SDL_MapRGBA(img->format, 0, 0, 255, 255));
    // Made before the resize, because the point is that the same id still draws afterwards.
    TextureId tex = backend->CreateTexture(*img);
    ASSERT_TRUE(backend->Resize(200, 100));
    EXPECT_EQ(backend->Width(), 200);
    // Built after the resize, so it uses 200 by 100.
    CameraView view = Camera();
    painter->Begin(view, kSky);
    SpriteDraw s;
    s.texture = tex;
    painter->DrawSprite(s);
    SurfacePtr frame = Frame();
    // The sprite keeps its default model and lands in the middle of the picture, which is (100,
    // 50) at the new size.
    EXPECT_GT(ReadPixel(*frame, 100, 50).b, 0.9f);
}

}  // namespace
}  // namespace tf
