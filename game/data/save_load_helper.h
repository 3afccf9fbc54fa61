#pragma once
// JSON documents with a backup of the previous version beside them. Nothing here throws: every
// failure becomes a false result and an error line in the log.
//
// A type T is saved through `void to_json(nlohmann::ordered_json&, const T&)` (members in
// declared order) and loaded through `void from_json(const nlohmann::json&, T&)`, which may throw
// to reject a document.
#include <exception>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/log.h"

namespace tf {

class SaveLoadHelper {
public:
    // "x.planet" -> "x.planet_bak", in the same folder.
    static std::filesystem::path BakPath(const std::filesystem::path& path);

    template <class T>
    static bool Save(const T& data, const std::filesystem::path& path) {
        std::string text;
        if (!ToText(data, text)) {
            Log::Error("Error on Save file - " + path.string());
            Log::Error(text);
            return false;
        }
        return WriteText(text, path);
    }

    template <class T>
    static bool SafeSave(const T& data, const std::filesystem::path& fileName) {
        return SafeSaveWith(fileName, [&] { return Save(data, fileName); });
    }

    template <class T>
    static bool Load(std::optional<T>& data, const std::filesystem::path& path) {
        data.reset();
        std::string text;
        if (!ReadText(path, text)) return false;
        return FromText(data, text, path);
    }

    // Deserialises `text`; a failure is logged as a load failure of `path`.
    template <class T>
    static bool FromText(std::optional<T>& data, const std::string& text, const std::filesystem::path& path) {
        data.reset();
        try {
            T value{};
            nlohmann::json::parse(text).get_to(value);
            data = std::move(value);
            return true;
        } catch (const std::exception& e) {
            LoadError(path, e.what());
            return false;
        }
    }

    // The document text Save writes.
    template <class T>
    static bool ToText(const T& data, std::string& text) {
        try {
            nlohmann::ordered_json json = data;
            text = json.dump();
            return true;
        } catch (const std::exception& e) {
            text = e.what();
            return false;
        }
    }

    template <class T>
    static bool LoadSafe(std::optional<T>& data, const std::filesystem::path& path) {
        if (Load(data, path)) return true;
        return Load(data, BakPath(path));
    }

    // The steps around the write: back up the current file, write, and restore it if the write failed.
    static bool SafeSaveWith(const std::filesystem::path& fileName, const std::function<bool()>& save);

private:
    static bool WriteText(const std::string& text, const std::filesystem::path& path);
    // False, silently, for a missing file; false with the two error lines for an unreadable one.
    static bool ReadText(const std::filesystem::path& path, std::string& text);
    static void LoadError(const std::filesystem::path& path, const std::string& message);
};

}  // namespace tf
