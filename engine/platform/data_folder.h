#pragma once
// The folder that holds preferences, saves and the log: `--data-dir` when given, otherwise
// $XDG_DATA_HOME/thrustfall, otherwise ~/.local/share/thrustfall.
#include <filesystem>

namespace tf {

class DataFolder {
public:
    // The folder in use (resolved from the environment on first use).
    static const std::filesystem::path& Path();
    static void SetPath(const std::filesystem::path& path);
    // Takes "--data-dir DIR" or "--data-dir=DIR"; returns false when the option has no value.
    static bool ApplyCommandLine(int argc, const char* const* argv);
    static std::filesystem::path DefaultPath();
    // Creates the folder if needed; false (and a log line) when it cannot be created.
    static bool Ensure();
};

}  // namespace tf
