#include "game/level/platforms.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/lander/lander_reference.h"

namespace tf {

void LandingArea::Fields(FieldList<LandingArea>& f) { f.Add("Effects", &LandingArea::Effects); }

void LandingArea::OnModuleEnter() {
    for (auto& e : Effects)
        if (BaseShowHide* s = e.Get()) s->Show();
}
void LandingArea::OnModuleExit() {
    for (auto& e : Effects)
        if (BaseShowHide* s = e.Get()) s->Hide();
}

namespace {
// The craft's hull colliders carry a reference to it; its root sensor sits on the craft itself.
Lander* LanderOf(Collider2D& collider) {
    if (auto* ref = collider.GetComponent<LanderReference>()) return ref->Lander.Get();
    return collider.GetComponent<Lander>();
}
}  // namespace

bool LandingPlace::IsLanded(const Lander* lander) const {
    return std::find(_landed.begin(), _landed.end(), lander) != _landed.end();
}

void LandingPlace::OnTriggerEnter2D(Collider2D& other) {
    Lander* lander = LanderOf(other);
    if (!lander || !_colliders.Enter(other, lander)) return;  // not a craft, or one already inside
    _landers.emplace_back(lander);
    lander->LandedEvent.Add(this, &LandingPlace::LanderLandedHandler);
}

void LandingPlace::OnTriggerExit2D(Collider2D& other) {
    bool alive = false;
    if (Lander* lander = _colliders.Exit(other, &alive)) Drop(lander, alive);
}

void LandingPlace::Drop(Lander* lander, bool alive) {
    std::erase_if(_landers, [&](const Ref<Lander>& l) { return !l || l.Get() == lander; });
    const bool wasLanded = IsLanded(lander);
    std::erase(_landed, lander);
    if (!alive) return;
    lander->LandedEvent.Remove(this, &LandingPlace::LanderLandedHandler);
    // The wake-up is reported a step late; a craft that woke and left in one step still flies up
    // here, so nothing keeps working for a craft that has gone.
    if (wasLanded) FlyUp.Raise(lander);
}

void LandingPlace::OnDestroy() {
    for (auto& l : _landers)
        if (Lander* lander = l.Get()) lander->LandedEvent.Remove(this, &LandingPlace::LanderLandedHandler);
    _landers.clear();
    _landed.clear();
    _colliders.Clear([](Lander*, bool) {});
}

void LandingPlace::LanderLandedHandler(const LandedArgs& args) {
    if (args.Landed) {
        if (!IsLanded(args.lander)) _landed.push_back(args.lander);
        Landed.Raise(args.lander);
    } else {
        const bool wasLanded = IsLanded(args.lander);
        std::erase(_landed, args.lander);
        if (wasLanded) FlyUp.Raise(args.lander);
    }
}

void FinishPlatform::OnEnable() {
    if (auto* place = LandingPlace.Get()) place->Landed.Add(this, &FinishPlatform::LanderEnterHandler);
}
void FinishPlatform::OnDisable() {
    if (auto* place = LandingPlace.Get()) place->Landed.Remove(this, &FinishPlatform::LanderEnterHandler);
}

TF_REGISTER_COMPONENT(LandingArea);
TF_REGISTER_COMPONENT(StartPlatform);
TF_REGISTER_COMPONENT(LandingPlace);
TF_REGISTER_COMPONENT(FinishPlatform);

}  // namespace tf
