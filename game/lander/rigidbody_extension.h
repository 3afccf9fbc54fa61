#pragma once
// Reports when a rigid body falls asleep or wakes up.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace tf {

class Rigidbody2D;

class RigidbodyExtension2D : public Component {
public:
    Event<RigidbodyExtension2D, bool> Asleep;

    void Awake() override;
    void FixedUpdate() override;

    bool IsSleeping() const { return _isSleeping; }
    // A different value is stored and raises Asleep; the same value does nothing.
    void SetIsSleeping(bool value);

private:
    Rigidbody2D* _rigidbody = nullptr;
    bool _isSleeping = false;
};

}  // namespace tf
