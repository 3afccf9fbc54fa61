#include "game/audio/sound_type.h"

#include <utility>

#include "game/data/game_settings.h"

namespace tf {

float SoundChannels::Volume(SoundType type) {
    switch (type) {
        case SoundType::Music: return GameSettings::MusicVolume();
        case SoundType::Sound: return GameSettings::SoundVolume();
        case SoundType::UI: return GameSettings::UISoundVolume() ? 1.0f : 0.0f;
        case SoundType::None: break;
    }
    return 1;
}

HandlerId SoundChannels::Subscribe(SoundType type, Object* owner, std::function<void(float)> onVolume) {
    switch (type) {
        case SoundType::Music: return GameSettings::MusicVolumeChanged.Add(owner, std::move(onVolume));
        case SoundType::Sound: return GameSettings::SoundVolumeChanged.Add(owner, std::move(onVolume));
        case SoundType::UI:
            return GameSettings::UISoundVolumeChanged.Add(
                owner, [fn = std::move(onVolume)](bool on) { fn(on ? 1.0f : 0.0f); });
        case SoundType::None: break;
    }
    return 0;
}

void SoundChannels::Unsubscribe(SoundType type, HandlerId link) {
    if (link == 0) return;
    switch (type) {
        case SoundType::Music: GameSettings::MusicVolumeChanged.Remove(link); break;
        case SoundType::Sound: GameSettings::SoundVolumeChanged.Remove(link); break;
        case SoundType::UI: GameSettings::UISoundVolumeChanged.Remove(link); break;
        case SoundType::None: break;
    }
}

}  // namespace tf
