#pragma once
// The bases of the craft's deployable equipment. The equipment itself comes with its own kinds;
// the craft only needs to find them and switch every controller off when it is wrecked.
#include "engine/core/component.h"

namespace tf {

class BaseModule : public Component {};

class BaseModuleController : public Component {
public:
    // Stops the controller and retracts its module at once.
    virtual void OffModule() {}
};

}  // namespace tf
