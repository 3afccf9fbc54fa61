/*
 * Sends level events through the static Analytics calls and checks what comes out at the far end.
 * One test lets them reach a JSON Lines file in the runtime's data folder and parses it back line
 * by line; the other swaps in a service that keeps them in memory. The service is shared static
 * state, so the second test resets it when done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/analytics.h"
#include "engine/core/runtime.h"

namespace tf {
namespace {

TEST(Analytics, EventsAppendJsonLinesInTheDataFolder) {
    const std::string dir = ::testing::TempDir() + "tf_analytics";
    // Events are appended, so lines left by an earlier run would break the count of three below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    RuntimeConfig c;
    c.dataDir = dir;
    Runtime rt(c);
    Analytics::LevelComplete("Moon1", 3, 12.5f, 2);
    Analytics::LevelFail("Moon2", 4, 3.0f);
    Analytics::LevelQuit("Moon3", 5);
    // Read while the runtime is still alive, so each event must be on disk without waiting for
    // shutdown.
    std::ifstream in(dir + "/analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "level complete");
    EXPECT_EQ(lines[0]["scene"], "Moon1");
    EXPECT_EQ(lines[0]["build_index"], 3);
    EXPECT_FLOAT_EQ(lines[0]["data"]["time"].get<float>(), 12.5f);
    EXPECT_EQ(lines[0]["data"]["stars"], 2);
    EXPECT_EQ(lines[1]["event"], "level fail");
    EXPECT_FALSE(lines[1]["data"].contains("stars"));
    EXPECT_EQ(lines[2]["event"], "level quit");
    EXPECT_TRUE(lines[2]["data"].empty());
    // Date 10, T 1, time with milliseconds 12, Z 1: 24 characters.
    EXPECT_EQ(lines[2]["timestamp"].get<std::string>().size(), 24u);  // 2026-12-23T08:36:04.123Z
}

TEST(Analytics, AReplacementServiceReceivesEvents) {
    struct Memory : IAnalyticsService {
        // Not owned: the vector must outlive the service, which is handed over by unique_ptr.
        std::vector<AnalyticsEvent>* out;
        explicit Memory(std::vector<AnalyticsEvent>* o) : out(o) {}
        void Send(const AnalyticsEvent& e) override { out->push_back(e); }
    };
    std::vector<AnalyticsEvent> got;
    Analytics::SetService(std::make_unique<Memory>(&got));
    Analytics::LevelComplete("L", 1, 1.0f, 3);
    // Reset before got leaves scope, as the service writes through a raw pointer to it.
    Analytics::SetService(nullptr);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data["stars"], 3);
}

}  // namespace
}  // namespace tf
