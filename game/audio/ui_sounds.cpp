#include "game/audio/ui_sounds.h"

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/selectable.h"
#include "game/audio/audio_manager.h"

namespace tf {

namespace {
const bool g_clicks [[maybe_unused]] = [] {
    Button::AnyClicked.Add([](Selectable* s) {
        if (!Runtime::Current()) return;
        const UiSounds* sounds = AssetDatabase::Load<UiSounds>(UiSounds::kPath);
        if (!sounds) return;
        const ClipPtr& clip = dynamic_cast<Toggle*>(s) ? sounds->Toggle : sounds->Click;
        if (clip) AudioManager::PlaySound(clip, sounds->Volume, false, SoundType::UI, true);
    });
    return true;
}();
}  // namespace

TF_REGISTER_ASSET(UiSounds);

}  // namespace tf
