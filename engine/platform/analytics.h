#pragma once
// Analytics: level complete, level fail and level quit events. The game talks to a service
// interface; the default service appends one JSON line per event to "analytics.jsonl" in the data
// folder, and a real online service can take its place.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace tf {

struct AnalyticsEvent {
    std::string name;   // "level complete", "level fail", "level quit"
    std::string scene;
    int buildIndex = -1;
    nlohmann::json data = nlohmann::json::object();
};

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

// Appends events as JSON lines to a file, flushed after each so nothing is lost to a crash.
class FileAnalyticsService : public IAnalyticsService {
public:
    explicit FileAnalyticsService(std::string path) : _path(std::move(path)) {}
    void Send(const AnalyticsEvent& event) override;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

class Analytics {
public:
    static void LevelComplete(const std::string& scene, int buildIndex, float time, int stars);
    static void LevelFail(const std::string& scene, int buildIndex, float time);
    static void LevelQuit(const std::string& scene, int buildIndex);

    // Null restores the default (the file in the data folder, or nothing without a data folder).
    static void SetService(std::unique_ptr<IAnalyticsService> service);
    static IAnalyticsService* Service();
};

}  // namespace tf
