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
Lander* LanderOf(Collider2D& collider) {
    auto* ref = collider.GetComponent<LanderReference>();
    return ref ? ref->Lander.Get() : nullptr;
}
}  // namespace

void LandingPlace::OnTriggerEnter2D(Collider2D& other) {
    Lander* lander = LanderOf(other);
    if (!lander) return;
    for (auto& l : _landers)
        if (l.Get() == lander) return;  // another collider of the same craft
    _landers.emplace_back(lander);
    lander->LandedEvent.Add(this, &LandingPlace::LanderLandedHandler);
}

void LandingPlace::OnTriggerExit2D(Collider2D& other) {
    Lander* lander = LanderOf(other);
    if (!lander) return;
    auto it = std::find_if(_landers.begin(), _landers.end(), [&](const Ref<Lander>& l) { return l.Get() == lander; });
    if (it == _landers.end()) return;
    _landers.erase(it);
    lander->LandedEvent.Remove(this, &LandingPlace::LanderLandedHandler);
}

void LandingPlace::OnDestroy() {
    for (auto& l : _landers)
        if (Lander* lander = l.Get()) lander->LandedEvent.Remove(this, &LandingPlace::LanderLandedHandler);
    _landers.clear();
}

void LandingPlace::LanderLandedHandler(const LandedArgs& args) {
    if (args.Landed) {
        Landed.Raise(args.lander);
    } else {
        FlyUp.Raise(args.lander);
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
