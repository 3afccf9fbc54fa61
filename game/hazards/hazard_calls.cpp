// Designer-wired calls on the engine's own effects, so a trigger in a level file can sound a beep
// puff a burst of sparks or show a light without a component of its own.
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/render/components.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {
namespace {

const bool g_calls [[maybe_unused]] = [] {
    ObjectCall::RegisterMethod<AudioSource>("AudioSource", "Play", &AudioSource::Play);
    ObjectCall::RegisterMethod(
        "ParticleSystem", "Play", [](Component& c) { return dynamic_cast<ParticleSystem*>(&c) != nullptr; },
        [](Component& c) { static_cast<ParticleSystem&>(c).Play(); });
    const auto isShowHide = [](Component& c) { return dynamic_cast<BaseShowHide*>(&c) != nullptr; };
    ObjectCall::RegisterMethod("BaseShowHide", "Show", isShowHide,
                               [](Component& c) { static_cast<BaseShowHide&>(c).ShowAlter(); });
    ObjectCall::RegisterMethod("BaseShowHide", "Hide", isShowHide,
                               [](Component& c) { static_cast<BaseShowHide&>(c).HideAlter(); });
    return true;
}();

}  // namespace
}  // namespace tf
