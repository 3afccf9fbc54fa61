#pragma once
// The planet's feel, given to every level of it as the level starts: the catalogue entry that
// lists the level's scene names the gravity, the drag of the air and the clips of its music and
// ambience, so a planet's levels need not repeat them and a change to the planet reaches them all.
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class AudioEffect;
class GameData;
class PlanetData;

class PlanetFeel : public Component {
public:
    tf::GameData* GameData = nullptr;
    Ref<AudioEffect> Music;
    Ref<AudioEffect> Ambience;

    static void Fields(FieldList<PlanetFeel>& f);

    // The planet whose levels list the scene: the selected one when its level is this scene,
    // otherwise the first in the catalogue's order. None when no planet lists it.
    static PlanetData* PlanetOf(tf::GameData& data, const std::string& scene);

    void Awake() override;
    const PlanetData* Planet() const { return _planet; }

private:
    PlanetData* _planet = nullptr;
};

}  // namespace tf
