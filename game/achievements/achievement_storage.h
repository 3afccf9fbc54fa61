#pragma once
// Where completion is kept: on the device (the truth for every check) and on the online service
// (a mirror, merged with the device's record whenever its list arrives).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/event.h"
#include "game/achievements/social_service.h"

namespace tf {

class IStorage;

class IAchievementStorage {
public:
    virtual ~IAchievementStorage() = default;
    virtual void Unlock(const std::string& id) = 0;
    virtual void Lock(const std::string& id) = 0;
    virtual bool IsCompleted(const std::string& id) = 0;
};

// One bool per identifier in the preference store, written to disk at every change: an unlock
// must survive a quit, a crash or a kill that follows it at once.
class LocalAchievementStorage : public IAchievementStorage {
public:
    LocalAchievementStorage();
    ~LocalAchievementStorage() override;
    void Unlock(const std::string& id) override;
    void Lock(const std::string& id) override;
    bool IsCompleted(const std::string& id) override;

private:
    std::unique_ptr<IStorage> _storage;
};

// The service's records as last loaded. Reports in flight count as done, so that two lists
// arriving before the service has answered a report do not report it twice.
class SocialAchievementStorage : public IAchievementStorage {
public:
    Event<SocialAchievementStorage> CollectionUpdated;

    // Starts a load at once.
    SocialAchievementStorage();
    ~SocialAchievementStorage() override;

    void Unlock(const std::string& id) override;
    void Lock(const std::string& id) override;
    bool IsCompleted(const std::string& id) override;
    void LoadAchievements();
    // Reports that never got an answer (the service was unreachable) are forgotten, so the next
    // list makes them again.
    void ForgetUnansweredReports() { _reporting.clear(); }

private:
    void Report(const std::string& id, bool completed);

    std::map<std::string, SocialAchievementRecord> _achievements;
    std::map<std::string, bool> _reporting;
    // Answers may come after this storage is gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tf
