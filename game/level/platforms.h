#pragma once
// The start platform the lander is spawned at, the finish platform it must come to rest on, and
// the landing place: the trigger zone that turns a lander's sleep changes into landings.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/fields/base_area.h"
#include "game/fields/collider_counter.h"
#include "game/lander/lander.h"
#include "game/lander/lander_modules.h"

namespace tf {

class Collider2D;
class BaseShowHide;

// The landing-gear area of a platform: the craft's legs come out inside it, and its effects show
// while the gear is in.
class LandingArea : public BaseArea<LandingModuleController> {
public:
    std::vector<Ref<BaseShowHide>> Effects;
    static void Fields(FieldList<LandingArea>& f);

protected:
    void OnModuleEnter() override;
    void OnModuleExit() override;
};

class StartPlatform : public Component {
public:
    Ref<Transform> SpawnPoint;
    static void Fields(FieldList<StartPlatform>& f) {
        f.Add("SpawnPoint", &StartPlatform::SpawnPoint);
        f.Add("_landingArea", &StartPlatform::_landingArea);
    }

private:
    Ref<LandingArea> _landingArea;
};

class LandingPlace : public Component {
public:
    Event<LandingPlace, Lander*> Landed;
    Event<LandingPlace, Lander*> FlyUp;

    int Count() const { return static_cast<int>(_landers.size()); }
    const std::vector<Ref<Lander>>& Landers() const { return _landers; }
    // Resting here now (landed and not flown up since).
    bool IsLanded(const Lander* lander) const;

    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;
    void OnDestroy() override;

private:
    void LanderLandedHandler(const LandedArgs& args);
    void Drop(Lander* lander, bool alive);
    // A craft is inside from its first collider in to its last collider out.
    ColliderCounter<Lander> _colliders;
    std::vector<Ref<Lander>> _landers;
    std::vector<const Lander*> _landed;
};

class FinishPlatform : public Component {
public:
    Ref<tf::LandingPlace> LandingPlace;
    Event<FinishPlatform, Lander*> Landed;

    static void Fields(FieldList<FinishPlatform>& f) { f.Add("LandingPlace", &FinishPlatform::LandingPlace); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void LanderEnterHandler(Lander* lander) { Landed.Raise(lander); }
};

}  // namespace tf
