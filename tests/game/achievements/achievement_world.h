#pragma once
// A headless world for achievement tests: a fresh data folder, a fresh stand-in of the online
// service (answering two frames after a call), and the game's real content.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/platform/preferences.h"
#include "game/achievements/achievement_data.h"
#include "game/achievements/achievements_manager.h"
#include "game/achievements/social_service.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf::test {

class AchievementWorld : public ::testing::Test {
protected:
    AchievementWorld() { SocialAdapter::Reset(); }
    ~AchievementWorld() override { SocialAdapter::Reset(); }

    void Frames(int n) { world.Frames(n, 0.02f); }
    static LocalSocialService& StandIn() { return *SocialAdapter::StandIn(); }
    // The preference file as a fresh process would read it.
    static bool OnDisk(const std::string& key, int32_t expected) { return OnDiskIn(Preferences::FilePath(), key, expected); }
    static bool OnDiskIn(const std::filesystem::path& file, const std::string& key, int32_t expected) {
        const auto doc = nlohmann::json::parse(ReadText(file), nullptr, false);
        if (doc.is_discarded() || !doc.contains("values") || !doc["values"].contains(key)) return false;
        const auto& v = doc["values"][key];
        return v.contains("int") && v["int"] == expected;
    }
    static AchievementData* MakeAchievement(const std::string& id) {
        auto* a = AssetDatabase::Create<AchievementData>(id);
        a->AchievementID = id;
        return a;
    }
    // Collects every announcement of the manager.
    std::vector<std::string>& Announcements() {
        if (!_listening) {
            _listening = true;
            AchievementsManager::Instance()->AchievementReceived.Add(
                [this](const std::string& id) { _announced.push_back(id); });
        }
        return _announced;
    }
    static bool InRecord(const std::string& id) {
        for (const auto& r : StandIn().Record())
            if (r.id == id && r.completed) return true;
        return false;
    }

    TempDataFolder folder;
    TestWorld world;

private:
    std::vector<std::string> _announced;
    bool _listening = false;
};

}  // namespace tf::test
