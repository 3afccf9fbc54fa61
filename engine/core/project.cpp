/*
 * Reads the settings JSON into an object that answers name and index lookups, and turns content
 * paths into checked names and file paths. Load fills a local copy section by section and moves it
 * over this object only once every section has passed, so a failed load leaves the previous
 * settings untouched. For paths, Normalize strips the optional decorations and then applies
 * IsSafeRelativePath; FilePath and DisplayName only join strings, so they must be given its
 * result.
 */
#include "engine/core/project.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tf {

ProjectSettings& ProjectSettings::Current() {
    static ProjectSettings settings;
    return settings;
}

bool ProjectSettings::Load(const std::string& contentDir, std::string* error) {
    const std::string path = contentDir + "/project.json";
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "content/project.json: cannot open file " + path;
        return false;
    }
    // The last argument turns exceptions off: a syntax error yields a discarded value, tested
    // next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "content/project.json: malformed JSON";
        return false;
    }
    auto fail = [&](const std::string& what) {
        if (error) *error = "content/project.json " + what;
        return false;
    };
    // Starting from defaults means a section absent from the file gets its default, not the value
    // of an earlier load.
    ProjectSettings s;
    if (j.contains("tags")) {
        if (!j["tags"].is_array()) return fail("tags: expected an array of names");
        s._tags = {"Untagged"};
        for (auto& t : j["tags"]) {
            if (!t.is_string()) return fail("tags: expected an array of names");
            // Repeats are dropped, and "Untagged" stays first: ["Enemy", "Untagged", "Enemy"]
            // gives Untagged, Enemy.
            if (!s.HasTag(t.get<std::string>())) s._tags.push_back(t.get<std::string>());
        }
    }
    if (j.contains("layers")) {
        if (!j["layers"].is_array() || j["layers"].size() > 32) return fail("layers: expected at most 32 names");
        s._layers.clear();
        for (auto& l : j["layers"]) {
            if (!l.is_string()) return fail("layers: expected an array of names");
            // Repeats are kept here, because a name's position is its layer index and dropping one
            // would shift those after it. LayerIndex finds the first.
            s._layers.push_back(l.get<std::string>());
        }
        // An empty array still leaves layer 0 with a name.
        if (s._layers.empty()) s._layers.push_back("Default");
    }
    if (j.contains("scenes")) {
        if (!j["scenes"].is_array()) return fail("scenes: expected an array");
        for (size_t i = 0; i < j["scenes"].size(); ++i) {
            auto& e = j["scenes"][i];
            // The order of these tests matters: each member is known to exist before its type is
            // read.
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
                !e["file"].is_string())
                return fail("scenes[" + std::to_string(i) + "]: expected {\"name\", \"file\"}");
            s._scenes.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
        }
    }
    if (j.contains("physics")) {
        if (!j["physics"].is_object()) return fail("physics: expected an object");
        s._physics = std::make_shared<const nlohmann::json>(j["physics"]);
    }
    if (j.contains("startScene")) {
        if (!j["startScene"].is_string()) return fail("startScene: expected a scene name");
        s._startScene = j["startScene"].get<std::string>();
    }
    *this = std::move(s);
    return true;
}

const nlohmann::json& ProjectSettings::physics() const {
    static const nlohmann::json none = nlohmann::json::object();
    // The result is a reference, so the empty case needs an object that outlives the call. A
    // reference to a loaded block must not be kept across a later Load, which may free it.
    return _physics ? *_physics : none;
}

int ProjectSettings::LayerIndex(const std::string& name) const {
    auto it = std::find(_layers.begin(), _layers.end(), name);
    return it == _layers.end() ? -1 : static_cast<int>(it - _layers.begin());
}

std::string ProjectSettings::LayerName(int index) const {
    // The -1 that LayerIndex gives for an unknown name is accepted and yields an empty string.
    if (index < 0 || index >= static_cast<int>(_layers.size())) return {};
    return _layers[static_cast<size_t>(index)];
}

bool ProjectSettings::HasTag(const std::string& tag) const {
    return std::find(_tags.begin(), _tags.end(), tag) != _tags.end();
}

int ProjectSettings::SceneIndex(const std::string& name) const {
    for (size_t i = 0; i < _scenes.size(); ++i)
        if (_scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace content {
namespace {
std::string& DirRef() {
    static std::string dir = "content";
    return dir;
}
}  // namespace

const std::string& Dir() { return DirRef(); }
void SetDir(std::string dir) { DirRef() = std::move(dir); }

std::optional<std::string> Normalize(std::string_view path) {
    if (!path.empty() && path.front() == '@') path.remove_prefix(1);
    // Stripping runs from the outside in, so "@content/a/b.json" becomes "a/b". The check comes
    // last because it must see the path that will be used.
    if (path.size() > 8 && path.substr(0, 8) == "content/") path.remove_prefix(8);
    if (path.size() > 5 && path.substr(path.size() - 5) == ".json") path.remove_suffix(5);
    if (!IsSafeRelativePath(path)) return std::nullopt;
    return std::string(path);
}

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::string_view rest = path;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Parts are compared whole, so "a/../b" and "a//b" are refused while "a..b" passes.
        if (part.empty() || part == "." || part == "..") return false;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return true;
}

std::string FilePath(const std::string& normalized) { return Dir() + "/" + normalized + ".json"; }
std::string DisplayName(const std::string& normalized) { return "content/" + normalized + ".json"; }
}  // namespace content

}  // namespace tf
