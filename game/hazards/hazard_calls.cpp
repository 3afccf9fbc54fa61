// Designer-wired calls on the engine's own effects, so a trigger in a level file can sound a beep
// puff a burst of sparks, show a light or throw a switch without a component of its own.
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/render/components.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/hazards/switch.h"

namespace tf {
namespace {

const bool g_calls [[maybe_unused]] = [] {
    ObjectCall::RegisterMethod<AudioSource>("AudioSource", "Play", &AudioSource::Play);
    ObjectCall::RegisterMethod(
        "ParticleSystem", "Play", [](Component& c) { return dynamic_cast<ParticleSystem*>(&c) != nullptr; },
        [](Component& c) { static_cast<ParticleSystem&>(c).Play(); });
    ObjectCall::RegisterMethod<Switch>("Switch", "SetOn", &Switch::SetOn);
    ObjectCall::RegisterMethod<Switch>("Switch", "SetNone", &Switch::SetNone);
    ObjectCall::RegisterMethod<Switch>("Switch", "SetOff", &Switch::SetOff);
    const auto isShowHide = [](Component& c) { return dynamic_cast<BaseShowHide*>(&c) != nullptr; };
    ObjectCall::RegisterMethod("BaseShowHide", "Show", isShowHide,
                               [](Component& c) { static_cast<BaseShowHide&>(c).ShowAlter(); });
    ObjectCall::RegisterMethod("BaseShowHide", "Hide", isShowHide,
                               [](Component& c) { static_cast<BaseShowHide&>(c).HideAlter(); });
    return true;
}();

}  // namespace
}  // namespace tf
