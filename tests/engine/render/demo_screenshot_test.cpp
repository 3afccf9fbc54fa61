/*
 * Runs the game program to save a screenshot of the Demo scene, then loads the same scene in this
 * process and asks the main camera where the pad should be. The pixel there must be yellow and one
 * near the top must be dark. Both sides have to use the same 960x540 size for the positions to
 * match.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/gameobject.h"
#include "engine/core/screen.h"
#include "engine/render/components.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// The game's own screenshot mode, as players and tools use it, checked against the projection the
// camera computes for the same scene.
TEST(DemoScreenshot, ObjectsAppearWhereTheCameraProjectsThem) {
    const std::string dir = ::testing::TempDir() + "tf_demo_shot";
    std::filesystem::create_directories(dir);
    const std::string png = dir + "/demo.png";
    // A picture left by an earlier run must not pass for this one's.
    std::filesystem::remove(png);
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") + TF_GAME_EXE +
                            " --screenshot " + png + " --scene Demo --after 1 --size 960x540 --data-dir " + dir +
                            "/data > " + dir + "/out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SDL_Surface* raw = IMG_Load(png.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // pixel reads four bytes in the order r, g, b, a, so the loaded PNG is converted to that
    // layout first.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_EQ(shot->w, 960);
    ASSERT_EQ(shot->h, 540);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
    };

    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("Demo"));
    Screen::SetSize(960, 540);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vec3 pad = cam->WorldToScreenPoint(GameObject::Find("Pad")->transform()->position());
    const int px = static_cast<int>(pad.x), py = 540 - static_cast<int>(pad.y);  // PNG rows run top-down
    // pixel checks no bounds, so a position off the picture must stop the test here. The flip
    // turns y 100 into row 440.
    ASSERT_TRUE(px > 0 && px < 960 && py > 0 && py < 540);
    const Color c = pixel(px, py);
    EXPECT_GT(c.r, 0.8f);  // the pad's warm yellow
    EXPECT_GT(c.g, 0.6f);
    EXPECT_LT(c.b, 0.5f);
    const Color sky = pixel(480, 20);
    EXPECT_LT(sky.r + sky.g + sky.b, 0.3f);
    Screen::SetSize(1920, 1080);
    SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace tf
