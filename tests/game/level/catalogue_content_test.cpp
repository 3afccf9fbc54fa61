// The campaign's content as a whole: every catalogue level has its scene, its autopilot route and
// a winning input script, every scene it names exists, and a level file with an unknown hazard or
// without a route is refused with its file and field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/loader.h"
#include "engine/core/scene.h"
#include "game/data/game_data.h"
#include "game/level/catalogue_check.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// A level file's faults: what the loader refuses (unknown component types and templates, bad
// fields), and a route the autopilot cannot fly: none at all, or fewer than two waypoints.
std::vector<LoadError> LevelFileFaults(const Json& level, const std::string& file) {
    // The document is built into a scratch scene so that the loader itself judges component types,
    // templates and fields. The route rules are checked afterwards on the raw JSON, and their
    // faults join the same list.
    Scene scene("Check", -1);
    SceneBuilder b(&scene);
    b.BuildSceneJson(level, file);
    std::vector<LoadError> faults = b.errors;
    b.Abort();  // only read, never run
    // Without an array of objects there is nothing to search for a route, so only the builder's
    // faults go back. The test also guards the indexing below, since reading a missing key of a
    // const JSON value is undefined.
    if (!level.is_object() || !level.contains("objects") || !level["objects"].is_array()) return faults;
    bool routed = false;
    const Json& objects = level["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        // An object that lists no components of its own is passed over without a fault, so a
        // LevelRoute counts only when it is written out in the level file.
        if (!objects[i].is_object() || !objects[i].contains("components") || !objects[i]["components"].is_array()) continue;
        const Json& components = objects[i]["components"];
        for (size_t k = 0; k < components.size(); ++k) {
            if (!components[k].is_object() || components[k].value("type", "") != "LevelRoute") continue;
            // Set before the waypoints are looked at, so a route that is too short gives the
            // waypoint fault alone and not "no autopilot route" as well.
            routed = true;
            // A missing list becomes a null value, which is not an array, so an absent, mistyped
            // or short list all end in the same fault.
            const Json& points = components[k].contains("Waypoints") ? components[k]["Waypoints"] : Json();
            if (!points.is_array() || points.size() < 2)
                faults.push_back({file,
                                  "objects[" + std::to_string(i) + "].components[" + std::to_string(k) + "].Waypoints",
                                  "the autopilot's route needs at least two waypoints"});
        }
    }
    if (!routed) faults.push_back({file, "objects", "no autopilot route: no object has a LevelRoute"});
    return faults;
}

struct Level {
    std::string planet, scene;
};

class CampaignContent : public ::testing::Test {
protected:
    test::TempDataFolder folder;
    test::TestWorld world;
    // Members are initialised in the order declared, so the folder and the world exist before this
    // load. It may yield null, which a test must rule out before it calls Levels().
    GameData* data = AssetDatabase::Load<GameData>("data/GameData");

    std::vector<Level> Levels() const {
        std::vector<Level> out;
        for (auto* list : {&data->LightPlanets, &data->DarkPlanets})
            for (const PlanetData* p : *list)
                for (const LevelData& l : p->Levels) out.push_back({p->PlanetId, l.SceneName});
        return out;
    }
};

TEST_F(CampaignContent, EveryLevelHasItsSceneRouteAndWinningScript) {
    ASSERT_NE(data, nullptr);
    for (const LoadError& e : CheckContentCatalogue()) ADD_FAILURE() << e.ToString();
    const std::vector<Level> levels = Levels();
    // An empty catalogue would otherwise pass, as the loop below would check nothing.
    ASSERT_FALSE(levels.empty());
    for (const Level& level : levels) {
        SCOPED_TRACE(level.planet + "/" + level.scene);
        const std::string path = "scenes/levels/" + level.scene;  // the loader adds ".json"
        std::vector<LoadError> errors;
        const Json* doc = AssetDatabase::LoadDocument(path, &errors);
        ASSERT_NE(doc, nullptr) << (errors.empty() ? path : errors.front().ToString());
        // The document is already loaded; the name passed here only labels the faults. They are
        // added one by one without stopping, so a single run lists the faults of every level that
        // loads.
        for (const LoadError& e : LevelFileFaults(*doc, "content/" + path + ".json")) ADD_FAILURE() << e.ToString();
        // The script the scripted-flight test flies; that it wins is checked there.
        EXPECT_TRUE(std::filesystem::is_regular_file(test::FixtureDir("flights/" + level.scene + ".json")))
            << "no input script tests/fixtures/flights/" << level.scene << ".json";
    }
}

TEST_F(CampaignContent, ALevelWithAnUnknownHazardOrNoRouteIsRefusedWithItsFileAndField) {
    // Two waypoints are the fewest accepted. The hazard cases include this route so that the
    // hazard is what they get wrong, and the last check uses it alone as a sound level.
    const char* kRoute = R"({"name": "Route", "components": [{"type": "LevelRoute", "Waypoints": [[0, 2], [4, 3]]}]})";
    struct Case {
        std::string what, objects, field, message;
    };
    // The index in each field is the place in the objects list: the route is objects[0], so the
    // hazard after it is objects[1]. In the last case Ground has no components but still takes
    // index 0.
    const std::vector<Case> cases = {
        {"a hazard of an unknown type",
         std::string(kRoute) + R"(, {"name": "Jet", "components": [{"type": "PlasmaGeyser", "Power": 3}]})",
         "objects[1].components[0]", "unknown component type \"PlasmaGeyser\""},
        {"a hazard from a template that does not exist",
         std::string(kRoute) + R"(, {"template": "templates/hazards/PlasmaGeyser", "name": "Jet"})", "objects[1]",
         "PlasmaGeyser"},
        {"no route", R"({"name": "Ground", "components": [{"type": "Terrain", "Points": [[0, 0], [4, 0], [4, -2]]}]})",
         "objects", "no autopilot route"},
        {"a route of one waypoint",
         R"({"name": "Ground"}, {"name": "Route", "components": [{"type": "LevelRoute", "Waypoints": [[0, 2]]}]})",
         "objects[1].components[0].Waypoints", "at least two waypoints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json level = Json::parse("{\"objects\": [" + c.objects + "]}");
        const std::vector<LoadError> faults = LevelFileFaults(level, "content/scenes/levels/Broken.json");
        ASSERT_FALSE(faults.empty());
        bool found = false;
        // One and the same fault must match in file, field and message; other faults beside it are
        // allowed. The field is matched as a prefix, so "objects[1]" also accepts a path that goes
        // deeper into that object.
        for (const LoadError& e : faults)
            found |= e.file == "content/scenes/levels/Broken.json" && e.path.rfind(c.field, 0) == 0 &&
                     e.ToString().find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << "got " << faults.front().ToString();
    }
    // A sound level passes.
    EXPECT_TRUE(LevelFileFaults(Json::parse(std::string("{\"objects\": [") + kRoute + "]}"), "content/x.json").empty());
}

}  // namespace
}  // namespace tf
