#pragma once
// The three channels every sound belongs to, and their levels in the settings: music and game
// sounds have a volume from 0 to 1, interface sounds a switch (1 or 0).
#include <cstdint>
#include <functional>

#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace tf {

class AudioSource;

enum class SoundType : int32_t { None = 0, Music = 1, Sound = 2, UI = 3 };
TF_ENUM_NAMES(SoundType, {"None", SoundType::None}, {"Music", SoundType::Music}, {"Sound", SoundType::Sound},
              {"UI", SoundType::UI})

class SoundChannels {
public:
    // The channel's level, 0 to 1; None is always at full.
    static float Volume(SoundType type);
    // Heard at all (a silent channel mutes its sources).
    static bool IsOn(SoundType type) { return Volume(type) > 0; }
    // Calls `onVolume` with the channel's new level whenever the player changes it, bound weakly to
    // `owner`. Returns the link for Unsubscribe (0 for None, which never changes).
    static HandlerId Subscribe(SoundType type, Object* owner, std::function<void(float)> onVolume);
    static void Unsubscribe(SoundType type, HandlerId link);

    // Sources nobody scales (played straight: the result's stars, a door's beep, a designer's
    // call) reach the player's levels through the mixer. A source is a game sound until routed
    // elsewhere; None puts it at full, for sources whose controller applies the level itself.
    static void Route(AudioSource* source, SoundType type);
    // Brings the mixer up to the settings now and on every later change (a run's start-up).
    static void FollowSettings();
};

}  // namespace tf
