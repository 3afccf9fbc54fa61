#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

namespace tf {
namespace {
struct LogState {
    std::unique_ptr<std::ofstream> file;
    std::vector<LogCapture*> captures;
    bool echo = true;
};
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    for (LogCapture* c : s.captures) c->_lines.push_back({level, std::string(text)});
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file && *s.file) {
        *s.file << Prefix(level) << text << '\n';
        s.file->flush();
    }
}

void Log::SetFile(const std::string& path) {
    auto& s = State();
    s.file.reset();
    if (path.empty()) return;
    s.file = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*s.file) {
        s.file.reset();
        Write(LogLevel::Warning, "Cannot open log file " + path);
    }
}

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }
bool Log::EchoToStderr() { return State().echo; }

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& c = State().captures;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& l) { return l.text == text; });
}
bool LogCapture::ContainsSubstring(std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}
size_t LogCapture::Count(LogLevel level) const {
    return static_cast<size_t>(
        std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace tf
