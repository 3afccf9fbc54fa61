#pragma once
// The folder that holds preferences, saves and the log: `--data-dir` when given, otherwise
// $XDG_DATA_HOME/thrustfall, otherwise ~/.local/share/thrustfall. A running runtime's data folder
// is used unless one was set here; a runtime made without one (tests, tools) has none, and then
// nothing is written to disk.
#include <cstdint>
#include <filesystem>

namespace tf {

class DataFolder {
public:
    // The folder in use; empty when there is none.
    static std::filesystem::path Path();
    static bool Available() { return !Path().empty(); }
    static void SetPath(const std::filesystem::path& path);
    // Forgets a folder set here.
    static void ResetPath();
    // Nonzero while a folder is set here, and new for every SetPath: lets callers keep what they
    // derived from the folder without asking for the path again.
    static uint64_t SetStamp();
    // Takes "--data-dir DIR" or "--data-dir=DIR"; returns false when the option has no value.
    static bool ApplyCommandLine(int argc, const char* const* argv);
    static std::filesystem::path DefaultPath();
    // Creates the folder if needed; false (and a log line) when it cannot be created.
    static bool Ensure();
};

}  // namespace tf
