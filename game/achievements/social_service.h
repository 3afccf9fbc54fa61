#pragma once
// The online achievements service behind one small interface, the static facade the game talks
// to, and the local stand-in that plays the service on this machine. Nothing here waits: every
// answer comes back on a later frame through the facade's dispatcher, or never.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/core/local_dispatcher.h"

namespace tf {

// The service's record of one achievement.
struct SocialAchievementRecord {
    std::string id;
    bool completed = false;
};
using SocialAchievementList = std::vector<SocialAchievementRecord>;

// What a platform service offers. Implementations hand their answers to `post` (any thread);
// an answer that never comes is allowed.
class ISocialService {
public:
    using Post = std::function<void(std::function<void()>)>;
    virtual ~ISocialService() = default;

    virtual void Authenticate(std::function<void(bool)> onAnswer) = 0;
    virtual void SignOut() = 0;
    virtual bool IsAuthenticated() const = 0;
    // Progress 100 completes the achievement, 0 takes it back.
    virtual void ReportProgress(const std::string& id, double progress, std::function<void(bool)> onAnswer) = 0;
    // No answer while signed out.
    virtual void LoadAchievements(std::function<void(SocialAchievementList)> onAnswer) = 0;
    // Once per frame on the game thread (a service with its own threads may do nothing).
    virtual void Tick() {}
};

// How the stand-in behaves: answers as a service would, never answers, or answers with failure.
enum class SocialServiceMode { Ok, Offline, Fail };
// "ok", "offline", "fail"; nothing for anything else.
std::optional<SocialServiceMode> ParseSocialServiceMode(const std::string& text);

// The local stand-in: keeps the player's online record in its own file in the data folder
// ("Social/achievements.json") and answers `Latency` frames after a call (at least one).
class LocalSocialService : public ISocialService {
public:
    static constexpr const char* Folder = "Social";
    static constexpr const char* FileName = "achievements.json";

    explicit LocalSocialService(Post post) : _post(std::move(post)) {}

    void SetMode(SocialServiceMode mode) { _mode = mode; }
    SocialServiceMode Mode() const { return _mode; }
    // Frames between a call and its answer; values below 1 read as 1.
    void SetLatency(int frames) { _latency = frames < 1 ? 1 : frames; }
    int Latency() const { return _latency; }

    void Authenticate(std::function<void(bool)> onAnswer) override;
    void SignOut() override;
    bool IsAuthenticated() const override { return _signedIn; }
    void ReportProgress(const std::string& id, double progress, std::function<void(bool)> onAnswer) override;
    void LoadAchievements(std::function<void(SocialAchievementList)> onAnswer) override;
    void Tick() override;

    // The record as the file holds it (read when first needed); empty without a data folder.
    const SocialAchievementList& Record();
    static std::filesystem::path FilePath();
    size_t PendingAnswers() const { return _queue.size(); }
    // Reports of this id that reached the record (the service's own count).
    int ReportCount(const std::string& id) const {
        auto it = _reports.find(id);
        return it == _reports.end() ? 0 : it->second;
    }

private:
    struct Pending {
        int framesLeft;
        std::function<void()> run;
    };
    void Later(std::function<void()> run);
    void ReadRecord();
    void WriteRecord();

    Post _post;
    SocialServiceMode _mode = SocialServiceMode::Ok;
    int _latency = 2;
    bool _signedIn = false;
    bool _recordRead = false;
    std::filesystem::path _recordPath;
    SocialAchievementList _record;
    std::vector<Pending> _queue;
    std::map<std::string, int> _reports;
};

// The game's one door to the online service.
class SocialAdapter {
public:
    static inline Event<SocialAdapter, bool> Authenticated;

    static bool IsAuthenticated();
    // On the answer: raise Authenticated(success), then call back.
    static void Authenticate(std::function<void(bool)> callback);
    static void SignOut();
    static void UnlockAchievement(const std::string& id);
    static void LockAchievement(const std::string& id);
    static void LoadAchievements(std::function<void(SocialAchievementList)> callback);

    // Delivers the answers that are due (once per frame, by the achievements manager).
    static void Update();

    // The service in use; the local stand-in unless one was installed.
    static ISocialService& Service();
    // The stand-in, when it is the service in use.
    static LocalSocialService* StandIn();
    // Installs a service (a platform's, or a fresh stand-in for a test); null gives a fresh stand-in.
    static void Install(std::unique_ptr<ISocialService> service);
    // The mode new stand-ins start in (from the command line).
    static void SetDefaultMode(SocialServiceMode mode);
    // Drops the service, its pending answers and every handler (a new run, a test).
    static void Reset();
    static LocalDispatcher& Dispatcher();
};

}  // namespace tf
