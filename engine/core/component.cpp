/*
 * Links a component to its object, the runtime and the routine host. Look-ups on a component
 * without an object give null, an empty string or false. Enabling and routines are passed to the
 * current Runtime and RoutineHost.
 */
#include "engine/core/component.h"

#include "engine/core/gameobject.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace tf {

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

const std::string& Component::name() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return _gameObject ? _gameObject->name() : none;
}
const std::string& Component::tag() const {
    static const std::string none;
    return _gameObject ? _gameObject->tag() : none;
}
bool Component::CompareTag(const std::string& t) const { return _gameObject && _gameObject->CompareTag(t); }

bool Component::IsActiveAndEnabled() const {
    return _enabledState && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Before the object is live, or during destruction, only the flag changes and no hook is
    // triggered.
    if (!_gameObject || !_gameObject->_live || _destroying) return;
    Runtime* rt = Runtime::Current();
    if (enabled) {
        // Under an inactive object the component stays merely marked as enabled.
        if (_gameObject->activeInHierarchy()) rt->ActivateComponent(this);
    } else {
        rt->DeactivateComponent(this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return RoutineHost::Current().Start(std::move(routine), this);
}
void Component::StopRoutine(const RoutineHandle& handle) { RoutineHost::Current().Stop(handle); }
void Component::StopAllRoutines() { RoutineHost::Current().StopAll(static_cast<const void*>(this)); }

}  // namespace tf
