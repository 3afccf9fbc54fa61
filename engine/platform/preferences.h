#pragma once
// The persistent preference store: integers, floats and strings per key, kept in one file in the
// data folder. The file is read on first use (or by Open) and written only by Flush, crash-safely.
// A damaged file is moved aside, logged, and the store starts empty.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tf {

class Preferences {
public:
    static constexpr const char* FileName = "preferences.json";

    // Binds the store to `file` and reads it now (tools and tests); unflushed changes are dropped.
    static void Open(const std::filesystem::path& file);
    // Back to following the data folder: its "preferences.json", read when first needed and again
    // whenever the data folder changes; with no data folder the store lives in memory only.
    static void Reset();
    // The bound file; empty when the store lives in memory only.
    static std::filesystem::path FilePath();

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // A key holds one kind of value; asking for another kind reads as missing.
    static std::optional<int32_t> FindInt(std::string_view key);
    static std::optional<float> FindFloat(std::string_view key);
    static std::optional<std::string> FindString(std::string_view key);
    static int32_t GetInt(std::string_view key, int32_t def) { return FindInt(key).value_or(def); }
    static float GetFloat(std::string_view key, float def) { return FindFloat(key).value_or(def); }
    static std::string GetString(std::string_view key, std::string_view def) {
        auto v = FindString(key);
        return v ? *v : std::string(def);
    }

    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    // Writes the store when it changed since the last write; false (logged) when writing failed,
    // in which case the next Flush tries again.
    static bool Flush();
};

}  // namespace tf
