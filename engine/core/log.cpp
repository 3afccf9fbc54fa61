/*
 * Sends a log line to the live captures, then to stderr while echo is on, then to the log file if
 * one is open. The static methods of Log and the constructor and destructor of LogCapture all work
 * on one state object, so a setting or a capture takes effect from the next line written.
 */
#include "engine/core/log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/platform/file_io.h"

namespace tf {
namespace {
struct LogState {
    int file = -1;
    std::vector<LogCapture*> captures;
    bool echo = true;
};
// Built on first use, so static initialisers in other source files can log whatever order they run
// in.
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
        // The length is passed explicitly because a string_view need not end in a NUL.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file >= 0) {
        // One write per line, so lines of two runs sharing the file never interleave mid-line.
        std::string line = Prefix(level);
        line.append(text);
        line += '\n';
        const char* p = line.data();
        size_t left = line.size();
        // A write may take only part of the line: 10 of 30 bytes leaves 20 for the next turn. An
        // interrupted call is retried; another error gives up the rest of this line.
        while (left > 0) {
            ssize_t n = ::write(s.file, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
}

void Log::SetFile(const std::string& path) {
    auto& s = State();
    if (s.file >= 0) ::close(s.file);
    s.file = -1;
    if (path.empty()) return;
    // Never through a planted link, and never a pipe that would block every log line.
    std::string error;
    s.file = OpenForAppend(path, &error);
    // The descriptor is negative here, so this nested call reaches captures and stderr but skips
    // the file.
    if (s.file < 0) Write(LogLevel::Warning, "Cannot open log file " + path + " (" + error + ")");
}

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }
bool Log::EchoToStderr() { return State().echo; }

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& c = State().captures;
    // Erased by value, so captures may end in any order.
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
