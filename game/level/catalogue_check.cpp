/*
 * Compares the planets' level lists with the project's scene list in both directions and returns
 * every mismatch as an error. The first pass goes from levels to scenes and files and collects the
 * scene names it could resolve; the second uses that set to find level scenes no planet lists.
 * CheckContentCatalogue loads the real catalogue and hands it to this comparison.
 */
#include "game/level/catalogue_check.h"

#include <filesystem>
#include <set>

#include "engine/core/asset.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "game/data/game_data.h"

namespace tf {
namespace {

constexpr const char* kCatalogue = "data/GameData";
// The closing slash matters for the prefix test below: a file in "scenes/levels_old/" is not taken
// for a level.
constexpr const char* kLevelFolder = "scenes/levels/";

std::string FileOf(const DataAsset& asset) { return "content/" + asset.path() + ".json"; }

}  // namespace

std::vector<LoadError> CheckCatalogue(const GameData& data, const ProjectSettings& project,
                                      const std::string& contentDir) {
    std::vector<LoadError> errors;
    std::set<std::string> played;
    for (const auto* list : {&data.LightPlanets, &data.DarkPlanets}) {
        for (const PlanetData* planet : *list) {
            // Empty places in a planet list are passed over without an error.
            if (!planet) continue;
            for (size_t i = 0; i < planet->Levels.size(); ++i) {
                const std::string& scene = planet->Levels[i].SceneName;
                const std::string field = "Levels[" + std::to_string(i) + "].SceneName";
                const int index = project.SceneIndex(scene);
                if (index < 0) {
                    errors.push_back({FileOf(*planet), field, "no scene named \"" + scene + "\" in content/project.json"});
                    // An unknown name has no scene entry to index, so the file test must not be
                    // reached.
                    continue;
                }
                const std::string& file = project.scenes()[static_cast<size_t>(index)].file;
                std::error_code ec;
                // The error-code form does not throw; a path that cannot be examined is reported
                // like a missing file.
                if (!std::filesystem::is_regular_file(std::filesystem::path(contentDir) / file, ec))
                    errors.push_back({FileOf(*planet), field, "the scene \"" + scene + "\" has no file content/" + file});
                // Noted even when the file is missing, so such a scene gets one error here and is
                // not also reported as unlisted. A scene used by several planets is fine.
                played.insert(scene);
            }
        }
    }
    const auto& scenes = project.scenes();
    for (size_t i = 0; i < scenes.size(); ++i) {
        // Finding the folder at position 0 means the path starts with it. Other scenes, such as
        // menus, need no planet.
        if (scenes[i].file.rfind(kLevelFolder, 0) != 0 || played.count(scenes[i].name)) continue;
        errors.push_back({"content/project.json", "scenes[" + std::to_string(i) + "]",
                          "the level scene \"" + scenes[i].name + "\" is in no planet's Levels of content/" +
                              std::string(kCatalogue) + ".json"});
    }
    return errors;
}

std::vector<LoadError> CheckContentCatalogue() {
    // Content without a catalogue (tools and test folders) has nothing to check.
    std::error_code ec;
    if (!std::filesystem::exists(content::FilePath(kCatalogue), ec)) return {};
    std::vector<LoadError> errors;
    auto* data = dynamic_cast<GameData*>(AssetDatabase::LoadAsset(kCatalogue, &errors));
    if (data) return CheckCatalogue(*data, ProjectSettings::Current(), content::Dir());
    // Reached when the load gave no usable object. Errors from the loader are kept as they are;
    // this one covers an asset of another type, which the cast turns into null without a message.
    if (errors.empty()) errors.push_back({"content/" + std::string(kCatalogue) + ".json", "", "not a GameData"});
    return errors;
}

}  // namespace tf
