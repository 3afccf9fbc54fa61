#include "game/achievements/social_service.h"

#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "game/data/save_load_helper.h"

namespace tf {

namespace {

// The stand-in's file: the records and nothing else (it never holds a credential).
struct SocialRecordFile {
    SocialAchievementList achievements;
};

void to_json(nlohmann::ordered_json& j, const SocialRecordFile& f) {
    j = nlohmann::ordered_json::object();
    j["achievements"] = nlohmann::ordered_json::array();
    for (const auto& r : f.achievements) j["achievements"].push_back({{"id", r.id}, {"completed", r.completed}});
}

// A missing key or a value of the wrong type throws from the library's at and get, and an empty id
// throws here, so a half-readable list does not pass as a good one.
void from_json(const nlohmann::json& j, SocialRecordFile& f) {
    const auto& list = j.at("achievements");
    if (!list.is_array()) throw std::runtime_error("achievements: expected an array");
    f.achievements.clear();
    for (const auto& item : list) {
        SocialAchievementRecord r;
        r.id = item.at("id").get<std::string>();
        r.completed = item.at("completed").get<bool>();
        if (r.id.empty()) throw std::runtime_error("achievements: an empty id");
        f.achievements.push_back(std::move(r));
    }
}

SocialServiceMode g_defaultMode = SocialServiceMode::Ok;

struct AdapterState {
    std::unique_ptr<ISocialService> service;
    std::unique_ptr<LocalDispatcher> dispatcher = std::make_unique<LocalDispatcher>();
};

AdapterState& State() {
    static AdapterState state;
    return state;
}

std::unique_ptr<ISocialService> MakeStandIn() {
    // The lambda asks State() for the dispatcher at each post instead of keeping a pointer,
    // because Reset replaces the dispatcher.
    auto s = std::make_unique<LocalSocialService>(
        [](std::function<void()> action) { State().dispatcher->Invoke(std::move(action)); });
    s->SetMode(g_defaultMode);
    return s;
}

}  // namespace

std::optional<SocialServiceMode> ParseSocialServiceMode(const std::string& text) {
    if (text == "ok") return SocialServiceMode::Ok;
    if (text == "offline") return SocialServiceMode::Offline;
    if (text == "fail") return SocialServiceMode::Fail;
    return std::nullopt;
}

// ---- the stand-in ----

std::filesystem::path LocalSocialService::FilePath() {
    const std::filesystem::path dir = DataFolder::Path();
    if (dir.empty()) return {};
    return dir / Folder / FileName;
}

// The latency is copied in here, so a later SetLatency changes new calls and leaves queued answers
// as they are.
void LocalSocialService::Later(std::function<void()> run) { _queue.push_back({_latency, std::move(run)}); }

void LocalSocialService::Tick() {
    // Due answers leave the queue before they are posted: an answer may call the service again.
    std::vector<std::function<void()>> due;
    for (auto it = _queue.begin(); it != _queue.end();) {
        // With a latency of 2, the first Tick after the call leaves 1 and the second reaches 0 and
        // releases the answer.
        if (--it->framesLeft <= 0) {
            due.push_back(std::move(it->run));
            it = _queue.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& run : due) _post(std::move(run));
}

void LocalSocialService::Authenticate(std::function<void(bool)> onAnswer) {
    switch (_mode) {
        case SocialServiceMode::Offline: return;
        case SocialServiceMode::Fail:
            Later([cb = std::move(onAnswer)] {
                if (cb) cb(false);
            });
            return;
        case SocialServiceMode::Ok:
            Later([this, cb = std::move(onAnswer)] {
                // Set when the answer runs, not when the call is made: IsAuthenticated stays false
                // through the latency.
                _signedIn = true;
                if (cb) cb(true);
            });
            return;
    }
}

void LocalSocialService::SignOut() { _signedIn = false; }

void LocalSocialService::ReportProgress(const std::string& id, double progress, std::function<void(bool)> onAnswer) {
    if (_mode == SocialServiceMode::Offline) return;
    if (_mode == SocialServiceMode::Fail || !_signedIn) {
        Later([cb = std::move(onAnswer)] {
            if (cb) cb(false);
        });
        return;
    }
    Later([this, id, progress, cb = std::move(onAnswer)] {
        // Checked again because SignOut may have come while the report was queued.
        if (!_signedIn) {
            if (cb) cb(false);
            return;
        }
        // Called for its side effect: it fills _record and _recordPath. Without it a first report
        // would edit an unread list and WriteRecord would find no path.
        Record();
        // No partial progress is kept: 99.9 is stored as not completed, and so takes back an
        // earlier unlock just as 0 does.
        const bool completed = progress >= 100.0;
        bool found = false;
        for (auto& r : _record) {
            if (r.id != id) continue;
            r.completed = completed;
            found = true;
        }
        if (!found) _record.push_back({id, completed});
        ++_reports[id];
        WriteRecord();
        if (cb) cb(true);
    });
}

void LocalSocialService::LoadAchievements(std::function<void(SocialAchievementList)> onAnswer) {
    // A failing or unreachable service, or a player who is not signed in, gets no list.
    if (_mode != SocialServiceMode::Ok || !_signedIn) return;
    Later([this, cb = std::move(onAnswer)] {
        if (!_signedIn) return;
        if (cb) cb(Record());
    });
}

const SocialAchievementList& LocalSocialService::Record() {
    // Comparing paths makes the record follow the data folder when that changes during a run.
    if (!_recordRead || _recordPath != FilePath()) ReadRecord();
    return _record;
}

void LocalSocialService::ReadRecord() {
    // Set before the outcome is known, so a missing or damaged file is not read again at each
    // call.
    _recordRead = true;
    _recordPath = FilePath();
    _record.clear();
    if (_recordPath.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(_recordPath, ec)) {
        // A write killed between its backup and its new file leaves only the backup.
        std::optional<SocialRecordFile> bak;
        if (SaveLoadHelper::Load(bak, SaveLoadHelper::BakPath(_recordPath))) _record = std::move(bak->achievements);
        return;
    }
    std::optional<SocialRecordFile> file;
    if (SaveLoadHelper::Load(file, _recordPath)) {
        _record = std::move(file->achievements);
        return;
    }
    // Damaged: kept aside for a look, and the record starts again from the backup or from nothing;
    // the next sign-in's sync reports every local unlock into it.
    std::filesystem::path aside = _recordPath;
    aside += ".damaged";
    std::filesystem::rename(_recordPath, aside, ec);
    Log::Error("Online record damaged, moved aside to " + aside.string());
    std::optional<SocialRecordFile> bak;
    if (SaveLoadHelper::Load(bak, SaveLoadHelper::BakPath(_recordPath))) _record = std::move(bak->achievements);
}

void LocalSocialService::WriteRecord() {
    if (_recordPath.empty()) return;
    std::error_code ec;
    // The folder may be missing before the first save; a failure lands in ec instead of throwing.
    std::filesystem::create_directories(_recordPath.parent_path(), ec);
    SaveLoadHelper::SafeSave(SocialRecordFile{_record}, _recordPath);
}

// ---- the facade ----

ISocialService& SocialAdapter::Service() {
    AdapterState& s = State();
    if (!s.service) s.service = MakeStandIn();
    return *s.service;
}

LocalSocialService* SocialAdapter::StandIn() { return dynamic_cast<LocalSocialService*>(&Service()); }

void SocialAdapter::Install(std::unique_ptr<ISocialService> service) {
    State().service = service ? std::move(service) : MakeStandIn();
}

void SocialAdapter::SetDefaultMode(SocialServiceMode mode) {
    g_defaultMode = mode;
    if (LocalSocialService* s = StandIn()) s->SetMode(mode);
}

void SocialAdapter::Reset() {
    AdapterState& s = State();
    s.service.reset();
    // Answers still queued belong to the service that is gone: dropped unrun.
    s.dispatcher = std::make_unique<LocalDispatcher>();
    Authenticated.Clear();
    g_defaultMode = SocialServiceMode::Ok;
}

LocalDispatcher& SocialAdapter::Dispatcher() { return *State().dispatcher; }

bool SocialAdapter::IsAuthenticated() { return Service().IsAuthenticated(); }

void SocialAdapter::Authenticate(std::function<void(bool)> callback) {
    Service().Authenticate([cb = std::move(callback)](bool success) {
        Authenticated.Raise(success);
        if (cb) cb(success);
    });
}

void SocialAdapter::SignOut() {
    Service().SignOut();
    // Raised at once, not through the dispatcher, and also when nobody was signed in.
    Authenticated.Raise(false);
}

void SocialAdapter::UnlockAchievement(const std::string& id) { Service().ReportProgress(id, 100.0, {}); }

void SocialAdapter::LockAchievement(const std::string& id) { Service().ReportProgress(id, 0.0, {}); }

void SocialAdapter::LoadAchievements(std::function<void(SocialAchievementList)> callback) {
    Service().LoadAchievements(std::move(callback));
}

void SocialAdapter::Update() {
    Service().Tick();
    Dispatcher().Execute();
}

}  // namespace tf
