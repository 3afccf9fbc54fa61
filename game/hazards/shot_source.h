#pragma once
// Anything that fires one shot when asked (a gun, a volcano's thrower), and the content reference
// that names one.
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

class ShotSource {
public:
    virtual void Shoot() = 0;
    virtual ~ShotSource() = default;
};

// A reference to the first component of an object that is a ShotSource: "#id/Child"; null for none.
struct ShotSourceRef {
    Ref<Component> component;

    ShotSource* Get() const {
        Component* c = component.Get();
        return c ? dynamic_cast<ShotSource*>(c) : nullptr;
    }
};

template <>
struct FieldCodec<ShotSourceRef> {
    static bool Decode(ShotSourceRef& out, const Json& v, FieldContext& c);
};

}  // namespace tf
