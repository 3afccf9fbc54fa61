/*
 * Records which achievements are completed, either as flags in local storage or through the social
 * service. In the social case a report stays pending in _reporting until its answer arrives, and a
 * successful one is then cached in _achievements.
 */
#include "game/achievements/achievement_storage.h"

#include <utility>

#include "game/data/storage.h"

namespace tf {

LocalAchievementStorage::LocalAchievementStorage() : _storage(std::make_unique<PlayerPrefsStorage>()) {}
LocalAchievementStorage::~LocalAchievementStorage() = default;

void LocalAchievementStorage::Unlock(const std::string& id) {
    _storage->SetBool(id, true);
    _storage->Save();
}

void LocalAchievementStorage::Lock(const std::string& id) {
    _storage->SetBool(id, false);
    _storage->Save();
}

bool LocalAchievementStorage::IsCompleted(const std::string& id) { return _storage->GetBool(id, false); }

SocialAchievementStorage::SocialAchievementStorage() { LoadAchievements(); }

SocialAchievementStorage::~SocialAchievementStorage() { *_alive = false; }

void SocialAchievementStorage::Report(const std::string& id, bool completed) {
    _reporting[id] = completed;
    std::weak_ptr<bool> alive = _alive;
    SocialAdapter::Service().ReportProgress(id, completed ? 100.0 : 0.0, [this, alive, id, completed](bool ok) {
        // The answer may come after this object is gone; the destructor clears the flag, so it is
        // checked before any member is touched.
        auto a = alive.lock();
        if (!a || !*a) return;
        auto it = _reporting.find(id);
        // An answer ends the pending state only if it matches the latest value reported: after
        // Unlock then Lock, the answer for true leaves the false entry in place.
        if (it != _reporting.end() && it->second == completed) _reporting.erase(it);
        if (ok) _achievements[id] = {id, completed};
    });
}

void SocialAchievementStorage::Unlock(const std::string& id) { Report(id, true); }

void SocialAchievementStorage::Lock(const std::string& id) { Report(id, false); }

bool SocialAchievementStorage::IsCompleted(const std::string& id) {
    // A pending report outranks the cache, so an unlock reads as completed at once; if it fails,
    // the cached value shows again.
    if (auto it = _reporting.find(id); it != _reporting.end()) return it->second;
    auto it = _achievements.find(id);
    return it != _achievements.end() && it->second.completed;
}

void SocialAchievementStorage::LoadAchievements() {
    std::weak_ptr<bool> alive = _alive;
    SocialAdapter::LoadAchievements([this, alive](SocialAchievementList list) {
        auto a = alive.lock();
        if (!a || !*a) return;
        for (auto& r : list) _achievements[r.id] = r;
        CollectionUpdated.Raise();
    });
}

}  // namespace tf
