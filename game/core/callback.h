#pragma once
// Parameterless callbacks. Binding one weakly to its owner (BindWeak) or to the owner's current
// request (BindToTransition) is the engine's, in engine/core/object.h.
#include <functional>

#include "engine/core/object.h"

namespace tf {

using Callback = std::function<void()>;

}  // namespace tf
