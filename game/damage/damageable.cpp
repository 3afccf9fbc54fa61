/*
 * Applies damage to health and announces the outcome. A command weighs the amount against defence
 * where that counts, then writes through SetHealth, and the target decides whether to clamp, die
 * or ignore it. HealthChanged is raised before Died.
 */
#include "game/damage/damageable.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace tf {

void DamageCommands::DefaultDamage(Damageable* damageable, float damage) {
    if (!damageable) return;
    // Defence is not subtracted: against defence 5, a hit of 5 does nothing and a hit of 6 takes
    // 6.
    if (damage > damageable->Defence()) damageable->SetHealth(damageable->Health() - damage);
}

void DamageCommands::IgnoreDefenceDamage(Damageable* damageable, float damage) {
    if (!damageable) return;
    damageable->SetHealth(damageable->Health() - damage);
}

void DamageCommands::FixedDamage(Damageable* damageable, float damage) { IgnoreDefenceDamage(damageable, damage); }

void ObjectDamageable::OnEnable() {
    if (!_healthData) return;
    _health = _healthData->StartHealth;
    _maxHealth = _healthData->MaxHealth;
    _defence = _healthData->Defence;
}

void ObjectDamageable::SetHealth(float value) {
    const float old = _health;
    // The asset's bound, not _maxHealth: the data decides how far an object can be healed.
    const float upper = _healthData ? _healthData->MaxHealth : _maxHealth;
    // std::clamp needs a low bound no higher than the high one, so a negative maximum counts as 0.
    _health = std::clamp(value, 0.0f, std::max(0.0f, upper));
    if (_health != old) RaiseHealthChanged();
    // Testing the old value keeps further hits on a dead object from raising Died again.
    if (old > 0 && _health == 0) RaiseDied();
}

void ObjectDamageable::Kill() {
    _health = 0;
    RaiseHealthChanged();
    RaiseDied();
}

void OneHitDamageable::OnEnable() {
    _isAlive = true;
    _health = 0;
    _maxHealth = 0;
    _defence = 0;
}

void OneHitDamageable::Kill() {
    if (!_isAlive) return;
    _isAlive = false;
    RaiseHealthChanged();
    RaiseDied();
}

void ImmortalDamageable::Kill() {
    if (!_isAlive) return;
    _isAlive = false;
    RaiseHealthChanged();
    RaiseDied();
}

TF_REGISTER_ASSET(ObjectHealthData);
TF_REGISTER_COMPONENT(ObjectDamageable);
TF_REGISTER_COMPONENT(OneHitDamageable);
TF_REGISTER_COMPONENT(ImmortalDamageable);

}  // namespace tf
