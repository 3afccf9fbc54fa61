/*
 * Links each sound channel to its setting, its change event and its mixer group. A source gets its
 * level in one of two ways: from a group whose gain ApplyLevels sets from the settings, or from
 * code that multiplies in Volume itself and routes the source to the driven group. Mixing both
 * would apply a level twice, turning 0.5 into 0.25.
 */
#include "game/audio/sound_type.h"

#include <utility>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "game/data/game_settings.h"

namespace tf {

namespace {
// The mixer's groups: straight game sounds are the engine's default group, so a source no one
// routes still follows the sound level.
constexpr int kStraightSound = 0, kDriven = 1, kStraightMusic = 2, kStraightUI = 3;

int GroupOf(SoundType type) {
    switch (type) {
        case SoundType::Sound: return kStraightSound;
        case SoundType::Music: return kStraightMusic;
        case SoundType::UI: return kStraightUI;
        case SoundType::None: break;
    }
    return kDriven;
}

void ApplyLevels() {
    Mixer& m = Audio::GetMixer();
    for (SoundType type : {SoundType::Sound, SoundType::Music, SoundType::UI})
        m.SetGroupGain(GroupOf(type), SoundChannels::Volume(type));
    // Held at 1 because sources in this group already carry their channel's level in their own
    // volume.
    m.SetGroupGain(kDriven, 1);
}
}  // namespace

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
            // The UI setting is an on/off switch, so it is wrapped to hand subscribers 1 or 0 like
            // the other channels' levels.
            return GameSettings::UISoundVolumeChanged.Add(
                owner, [fn = std::move(onVolume)](bool on) { fn(on ? 1.0f : 0.0f); });
        case SoundType::None: break;
    }
    // There is no event for None; Unsubscribe takes this 0 as nothing to remove.
    return 0;
}

// The type must be the one given to Subscribe, since it selects the event the link is removed
// from.
void SoundChannels::Unsubscribe(SoundType type, HandlerId link) {
    if (link == 0) return;
    switch (type) {
        case SoundType::Music: GameSettings::MusicVolumeChanged.Remove(link); break;
        case SoundType::Sound: GameSettings::SoundVolumeChanged.Remove(link); break;
        case SoundType::UI: GameSettings::UISoundVolumeChanged.Remove(link); break;
        case SoundType::None: break;
    }
}

void SoundChannels::Route(AudioSource* source, SoundType type) {
    if (source) source->SetGroup(GroupOf(type));
}

void SoundChannels::FollowSettings() {
    // The listeners are added once per run and never removed, while every call still applies the
    // current levels.
    static bool listening = false;
    if (!listening) {
        listening = true;
        GameSettings::MusicVolumeChanged.Add([](float) { ApplyLevels(); });
        GameSettings::SoundVolumeChanged.Add([](float) { ApplyLevels(); });
        GameSettings::UISoundVolumeChanged.Add([](bool) { ApplyLevels(); });
    }
    ApplyLevels();
}

}  // namespace tf
