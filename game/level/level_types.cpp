/*
 * Passes changes of a level's targets, lander and platforms on to listeners. Each setter compares
 * with the current value first, so setting the same one again raises nothing. The new value is
 * stored before the event goes out, so a listener that reads it back finds the new one.
 */
#include "game/level/level_types.h"

#include "engine/core/registry.h"

namespace tf {

void LevelTarget::SetIsComplete(bool value) {
    if (value == _isComplete) return;
    _isComplete = value;
    Completed.Raise(this, value);
}

void LevelPlayData::SetLander(const Ref<Lander>& lander) {
    Lander* old = _lander.Get();
    _lander = lander;
    Lander* now = lander.Get();
    if (now && now != old) LanderChanged.Raise(now);
}

void LevelPlayData::SetStartPlace(const Ref<StartPlatform>& platform) {
    StartPlatform* old = _startPlatform.Get();
    _startPlatform = platform;
    if (platform.Get() != old) StartPlatformChanged.Raise(platform.Get());
}

void LevelPlayData::SetFinishPlace(const Ref<FinishPlatform>& platform) {
    FinishPlatform* old = _finishPlatform.Get();
    _finishPlatform = platform;
    if (platform.Get() != old) FinishPlatformChanged.Raise(platform.Get());
}

TF_REGISTER_ASSET(TargetData);
TF_REGISTER_ASSET(LevelPlayData);
TF_REGISTER_COMPONENT(LevelTarget);

}  // namespace tf
