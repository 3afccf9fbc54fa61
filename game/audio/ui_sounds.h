#pragma once
// The interface's click sounds: every accepted tap on a button or a toggle plays one on the UI
// channel, on real time so it sounds during a pause too.
#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/core/fields.h"

namespace tf {

class UiSounds : public DataAsset {
public:
    ClipPtr Click;
    ClipPtr Toggle;
    float Volume = 1;
    static void Fields(FieldList<UiSounds>& f) {
        f.Add("Click", &UiSounds::Click);
        f.Add("Toggle", &UiSounds::Toggle);
        f.Add("Volume", &UiSounds::Volume);
    }
    static constexpr const char* kPath = "data/audio/UiSounds";
};

}  // namespace tf
