#pragma once
// For the autopilot's route: the way on is open while the craft carries no status of one kind (a
// frozen craft waits until it has thawed). A player reads the same from the status panel.
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/level/level_route.h"

namespace tf {

class StatusData;
class StatusManager;

class StatusRouteGate : public Component, public RouteGate {
public:
    static void Fields(FieldList<StatusRouteGate>& f) {
        f.Add("StatusData", &StatusRouteGate::StatusData);
        f.Add("Tag", &StatusRouteGate::Tag);
    }

    tf::StatusData* StatusData = nullptr;
    std::string Tag = "Player";  // the craft's tag

    float GateOpenFor() const override;

private:
    StatusManager* Craft() const;
    mutable Ref<StatusManager> _craft;
};

}  // namespace tf
