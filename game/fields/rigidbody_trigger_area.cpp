/*
 * Turns contacts of single colliders into one enter and one exit per rigid body, with the counting
 * held in _rigidbodys. Exits from an ended contact, from the FixedUpdate prune and from switching
 * off all pass through Left, which raises BodyExit.
 */
#include "game/fields/rigidbody_trigger_area.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace tf {

void RigidbodyTriggerArea::OnEnable() {
    // Bodies already inside when the area comes (back) on count as entering now; the engine
    // reports no new contact for them.
    EnterTouching(*gameObject(), [this](Collider2D& other) { OnTriggerEnter2D(other); });
}

void RigidbodyTriggerArea::OnDisable() {
    _rigidbodys.Clear([this](Rigidbody2D* body, bool alive) { Left(body, alive); });
}

void RigidbodyTriggerArea::OnTriggerEnter2D(Collider2D& other) {
    Rigidbody2D* body = other.attachedRigidbody();
    if (!body) return;
    // A craft with two colliders raises this once: its second Enter finds the body already
    // counted.
    if (_rigidbodys.Enter(other, body)) BodyEnter.Raise(body);
}

void RigidbodyTriggerArea::OnTriggerExit2D(Collider2D& other) {
    bool alive = false;
    if (Rigidbody2D* body = _rigidbodys.Exit(other, &alive)) Left(body, alive);
}

void RigidbodyTriggerArea::FixedUpdate() {
    _rigidbodys.Prune([this](Rigidbody2D* body, bool alive) { Left(body, alive); });
}

void RigidbodyTriggerArea::Left(Rigidbody2D* body, bool alive) {
    // Saved and put back because a BodyExit handler may cause another exit: the inner call sets
    // its own _leaving, and the outer call's remaining handlers must see theirs again.
    Rigidbody2D* outer = _leaving;
    _leaving = alive ? body : nullptr;
    BodyExit.Raise(body);
    _leaving = outer;
}

std::vector<Rigidbody2D*> RigidbodyTriggerArea::Bodies() const {
    std::vector<Rigidbody2D*> out;
    for (auto& u : _rigidbodys.Units())
        if (Rigidbody2D* b = u.ref.Get()) out.push_back(b);
    return out;
}

TF_REGISTER_COMPONENT(RigidbodyTriggerArea);

}  // namespace tf
