#pragma once
// Designer-wired calls made when a body enters a trigger area (a craft flying into a switch
// zone turns a wind off and its lamp green). One body counts once however many colliders it has.
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/physics/rigidbody2d.h"
#include "game/fields/rigidbody_trigger_area.h"

namespace tf {

class TriggerAreaCalls : public Component {
public:
    static void Fields(FieldList<TriggerAreaCalls>& f) {
        f.Add("OnBodyEnter", &TriggerAreaCalls::OnBodyEnter);
        f.Add("Tag", &TriggerAreaCalls::Tag);
        f.Add("Once", &TriggerAreaCalls::Once);
    }
    ObjectCalls OnBodyEnter;
    std::string Tag;  // only bodies whose object carries it; empty: any body
    bool Once = true;

    void Awake() override;
    void OnDestroy() override;
    bool Spent() const { return _spent; }

private:
    void BodyEnter(Rigidbody2D* body);

    Ref<RigidbodyTriggerArea> _area;
    bool _spent = false;
};

}  // namespace tf
