/*
 * Turns contacts, presence in an area and thruster blasts into calls of DamageCommands. Each
 * source first keeps a record of whom it is hurting, filled by enter or start calls and emptied by
 * exit, stop or death. Contacts hurt once when the record is made; areas and blasts hurt on every
 * fixed step while the record stands. A hit can kill at once and call back into these records, so
 * they are updated, or copied, before the damage is dealt.
 */
#include "game/damage/damagers.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/lander/lander_parameters.h"
#include "game/lander/lander_thruster.h"

namespace tf {

void CollisionDamager::Awake() {
    switch (DamageType) {
        // The two choices are independent: the first gives the amount, the second says whether
        // defence counts. Fixed damage differs from IgnoreDefence only in leaving out the impact
        // speed.
        case tf::DamageType::Default:
            _damageFuncStrategy = &CollisionDamager::VelocityDamageFunc;
            _damageStrategy = DamageCommands::DefaultDamage;
            break;
        case tf::DamageType::IgnoreDefence:
            _damageFuncStrategy = &CollisionDamager::VelocityDamageFunc;
            _damageStrategy = DamageCommands::IgnoreDefenceDamage;
            break;
        case tf::DamageType::Fixed:
            _damageFuncStrategy = &CollisionDamager::FixedDamageFunc;
            _damageStrategy = DamageCommands::IgnoreDefenceDamage;
            break;
    }
}

float CollisionDamager::VelocityDamageFunc(const Collision2D& collision) const {
    // With DamagePower 2, an impact at speed 6 deals 12.
    return glm::length(collision.relativeVelocity) * DamagePower;
}

float CollisionDamager::FixedDamageFunc(const Collision2D&) const { return DamagePower; }

void CollisionDamager::OnCollisionEnter2D(const Collision2D& collision) {
    Damageable* d = collision.gameObject ? collision.gameObject->GetComponent<Damageable>() : nullptr;
    if (!d) return;
    auto it = std::find_if(_damageables.begin(), _damageables.end(), [d](const auto& e) { return e.first == d; });
    if (it != _damageables.end()) {
        // Another collider of the same target joins the running episode: it is counted for the
        // exit, but deals nothing.
        ++it->second;
        return;
    }
    // Recorded before the damage is dealt: if the hit kills, OnDamageableDeath has to find this
    // entry to erase it.
    _damageables.emplace_back(d, 1);
    // The address alone is not enough, as a new object may reuse that of a destroyed one; the Ref
    // must also still be alive.
    const bool heard = std::any_of(_heard.begin(), _heard.end(),
                                   [d](const Ref<Damageable>& r) { return r.Raw() == d && r; });
    if (!heard) {
        // Dead entries are dropped only when a new one is added, which keeps the list from growing
        // with every destroyed target.
        std::erase_if(_heard, [](const Ref<Damageable>& r) { return !r; });
        _heard.emplace_back(d);
        d->Died.Add(this, &CollisionDamager::OnDamageableDeath);
    }
    _damageStrategy(d, (this->*_damageFuncStrategy)(collision));
}

void CollisionDamager::OnCollisionExit2D(const Collision2D& collision) {
    Damageable* d = collision.gameObject ? collision.gameObject->GetComponent<Damageable>() : nullptr;
    if (!d) return;
    auto it = std::find_if(_damageables.begin(), _damageables.end(), [d](const auto& e) { return e.first == d; });
    if (it == _damageables.end()) return;
    // The episode ends with the last touching collider, so a second collider bouncing does not hit twice.
    if (--it->second <= 0) _damageables.erase(it);
}

void CollisionDamager::OnDamageableDeath(Damageable* damageable) {
    // Death ends the episode without waiting for an exit, so a pooled target that returns is hit
    // afresh.
    std::erase_if(_damageables, [damageable](const auto& e) { return e.first == damageable; });
}

void CollisionDamager::OnDestroy() {
    for (const Ref<Damageable>& r : _heard)
        if (Damageable* d = r.Get()) d->Died.Remove(this, &CollisionDamager::OnDamageableDeath);
    _heard.clear();
}

void TriggerDamager::Awake() {
    _area = GetComponent<RigidbodyTriggerArea>();
    if (!_area) _area = gameObject()->AddComponent<RigidbodyTriggerArea>();
    _area->BodyEnter.Add(this, &TriggerDamager::BodyEnter);
    _area->BodyExit.Add(this, &TriggerDamager::BodyExit);
}

void TriggerDamager::OnEnable() {
    // Chosen before the bodies are taken in, and read again only on enabling: changing
    // IgnoreDefence on a running damager has no effect until then.
    _damageStrategy = IgnoreDefence ? DamageCommands::IgnoreDefenceDamage : DamageCommands::DefaultDamage;
    // Bodies that are inside already are hurt from now on, as if they had just come in: a
    // damager switched off and on again (a fire jet) still burns what stands in it.
    if (RigidbodyTriggerArea* area = _area.Get())
        for (Rigidbody2D* body : area->Bodies()) BodyEnter(body);
}

void TriggerDamager::OnDisable() { _rigidbodys.clear(); }

void TriggerDamager::OnDestroy() {
    if (RigidbodyTriggerArea* area = _area.Get()) {
        area->BodyEnter.Remove(this, &TriggerDamager::BodyEnter);
        area->BodyExit.Remove(this, &TriggerDamager::BodyExit);
    }
}

void TriggerDamager::BodyEnter(Rigidbody2D* body) {
    // The area's events stay subscribed while this component is disabled, so entries are refused
    // here; OnEnable collects those bodies later.
    if (!IsActiveAndEnabled() || !body) return;
    for (auto& t : _rigidbodys)
        if (t.body == body) return;
    if (Damageable* d = body->gameObject()->GetComponent<Damageable>()) _rigidbodys.push_back({body, d});
}

void TriggerDamager::BodyExit(Rigidbody2D* body) {
    std::erase_if(_rigidbodys, [body](const Tracked& t) { return t.body == body; });
}

void TriggerDamager::FixedUpdate() {
    // At 10 per second and a step of 0.02 s this is 0.2, and that per-step amount is what
    // DefaultDamage compares with defence.
    const float damage = DamagePerSecond * Time::FixedDeltaTime();
    // A hit may kill and so change the set; walk a copy.
    _targets.clear();
    for (auto& t : _rigidbodys) _targets.push_back(t.damageable);
    // An earlier hit in this loop may have destroyed a later target, hence the check of each Ref.
    for (auto& d : _targets)
        if (d) _damageStrategy(d.Get(), damage);
}

void DamageableReacting::StartReacting(LanderThruster* thruster) {
    // The factor starts at 0, so a thruster adds no damage until its first Reacting call. A
    // repeated start keeps the factor it has.
    _thrusters.emplace(thruster, 0.0f);
    if (_thrusters.size() == 1 && !Burning()) _damageRoutineLink = CoroutineManager::Start(DamageRoutine());
}

void DamageableReacting::Reacting(LanderThruster* thruster, Vec2, Vec2, float distance) {
    auto it = _thrusters.find(thruster);
    if (it == _thrusters.end()) return;
    const float length = thruster && thruster->ThrusterParameters ? thruster->ThrusterParameters->DustRaycastDistance() : 1;
    // At distance 3 with a ray length of 6 the factor is 0.5; without parameters the length counts
    // as 1.
    it->second = length > 0 ? distance / length : 0.0f;
}

void DamageableReacting::StopReacting(LanderThruster* thruster) {
    _thrusters.erase(thruster);
    if (_thrusters.empty()) {
        CoroutineManager::Stop(_damageRoutineLink);
        _damageRoutineLink.clear();
    }
}

void DamageableReacting::OnDisable() {
    CoroutineManager::Stop(_damageRoutineLink);
    _damageRoutineLink.clear();
}

float DamageableReacting::StepDamage(float dt) const {
    float sum = 0;
    // Factors add up: 0.5 and 0.25 with power 4 and a step of 0.02 s deal 0.06.
    for (auto& [t, factor] : _thrusters) sum += factor;
    return sum * DamageablePower * dt;
}

Routine DamageableReacting::DamageRoutine() {
    for (;;) {
        if (_damageable) DamageCommands::IgnoreDefenceDamage(_damageable.Get(), StepDamage(Time::FixedDeltaTime()));
        co_await NextFixedStep{};
    }
}

TF_REGISTER_COMPONENT(CollisionDamager);
TF_REGISTER_COMPONENT(TriggerDamager);
TF_REGISTER_COMPONENT(DamageableReacting);

}  // namespace tf
