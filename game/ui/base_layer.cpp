/*
 * Drives a layer's show/hide state machine. Show() and Hide() halt the running transition,
 * announce the in-between state and hand the virtual hook a completion that later sets the resting
 * state; SetShown() and SetHidden() go straight to that state. Halt() has to come before
 * Completion(), because the completion is tied to the transition number current at that moment,
 * and one left from an earlier transition is dropped.
 */
#include "game/ui/base_layer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/core/gameobject.h"

namespace tf {

std::string SimpleClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // If demangling fails, the raw type name is used. Only the part after the last "::" is kept,
    // so "tf::BaseLayer" gives "BaseLayer".
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string BaseLayer::ClassName() const { return SimpleClassName(typeid(*this)); }

bool BaseLayer::LayerEnabled() const { return gameObject() && gameObject()->activeSelf(); }

void BaseLayer::SetLayerEnabled(bool value) {
    if (gameObject() && gameObject()->activeSelf() != value) gameObject()->SetActive(value);
}

void BaseLayer::ChangeState(ShowHideState state) {
    if (_state == state) return;
    _state = state;
    StateChanged.Raise(this, state);
}

void BaseLayer::Halt() {
    ++_transition;
    OnStop();
}

Callback BaseLayer::Completion(ShowHideState rest, bool deactivate, Callback callback) {
    return BindToTransition(this, _transition, [self = this, rest, deactivate, callback = std::move(callback)]() {
        // After the default OnHide the object is already off and this changes nothing; it matters
        // for overrides that only animate. The callback runs last, so it finds the resting state
        // in place.
        if (deactivate) self->SetLayerEnabled(false);
        self->ChangeState(rest);
        if (callback) callback();
    });
}

void BaseLayer::Show(Callback onCompleted) {
    if (_state == ShowHideState::Shown || _state == ShowHideState::Show) return;
    SetLayerEnabled(true);
    Halt();
    ChangeState(ShowHideState::Show);
    OnShow(Completion(ShowHideState::Shown, false, std::move(onCompleted)));
}

void BaseLayer::Hide(Callback onCompleted) {
    if (_state == ShowHideState::Hidden || _state == ShowHideState::Hide) return;
    Halt();
    ChangeState(ShowHideState::Hide);
    OnHide(Completion(ShowHideState::Hidden, true, std::move(onCompleted)));
}

void BaseLayer::SetShown() {
    SetLayerEnabled(true);
    Halt();
    ChangeState(ShowHideState::Shown);
    OnSetShown();
}

void BaseLayer::SetHidden() {
    SetLayerEnabled(false);
    Halt();
    ChangeState(ShowHideState::Hidden);
    OnSetHidden();
}

void BaseLayer::Stop() { Halt(); }

void BaseLayer::Start() { ApplyStartState(); }

void BaseLayer::ApplyStartState() {
    // A transition already running is left alone.
    if (_state == ShowHideState::Hidden) {
        // Hide() would return early here because the state is already Hidden. SetHidden() still
        // applies it to the object, and StateChanged is not raised.
        SetHidden();
    } else if (_state == ShowHideState::Shown) {
        SetShown();
    }
}

void BaseLayer::OnShow(Callback onCompleted) {
    SetLayerEnabled(true);
    if (onCompleted) onCompleted();
}

void BaseLayer::OnHide(Callback onCompleted) {
    SetLayerEnabled(false);
    if (onCompleted) onCompleted();
}

void BaseLayer::OnSetShown() { SetLayerEnabled(true); }

void BaseLayer::OnSetHidden() { SetLayerEnabled(false); }

}  // namespace tf
