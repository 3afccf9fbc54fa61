/*
 * Plays each AudioEffect on the same object at Start; the effect itself checks whether it is
 * enabled.
 */
#include "game/audio/play_audio_on_start.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "game/audio/audio_manager.h"

namespace tf {

void PlayAudioOnStart::Start() {
    for (AudioEffect* e : gameObject()->GetComponents<AudioEffect>()) e->Play();
}

TF_REGISTER_COMPONENT(PlayAudioOnStart);

}  // namespace tf
