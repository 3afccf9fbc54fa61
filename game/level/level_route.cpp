#include "game/level/level_route.h"

#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_COMPONENT(LevelRoute);

bool FieldCodec<RouteGateRef>::Decode(RouteGateRef& out, const Json& v, FieldContext& c) {
    std::string ref;
    if (!detail::DecodeRefString(v, c, &ref)) return false;
    if (ref.empty()) {
        out.component.Reset();
        return true;
    }
    c.refs->Defer(
        ref,
        [&out, ref](GameObject* go, FieldContext& ctx) {
            for (Component* comp : go->GetComponents<Component>()) {
                if (dynamic_cast<RouteGate*>(comp)) {
                    out.component = comp;
                    return true;
                }
            }
            ctx.Error("\"" + ref + "\" has no component that can serve as a route gate");
            return false;
        },
        c);
    return true;
}

}  // namespace tf
