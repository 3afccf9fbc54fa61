/*
 * Registers the route component and decodes a wait's gate reference, with RouteGate as the
 * interface the named object must offer.
 */
#include "game/level/level_route.h"

#include "engine/core/registry.h"
#include "game/core/interface_ref.h"

namespace tf {

TF_REGISTER_COMPONENT(LevelRoute);

bool FieldCodec<RouteGateRef>::Decode(RouteGateRef& out, const Json& v, FieldContext& c) {
    return DecodeInterfaceRef<RouteGate>(out.component, v, c, "can serve as a route gate");
}

}  // namespace tf
