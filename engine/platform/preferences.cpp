/*
 * Keeps typed preference values in one in-memory store and mirrors them to a JSON file. Nearly
 * every public call goes through Opened, which finds the file that applies now and reads it if it
 * differs from the one loaded; Open and Reset act on the store directly. Reading accepts a file
 * completely or not at all, and moves a rejected one aside. Setters and deletions change memory
 * and raise the dirty flag, and Flush writes the whole map back when that flag is up.
 */
#include "engine/platform/preferences.h"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/file_io.h"

namespace tf {
namespace {

using Value = std::variant<int32_t, float, std::string>;

// The whole state behind Preferences: the values, the file they belong to, and what is needed to
// notice that the file has changed.
struct Store {
    bool opened = false;
    // Set by Open; the store then ignores the data folder until Reset.
    bool explicitFile = false;
    // The values differ from what was last read or written.
    bool dirty = false;
    std::filesystem::path file;
    // Where the file was found the last time: a folder set on DataFolder (its stamp), or the
    // current runtime's folder (its text). Look-ups skip building the path while these hold.
    uint64_t folderStamp = 0;
    // Compared with the current runtime to notice a change. Opened reads the configuration only
    // through a pointer it has just fetched.
    const Runtime* runtime = nullptr;
    std::string runtimeDir;
    // std::less<> allows look-ups by string_view without building a std::string.
    std::map<std::string, Value, std::less<>> values;
};

Store& State() {
    static Store store;
    return store;
}

void ReadFile(Store& s);

// Returns the store bound to the right file. The quick checks compare only the stamp, or the
// runtime and its folder text; when they fail, the path is built again. With neither a set folder
// nor a runtime, that happens on every call.
Store& Opened() {
    Store& s = State();
    if (s.explicitFile) return s;
    if (s.opened) {
        // A nonzero stamp means a folder is set on DataFolder, which takes precedence over the
        // runtime. If stamp 3 was remembered and SetPath has since made it 4, the path is worked
        // out again.
        if (const uint64_t stamp = DataFolder::SetStamp()) {
            if (stamp == s.folderStamp) return s;
        } else if (const Runtime* rt = Runtime::Current()) {
            // The zero stamp shows that the remembered file did not come from a set folder that
            // has been reset since.
            if (s.folderStamp == 0 && rt == s.runtime && rt->config().dataDir == s.runtimeDir) return s;
        }
    }
    s.folderStamp = DataFolder::SetStamp();
    s.runtime = Runtime::Current();
    s.runtimeDir = s.runtime && s.folderStamp == 0 ? s.runtime->config().dataDir : std::string();
    std::filesystem::path folder = DataFolder::Path();
    std::filesystem::path file = folder.empty() ? std::filesystem::path() : folder / Preferences::FileName;
    // Reading replaces the values in memory, so it is done only for a different file. Setting the
    // same folder again gives a new stamp but the same path, and unflushed changes survive.
    if (!s.opened || file != s.file) {
        s.file = file;
        ReadFile(s);
    }
    return s;
}

// JSON has no NaN or infinities; they are written as these words.
nlohmann::json FloatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // Every float is exact as a double, so the cast back in FloatFromJson restores the same value.
    return static_cast<double>(f);
}

bool FloatFromJson(const nlohmann::json& j, float& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "inf") out = std::numeric_limits<float>::infinity();
        else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Checked before the cast, since converting a double beyond float's range is undefined; 1e39
    // is refused here.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// Returns an empty text on success, otherwise why the content is not a preference file.
std::string Parse(const std::string& text, std::map<std::string, Value, std::less<>>& out) {
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "not valid JSON";
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) return "no \"values\" object";
    for (const auto& [key, entry] : doc["values"].items()) {
        // An entry is an object with a single member whose name is the kind, as in "volume":
        // {"float": 0.5}.
        if (!entry.is_object() || entry.size() != 1) return "bad entry \"" + key + "\"";
        auto first = entry.begin();
        const std::string& kind = first.key();
        const nlohmann::json& v = first.value();
        if (kind == "int") {
            if (!v.is_number_integer()) return "bad int \"" + key + "\"";
            // Large unsigned numbers would wrap when read as int64_t: 18446744073709551615 would
            // turn into -1 and pass the range check. Clamped to the int64_t maximum, it fails the
            // check as it should.
            int64_t i = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())
                            ? std::numeric_limits<int64_t>::max()
                            : v.get<int64_t>();
            if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
                return "int out of range \"" + key + "\"";
            out[key] = static_cast<int32_t>(i);
        } else if (kind == "float") {
            float f = 0;
            if (!FloatFromJson(v, f)) return "bad float \"" + key + "\"";
            out[key] = f;
        } else if (kind == "string") {
            if (!v.is_string()) return "bad string \"" + key + "\"";
            out[key] = v.get<std::string>();
        } else {
            return "unknown kind \"" + kind + "\"";
        }
    }
    return {};
}

