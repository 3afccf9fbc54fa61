#include "game/lander/rigidbody_extension.h"

#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"

namespace tf {

void RigidbodyExtension2D::Awake() {
    _rigidbody = GetComponent<Rigidbody2D>();
    _isSleeping = _rigidbody && _rigidbody->IsSleeping();
}

void RigidbodyExtension2D::FixedUpdate() {
    // A kinematic body sleeps by the engine's rules too, but it is moved by code, not resting.
    if (!_rigidbody || _rigidbody->isKinematic()) return;
    SetIsSleeping(_rigidbody->IsSleeping());
}

void RigidbodyExtension2D::SetIsSleeping(bool value) {
    if (value == _isSleeping) return;
    _isSleeping = value;
    Asleep.Raise(value);
}

TF_REGISTER_COMPONENT(RigidbodyExtension2D);

}  // namespace tf
