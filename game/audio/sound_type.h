#pragma once
// The three switchable channels every sound belongs to, and their switches in the settings.
#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace tf {

enum class SoundType : int32_t { None = 0, Music = 1, Sound = 2, UI = 3 };
TF_ENUM_NAMES(SoundType, {"None", SoundType::None}, {"Music", SoundType::Music}, {"Sound", SoundType::Sound},
              {"UI", SoundType::UI})

class SoundChannels {
public:
    // The channel's switch; None has none and is always on.
    static bool IsOn(SoundType type);
    // The switch's change event; null for None.
    static Event<bool>* Changed(SoundType type);
};

}  // namespace tf
