#include "game/audio/sound_type.h"

#include "game/data/game_settings.h"

namespace tf {

bool SoundChannels::IsOn(SoundType type) {
    switch (type) {
        case SoundType::Music: return GameSettings::MusicVolume();
        case SoundType::Sound: return GameSettings::SoundVolume();
        case SoundType::UI: return GameSettings::UISoundVolume();
        case SoundType::None: break;
    }
    return true;
}

Event<bool>* SoundChannels::Changed(SoundType type) {
    switch (type) {
        case SoundType::Music: return &GameSettings::MusicVolumeChanged;
        case SoundType::Sound: return &GameSettings::SoundVolumeChanged;
        case SoundType::UI: return &GameSettings::UISoundVolumeChanged;
        case SoundType::None: break;
    }
    return nullptr;
}

}  // namespace tf
