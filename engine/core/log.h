#pragma once
// Plain log lines: info, warning, error. They go to stderr and to the log file in the data
// folder; tests capture them with LogCapture and assert exact texts.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tf {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Opens (appending) the log file; an empty path closes it.
    static void SetFile(const std::string& path);
    // Headless tools and tests can keep stderr quiet.
    static void SetEchoToStderr(bool echo);
    static bool EchoToStderr();
};

// Collects every line written while it lives (captures nest; the innermost and all outer ones see
// the line).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(std::string_view text) const;               // a line equal to text
    bool ContainsSubstring(std::string_view text) const;      // a line containing text
    size_t Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> _lines;
};

}  // namespace tf
