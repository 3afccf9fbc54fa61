/*
 * Redirects the static data folder and preferences to a new directory while an object lives, then
 * resets them and deletes the directory tree. Because that state is static, two objects alive at
 * once would override each other.
 */
#pragma once
// A fresh data folder for one test: preferences and saves start empty and vanish afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "game/data/player_data.h"

namespace tf::test {

class TempDataFolder {
public:
    TempDataFolder() {
        // mkdtemp replaces the six X's in place, so it needs this writable string rather than a
        // literal.
        std::string templ = (std::filesystem::temp_directory_path() / "tf-data-XXXXXX").string();
        char* made = mkdtemp(templ.data());
        _path = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path() / "tf-data-fallback";
        std::filesystem::create_directories(_path);
        DataFolder::SetPath(_path);
        Preferences::Open(_path / Preferences::FileName);
        PlayerData::Clear();
    }
    ~TempDataFolder() {
        PlayerData::Clear();
        DataFolder::ResetPath();
        Preferences::Reset();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Text file helpers.
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace tf::test
