#pragma once
// Where the build put the content, the fixtures and the game. The paths are defined in one generated
// file, so no other object depends on the checkout's folder and a compiler cache serves every clone.
namespace tf::build {
extern const char kTestContentDir[];
extern const char kTestFixtureDir[];
extern const char kGameExe[];
}  // namespace tf::build

#define TF_TEST_CONTENT_DIR ::tf::build::kTestContentDir
#define TF_TEST_FIXTURE_DIR ::tf::build::kTestFixtureDir
#define TF_GAME_EXE ::tf::build::kGameExe
