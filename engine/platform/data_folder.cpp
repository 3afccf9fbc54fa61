/*
 * Decides which folder the data goes to. A path set here, directly or through the command line,
 * wins over the current runtime's folder, and DefaultPath applies only when there is neither. The
 * set path and its stamp change together in SetPath and ResetPath, so callers can compare stamps
 * instead of paths.
 */
#include "engine/platform/data_folder.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace tf {
namespace {
// An optional, because a set but empty path is a valid choice meaning no folder, unlike nothing
// being set.
std::optional<std::filesystem::path>& Current() {
    static std::optional<std::filesystem::path> path;
    return path;
}
// g_lastStamp is not rewound by ResetPath, so old stamps do not come back: set gives 1, reset 0,
// the next set 2.
uint64_t g_setStamp = 0, g_lastStamp = 0;
}  // namespace

std::filesystem::path DataFolder::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG variables and must be ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "thrustfall";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "thrustfall";
    return std::filesystem::current_path() / "thrustfall-data";
}

std::filesystem::path DataFolder::Path() {
    if (const auto& current = Current()) return *current;
    // An empty dataDir is returned as it is; falling through to DefaultPath would make a runtime
    // without a folder write to disk.
    if (Runtime* rt = Runtime::Current()) return rt->config().dataDir;
    return DefaultPath();
}

void DataFolder::SetPath(const std::filesystem::path& path) {
    Current() = path;
    g_setStamp = ++g_lastStamp;
}
void DataFolder::ResetPath() {
    Current().reset();
    g_setStamp = 0;
}
uint64_t DataFolder::SetStamp() { return g_setStamp; }

bool DataFolder::ApplyCommandLine(int argc, const char* const* argv) {
    constexpr std::string_view option = "--data-dir";
    // Skips the program name and stops at the first match, so a repeated option has no effect.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == option) {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return false;
            SetPath(argv[i + 1]);
            return true;
        }
        // The '=' must follow directly, so a longer option such as "--data-directory" does not
        // match.
        if (arg.size() > option.size() && arg.substr(0, option.size()) == option && arg[option.size()] == '=') {
            std::string_view value = arg.substr(option.size() + 1);
            if (value.empty()) return false;
            SetPath(std::filesystem::path(value));
            return true;
        }
    }
    return true;
}

bool DataFolder::Ensure() {
    if (!Available()) return false;
    std::error_code ec;
    std::filesystem::create_directories(Path(), ec);
    if (ec) {
        Log::Error("Cannot create data folder " + Path().string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace tf
