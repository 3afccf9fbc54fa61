/*
 * Turns level results into events and delivers them to the current analytics service. The level
 * functions build an AnalyticsEvent and pass it to the local Send, which asks Analytics::Service
 * for a receiver each time. That lookup prefers an installed custom service and otherwise keeps
 * one file service matched to the data folder; with neither, the event is dropped silently.
 */
#include "engine/platform/analytics.h"

#include <chrono>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/file_io.h"

namespace tf {

namespace {
struct State {
    std::unique_ptr<IAnalyticsService> custom;
    std::unique_ptr<FileAnalyticsService> file;
};
State& S() {
    static State s;
    return s;
}

std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // time_t holds whole seconds, so the milliseconds come from the clock itself: 1700000000123
    // since the epoch leaves 123.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

void Send(AnalyticsEvent e) {
    if (IAnalyticsService* s = Analytics::Service()) s->Send(e);
}
}  // namespace

void FileAnalyticsService::Send(const AnalyticsEvent& event) {
    nlohmann::json line;
    line["event"] = event.name;
    line["scene"] = event.scene;
    line["build_index"] = event.buildIndex;
    line["timestamp"] = UtcTimestamp();
    line["data"] = event.data;
    std::string error;
    // dump() without an indent escapes line breaks inside strings, so an event stays on one line.
    if (!AppendToFile(_path, line.dump() + "\n", &error)) Log::Warning("Analytics: cannot write " + _path + " (" + error + ")");
}

void Analytics::LevelComplete(const std::string& scene, int buildIndex, float time, int stars) {
    Send({"level complete", scene, buildIndex, {{"time", time}, {"stars", stars}}});
}
void Analytics::LevelFail(const std::string& scene, int buildIndex, float time) {
    Send({"level fail", scene, buildIndex, {{"time", time}}});
}
void Analytics::LevelQuit(const std::string& scene, int buildIndex) {
    // An explicit empty object, because empty braces would make "data" a JSON null.
    Send({"level quit", scene, buildIndex, nlohmann::json::object()});
}

void Analytics::SetService(std::unique_ptr<IAnalyticsService> service) { S().custom = std::move(service); }

IAnalyticsService* Analytics::Service() {
    State& s = S();
    if (s.custom) return s.custom.get();
    const std::string& dir = Application::PersistentDataPath();
    if (dir.empty()) return nullptr;
    const std::string path = dir + "/analytics.jsonl";
    // A changed data folder replaces the service, which ends the life of pointers returned earlier
    // for the old path.
    if (!s.file || s.file->path() != path) s.file = std::make_unique<FileAnalyticsService>(path);
    return s.file.get();
}

}  // namespace tf