// Keeps a file that cannot be used beside the store's name, so the player's settings are never
// lost to defaults.
void MoveAside(const std::filesystem::path& file, const std::string& problem) {
    std::error_code ec;
    std::filesystem::path aside;
    // Looks for a free name: ".damaged", then ".damaged2", ".damaged3" and so on. symlink_status
    // does not follow links, so a dangling link also counts as taken.
    for (int n = 1; n < 1000; ++n) {
        aside = file;
        aside += n == 1 ? std::string(".damaged") : ".damaged" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) break;
    }
    // A successful rename clears ec, so an error left by the search above is not mistaken for a
    // failed move.
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::Error("Preference file " + file.string() + " " + problem + " and could not be moved aside: " +
                   ec.message() + "; starting with empty preferences");
        return;
    }
    Log::Error("Preference file " + file.string() + " " + problem + "; moved to " + aside.string() +
               "; starting with empty preferences");
}

void ReadFile(Store& s) {
    // Set before anything can fail: a missing or rejected file still counts as opened, with no
    // values and nothing to flush.
    s.opened = true;
    s.dirty = false;
    s.values.clear();
    std::error_code ec;
    // No folder or no file yet is a normal start and is not logged. A dangling link does count as
    // present; reading it fails and it is moved aside.
    if (s.file.empty() || !std::filesystem::exists(std::filesystem::symlink_status(s.file, ec))) return;
    std::string text, error;
    if (!ReadWholeFile(s.file, text, &error)) {
        MoveAside(s.file, "cannot be read (" + error + ")");
        return;
    }
    // Parse may fill part of its map before it meets a bad entry, so it works on a local one that
    // is kept only on success.
    std::map<std::string, Value, std::less<>> values;
    std::string why = Parse(text, values);
    if (!why.empty()) {
        MoveAside(s.file, "is damaged (" + why + ")");
        return;
    }
    s.values = std::move(values);
}

template <class T>
std::optional<T> Find(std::string_view key) {
    Store& s = Opened();
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    // get_if gives null when the key holds another kind; nothing is converted between int, float
    // and string.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

void Set(std::string_view key, Value value) {
    Store& s = Opened();
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        // An unchanged value does not cause a write. The comparison includes the kind, so int 1
        // and float 1 differ, and NaN is unequal to itself, so setting it again marks the store
        // dirty.
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        s.values.emplace(std::string(key), std::move(value));
    }
    s.dirty = true;
}

}  // namespace

void Preferences::Open(const std::filesystem::path& file) {
    Store& s = State();
    s.explicitFile = true;
    s.file = file;
    ReadFile(s);
}

void Preferences::Reset() {
    Store& s = State();
    s.explicitFile = false;
    // Makes the next access through Opened find and read the file again; changes not yet flushed
    // are dropped.
    s.opened = false;
    s.folderStamp = 0;
    s.runtime = nullptr;
    s.runtimeDir.clear();
    s.file.clear();
    s.values.clear();
    s.dirty = false;
}

std::filesystem::path Preferences::FilePath() { return Opened().file; }

bool Preferences::HasKey(std::string_view key) {
    Store& s = Opened();
    // True for a key of any kind, so FindInt can still come back empty for it.
    return s.values.find(key) != s.values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    Store& s = Opened();
    auto it = s.values.find(key);
    // Removing a missing key leaves the store clean and causes no write.
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void Preferences::DeleteAll() {
    Store& s = Opened();
    if (s.values.empty()) return;
    s.values.clear();
    s.dirty = true;
}

std::optional<int32_t> Preferences::FindInt(std::string_view key) { return Find<int32_t>(key); }
std::optional<float> Preferences::FindFloat(std::string_view key) { return Find<float>(key); }
std::optional<std::string> Preferences::FindString(std::string_view key) { return Find<std::string>(key); }

void Preferences::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }
void Preferences::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool Preferences::Flush() {
    Store& s = Opened();
    // A store in memory only reports success, and its dirty flag stays up.
    if (!s.dirty || s.file.empty()) return true;
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : s.values) {
        // The nested braces build an object with one member, so an int 5 becomes {"int": 5}, the
        // form Parse expects.
        if (const auto* i = std::get_if<int32_t>(&value)) values[key] = {{"int", *i}};
        else if (const auto* f = std::get_if<float>(&value)) values[key] = {{"float", FloatToJson(*f)}};
        else values[key] = {{"string", std::get<std::string>(value)}};
    }
    nlohmann::json doc = {{"values", values}};
    // Texts that are not UTF-8 are stored with replacement characters rather than failing the flush.
    std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code ec;
    // The result in ec is not examined: if the folder could not be made, the write below fails and
    // reports it.
    if (!s.file.parent_path().empty()) std::filesystem::create_directories(s.file.parent_path(), ec);
    std::string error;
    if (!WriteFileAtomic(s.file, text, &error)) {
        Log::Error("Cannot write preference file: " + error);
        return false;
    }
    s.dirty = false;
    return true;
}

}  // namespace tf
