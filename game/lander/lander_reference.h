#pragma once
// On each of the craft's collider objects: the craft the collider belongs to, so that zones can
// find the craft from a collider.
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

class Lander;

class LanderReference : public Component {
public:
    static void Fields(FieldList<LanderReference>& f) { f.Add("Lander", &LanderReference::Lander); }
    Ref<tf::Lander> Lander;
};

}  // namespace tf
