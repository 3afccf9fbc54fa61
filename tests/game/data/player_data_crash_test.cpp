// A game killed in the middle of saving must still find its progress at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <random>
#include <thread>

#include "game/data/player_data.h"
#include "tests/support/process.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

const std::vector<std::string> kPlanets = {"moon", "mars", "dark.io"};

std::map<std::string, int32_t> LoadDeaths() {
    PlayerData::Clear();
    PlayerData::Load();
    std::map<std::string, int32_t> deaths;
    for (const auto& id : kPlanets) {
        PlayerPlanetData& planet = PlayerData::GetPlanetData(id);
        if (!planet.LevelsResults().empty()) deaths[id] = planet.GetStatistic().Deaths;
    }
    return deaths;
}

// The child: load, then save new progress for every planet over and over, announcing the
// number of each save on the pipe before starting it.
[[noreturn]] void SaveForever(int announce) {
    PlayerData::Clear();
    PlayerData::Load();
    for (int32_t save = 1;; ++save) {
        for (const auto& id : kPlanets) PlayerData::IncrementPlanetStatistic(id, 1, 0.5f);
        if (write(announce, &save, sizeof save) != sizeof save) _exit(3);
        PlayerData::Save();
    }
}

TEST(PlayerDataCrashTest, KilledWhileSavingLoadsTheLastOrThePreviousSave) {
    test::TempDataFolder folder;
    for (const auto& id : kPlanets) {
        PlayerData::AddLevelResult(id, "first", 1);
        PlayerData::AddLevelResult(id, "second", 2);
    }
    PlayerData::Save();

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pause(0, 6000);  // microseconds
    for (int kill = 0; kill < 200; ++kill) {
        std::map<std::string, int32_t> before = LoadDeaths();
        ASSERT_EQ(before.size(), kPlanets.size()) << "kill " << kill;

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(fds[1]);
        }
        test::Child saver(child, "the saving child");  // never left running, whatever fails below
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        const std::optional<int> status = saver.Wait(10);
        ASSERT_TRUE(status.has_value()) << "the saving child outlived SIGKILL";
        ASSERT_TRUE(WIFSIGNALED(*status)) << "child ended by itself, " << test::DescribeStatus(*status);

        int32_t started = 0, value = 0;
        while (read(fds[0], &value, sizeof value) == sizeof value) started = value;
        close(fds[0]);

        // Save number `started` may or may not have finished; every one before it did.
        std::map<std::string, int32_t> after = LoadDeaths();
        ASSERT_EQ(after.size(), kPlanets.size()) << "progress lost at kill " << kill;
        for (const auto& id : kPlanets) {
            int32_t last = before[id] + started;
            int32_t previous = started > 0 ? last - 1 : last;
            EXPECT_TRUE(after[id] == last || after[id] == previous)
                << "kill " << kill << " planet " << id << ": " << after[id] << ", expected " << previous << " or "
                << last;
            EXPECT_EQ(PlayerData::GetPlanetsStars({id}), 3);
        }
    }
}

}  // namespace
}  // namespace tf
