/*
 * Gives the starting level its planet's gravity, air drag and sound clips. Awake looks the planet
 * up by scene name through PlanetOf and hands each clip path to SetClip. An empty path or a
 * gravity that is not above zero leaves the level's own setting, while the drag is written
 * whatever its value.
 */
#include "game/level/planet_feel.h"

#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "game/audio/audio_manager.h"
#include "game/data/game_data.h"

namespace tf {

void PlanetFeel::Fields(FieldList<PlanetFeel>& f) {
    f.Add("GameData", &PlanetFeel::GameData);
    f.Add("Music", &PlanetFeel::Music);
    f.Add("Ambience", &PlanetFeel::Ambience);
}

PlanetData* PlanetFeel::PlanetOf(tf::GameData& data, const std::string& scene) {
    const LevelData* selected = data.SelectedLevelData();
    // The selection settles a scene that several planets list, but counts only when its level is
    // this scene; otherwise the search decides.
    if (selected && selected->SceneName == scene && data.SelectedPlanetData()) return data.SelectedPlanetData();
    for (auto* list : {&data.LightPlanets, &data.DarkPlanets})
        for (PlanetData* planet : *list)
            if (planet)
                for (const LevelData& level : planet->Levels)
                    if (level.SceneName == scene) return planet;
    return nullptr;
}

namespace {
// A clip the planet names, put on the effect before it first plays; a clip that cannot load
// leaves the level's own and says why.
void SetClip(AudioEffect* effect, const std::string& path, const std::string& planet) {
    if (!effect || path.empty()) return;
    const std::optional<std::string> file = SoundFilePath(path);
    if (!file) return;
    std::string error;
    ClipPtr clip = AudioClips::Get(*file, &error);
    // An error text counts as failure even when a clip came back.
    if (!clip || !error.empty()) {
        Log::Error("Planet \"" + planet + "\": its clip " + path + " did not load: " + error);
        return;
    }
    effect->Clip = std::move(clip);
    // Also turns on an effect the level had switched off.
    effect->Enable = true;
}
}  // namespace

void PlanetFeel::Awake() {
    const Scene* scene = gameObject()->scene();
    if (!GameData || !scene) return;
    _planet = PlanetOf(*GameData, scene->name());
    if (!_planet) return;
    if (PhysicsWorld2D* world = PhysicsWorld2D::Of(gameObject())) {
        // Gravity is a positive strength, so 5 becomes {0, -5}, straight down.
        if (_planet->Gravity > 0) world->SetGravity({0, -_planet->Gravity});
        world->SetAirDrag(_planet->AirDrag);
    }
    SetClip(Music.Get(), _planet->Music, _planet->PlanetId);
    SetClip(Ambience.Get(), _planet->Ambience, _planet->PlanetId);
}

TF_REGISTER_COMPONENT(PlanetFeel);

}  // namespace tf
