#pragma once
// The achievements of the game: the catalogue, the device's and the service's records of
// completion, the tasks that unlock them, and the event that announces each unlock. One manager
// for the whole run, made from the "Singletons/AchievementsManager" template at game entry.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/cycle_clock.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "game/achievements/achievement_data.h"
#include "game/achievements/achievement_storage.h"
#include "game/achievements/achievement_tasks.h"
#include "game/core/singleton.h"

namespace tf {


class AchievementsManager : public ResourceSingleton<AchievementsManager> {
public:
    Event<AchievementsManager, const std::string&> AchievementReceived;
    std::vector<AchievementData*> Achievements;
    std::vector<AchievementTask*> Tasks;
    std::vector<AchievementTask*> ActiveTasks;

    static void Fields(FieldList<AchievementsManager>& f) {
        f.Add("Achievements", &AchievementsManager::Achievements);
        f.Add("Tasks", &AchievementsManager::Tasks);
    }

    // Device, then service, then the announcement (on every call: callers test IsCompleted first).
    static void Unlock(const std::string& id);
    static void Unlock(const AchievementData& achievement) { Unlock(achievement.AchievementID); }
    static void Lock(const std::string& id);
    static void Lock(const AchievementData& achievement) { Lock(achievement.AchievementID); }
    // The device's record only.
    static bool IsCompleted(const std::string& id);
    static bool IsCompleted(const AchievementData& achievement) { return IsCompleted(achievement.AchievementID); }
    // Logs "Achievement Not Found - " + id and gives null for an id outside the catalogue.
    static AchievementData* GetAchievementData(const std::string& id);
    static size_t AchievementsCount();
    // The catalogue in its order.
    static std::vector<AchievementData*> EnumerateAchievements();

    void ClearAch();

    // Preference keys that settings and flags use; an achievement may not take one.
    static const std::vector<std::string>& ReservedPreferenceKeys();
    // Content faults of a catalogue, each with its file and field; the ones kept are the first
    // of each usable identifier.
    static std::vector<std::string> CheckCatalogue(const std::vector<AchievementData*>& achievements,
                                                   std::vector<AchievementData*>* kept = nullptr);

    SocialAchievementStorage* SocialStorage() const { return _socialStorage.get(); }

    // Time spent watching and checking conditions (tasks, toast, service answers), and apart from
    // it the time of the writes that unlocks and locks make; for benchmarks.
    static double WorkSeconds() { return cycle_clock::Seconds(s_workTicks); }
    static double SaveSeconds() { return cycle_clock::Seconds(s_saveTicks); }
    static uint64_t SaveTicks() { return s_saveTicks; }
    static void ResetWorkClock() {
        s_workTicks = 0;
        s_saveTicks = 0;
    }
    static void AddWork(uint64_t ticks) { s_workTicks += ticks; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    void OnInitialize() override;

private:
    void Synchronize();
    void OnAuthenticated(bool signedIn);
    void OnTaskStateChanged(AchievementTask* task, bool active);

    std::unique_ptr<IAchievementStorage> _localStorage;
    std::unique_ptr<SocialAchievementStorage> _socialStorage;
    std::unordered_map<std::string, AchievementData*> _achDataCollection;
    std::vector<AchievementData*> _catalogue;
    bool _initialized = false;
    bool _started = false;
    static inline uint64_t s_workTicks = 0;
    static inline uint64_t s_saveTicks = 0;
};

// Counts the time of its scope as achievement work, less the writes made inside it.
struct AchievementsWorkScope {
    uint64_t start = cycle_clock::Now();
    uint64_t saves = AchievementsManager::SaveTicks();
    AchievementsWorkScope() = default;
    AchievementsWorkScope(const AchievementsWorkScope&) = delete;
    AchievementsWorkScope& operator=(const AchievementsWorkScope&) = delete;
    ~AchievementsWorkScope() {
        AchievementsManager::AddWork((cycle_clock::Now() - start) - (AchievementsManager::SaveTicks() - saves));
    }
};

}  // namespace tf
