#pragma once
// Parameterless callbacks (tf::Callback, engine/core/callback.h). Binding one weakly to its owner
// (BindWeak) or to the owner's current request (BindToTransition) is the engine's, in
// engine/core/object.h.
#include "engine/core/callback.h"
#include "engine/core/object.h"
