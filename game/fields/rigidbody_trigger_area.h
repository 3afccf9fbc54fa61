#pragma once
// The body-tracking trigger: each rigid body is reported once when its first collider comes in
// and once when its last collider has gone. A body destroyed or switched off inside leaves too,
// and switching the area off reports every body inside as leaving.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/physics/rigidbody2d.h"
#include "game/fields/collider_counter.h"

namespace tf {


class RigidbodyTriggerArea : public Component {
public:
    static void Fields(FieldList<RigidbodyTriggerArea>&) {}

    // The body on exit may be on its way out of the scene: use it as an identity only.
    Event<RigidbodyTriggerArea, Rigidbody2D*> BodyEnter;
    Event<RigidbodyTriggerArea, Rigidbody2D*> BodyExit;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    // The bodies inside now (alive ones).
    std::vector<Rigidbody2D*> Bodies() const;
    bool Contains(const Rigidbody2D* body) const { return _rigidbodys.Contains(body); }
    size_t Count() const { return _rigidbodys.Count(); }
    // While BodyExit is raised: the leaving body when it still lives, else null.
    Rigidbody2D* LeavingBody() const { return _leaving; }

private:
    void Left(Rigidbody2D* body, bool alive);

    ColliderCounter<Rigidbody2D> _rigidbodys;
    Rigidbody2D* _leaving = nullptr;
};

}  // namespace tf
