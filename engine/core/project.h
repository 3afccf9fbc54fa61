#pragma once
// The project settings file (content/project.json): tags, layers and the collision matrix, the
// scene list with build indices, physics settings. Read once when the runtime starts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tf {

struct SceneEntry {
    std::string name;
    std::string file;  // relative to the content folder
};

class ProjectSettings {
public:
    // Reads <contentDir>/project.json; on failure returns false with a message naming the file.
    bool Load(const std::string& contentDir, std::string* error);

    const std::vector<std::string>& tags() const { return _tags; }
    const std::vector<std::string>& layers() const { return _layers; }
    const std::vector<SceneEntry>& scenes() const { return _scenes; }
    // The physics block as written (gravity, iterations, sleep tolerances, collision matrix); an
    // empty object when the file has none.
    const nlohmann::json& physics() const;
    const std::string& startScene() const { return _startScene; }

    // -1 when unknown.
    int LayerIndex(const std::string& name) const;
    std::string LayerName(int index) const;
    bool HasTag(const std::string& tag) const;
    int SceneIndex(const std::string& name) const;

    // The settings the running game uses.
    static ProjectSettings& Current();

private:
    std::vector<std::string> _tags{"Untagged"};
    std::vector<std::string> _layers{"Default"};
    std::vector<SceneEntry> _scenes;
    // Read once, never changed: shared by copies of the settings.
    std::shared_ptr<const nlohmann::json> _physics;
    std::string _startScene;
};

// Content paths as written in content files ("templates/hazards/Stalactite", "@data/GameData").
namespace content {
// The folder all content paths are relative to.
const std::string& Dir();
void SetDir(std::string dir);
// Normalises a content path: drops a leading '@' and a trailing ".json". Refuses absolute paths
// and ".." so content can never reach outside the content folder.
std::optional<std::string> Normalize(std::string_view path);
// A relative path that cannot leave the content folder: no leading '/', no "." or ".." parts, no
// backslashes or NULs.
bool IsSafeRelativePath(std::string_view path);
// <content dir>/<normalized path>.json
std::string FilePath(const std::string& normalized);
// How a file is named in messages: "content/<normalized>.json".
std::string DisplayName(const std::string& normalized);
}  // namespace content

}  // namespace tf
