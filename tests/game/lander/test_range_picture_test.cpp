#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/screen.h"
#include "engine/render/components.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// The repository's content with the test range in the scene list, so the game's own screenshot
// mode can open it.
std::string ContentWithTestRange(const std::string& dir) {
    const fs::path content = fs::path(dir) / "content";
    fs::remove_all(content);
    fs::copy(test::ContentDir(), content, fs::copy_options::recursive);
    nlohmann::json project;
    std::ifstream(content / "project.json") >> project;
    project["scenes"].push_back({{"name", "TestRange"}, {"file", "scenes/TestRange.json"}});
    std::ofstream(content / "project.json") << project.dump(1);
    return content.string();
}

TEST(TestRangePicture, FlamesShowOnTheFiringThrusterOnly) {
    const std::string dir = ::testing::TempDir() + "tf_range_shot";
    fs::create_directories(dir);
    const std::string content = ContentWithTestRange(dir);
    const std::string script = dir + "/left.json";
    std::ofstream(script) << R"({ "events": [ { "time": 0.8, "hold": "Left", "seconds": 1 } ] })";
    const std::string png = dir + "/left.png";
    fs::remove(png);
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") + TF_GAME_EXE +
                            " --content-dir " + content + " --screenshot " + png +
                            " --scene TestRange --input " + script + " --after 0.9 --size 960x540 --data-dir " + dir +
                            "/data > " + dir + "/out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SDL_Surface* raw = IMG_Load(png.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    // Brightness summed over a small patch around a pixel.
    auto patch = [&](int cx, int cy) {
        float sum = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x) {
                const auto* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
                sum += static_cast<float>(p[0] + p[1] + p[2]) / 765.0f;
            }
        return sum / 49.0f;
    };

    // Where the two side nozzles are, through the same camera, with the craft resting as it was.
    test::TestWorld w;
    std::vector<LoadError> errors;
    ASSERT_TRUE(w.rt.LoadSceneFile("scenes/TestRange.json", "TestRange", 0, &errors));
    w.Frames(40);
    Screen::SetSize(960, 540);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // Just below a nozzle, clear of the hull's outlines and of the ground's edge.
    auto below = [&](const char* name, float distance) {
        Transform* t = GameObject::Find(name)->transform();
        const Vec3 s = cam->WorldToScreenPoint(t->position() - t->up() * distance);
        return std::pair{static_cast<int>(s.x), 540 - static_cast<int>(s.y)};  // PNG rows run top-down
    };
    const auto [lx, ly] = below("LeftThruster", 0.25f);
    const auto [rx, ry] = below("RightThruster", 0.25f);
    const auto [ex, ey] = below("Engine", 0.12f);
    const float left = patch(lx, ly), right = patch(rx, ry), engine = patch(ex, ey);
    EXPECT_GT(left, 0.35f) << "the left flame burns";
    EXPECT_GT(left, 2 * right) << "the right one does not";
    EXPECT_GT(left, 1.5f * engine) << "nor does the engine";
    Screen::SetSize(1920, 1080);
    SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace tf
