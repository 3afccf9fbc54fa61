#pragma once
// Plays the object's audio effects once the scene runs (menu music, a level's ambience).
#include "engine/core/component.h"

namespace tf {

class PlayAudioOnStart : public Component {
public:
    void Start() override;
};

}  // namespace tf
