#pragma once
// A field naming an object, resolved once the scene is read to that object's first component that
// implements an interface (a route gate, something that can shoot).
#include <string>

#include "engine/core/fields.h"
#include "engine/core/gameobject.h"

namespace tf {

// `what` ends the error for an object without such a component: "\"Name\" has no component that <what>".
template <class Interface>
bool DecodeInterfaceRef(Ref<Component>& out, const Json& v, FieldContext& c, const char* what) {
    std::string ref;
    if (!detail::DecodeRefString(v, c, &ref)) return false;
    if (ref.empty()) {
        out.Reset();
        return true;
    }
    c.refs->Defer(
        ref,
        [&out, ref, what](GameObject* go, FieldContext& ctx) {
            for (Component* comp : go->GetComponents<Component>()) {
                if (dynamic_cast<Interface*>(comp)) {
                    out = comp;
                    return true;
                }
            }
            ctx.Error("\"" + ref + "\" has no component that " + what);
            return false;
        },
        c);
    return true;
}

}  // namespace tf
