#pragma once
// Anything with health. Damage never reaches health directly: it goes through DamageCommands,
// which decide how defence counts; what a write does (clamping, events) is the damageable's own
// business.
#include <cstdint>
#include <limits>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace tf {

enum class DamageType : int32_t { Default = 0, IgnoreDefence = 1, Fixed = 2 };
TF_ENUM_NAMES(DamageType, {"Default", DamageType::Default}, {"IgnoreDefence", DamageType::IgnoreDefence},
              {"Fixed", DamageType::Fixed})

class Damageable : public Component {
public:
    virtual float Health() const = 0;
    virtual void SetHealth(float value) = 0;
    virtual float MaxHealth() const = 0;
    virtual void SetMaxHealth(float value) = 0;
    // A threshold: a default hit must beat it to count at all.
    virtual float Defence() const = 0;
    virtual void SetDefence(float value) = 0;
    virtual void Kill() = 0;
    // Both carry the damageable itself; each kind raises them through the two below.
    Event<Damageable, Damageable*> HealthChanged;
    Event<Damageable, Damageable*> Died;

    bool IsAlive() const { return Health() > 0; }

protected:
    void RaiseHealthChanged() { HealthChanged.Raise(this); }
    void RaiseDied() { Died.Raise(this); }
};

// Health settings a damageable receives when it is enabled; shared by every object naming it.
class ObjectHealthData : public DataAsset {
public:
    float MaxHealth = 1;
    float StartHealth = 1;
    float Defence = 0;

    static void Fields(FieldList<ObjectHealthData>& f) {
        f.Add("MaxHealth", &ObjectHealthData::MaxHealth);
        f.Add("StartHealth", &ObjectHealthData::StartHealth);
        f.Add("Defence", &ObjectHealthData::Defence);
    }
};

class DamageCommands {
public:
    // The full amount, but only when it is strictly above the target's defence.
    static void DefaultDamage(Damageable* damageable, float damage);
    static void IgnoreDefenceDamage(Damageable* damageable, float damage);
    static void FixedDamage(Damageable* damageable, float damage);
};

using DamageStrategy = void (*)(Damageable*, float);

class ObjectDamageable : public Damageable {
public:
    static void Fields(FieldList<ObjectDamageable>& f) { f.Add("_healthData", &ObjectDamageable::_healthData); }

    void OnEnable() override;

    float Health() const override { return _health; }
    void SetHealth(float value) override;
    float MaxHealth() const override { return _maxHealth; }
    void SetMaxHealth(float value) override { _maxHealth = value; }
    float Defence() const override { return _defence; }
    void SetDefence(float value) override { _defence = value; }
    void Kill() override;

    ObjectHealthData* _healthData = nullptr;

private:
    float _health = 0;
    float _maxHealth = 0;
    float _defence = 0;
};

// Dies of the first hit that gets through.
class OneHitDamageable : public Damageable {
public:
    void OnEnable() override;

    float Health() const override { return _health; }
    void SetHealth(float) override { Kill(); }
    float MaxHealth() const override { return _maxHealth; }
    void SetMaxHealth(float value) override { _maxHealth = value; }
    float Defence() const override { return _defence; }
    void SetDefence(float value) override { _defence = value; }
    void Kill() override;

private:
    bool _isAlive = true;
    float _health = 0;
    float _maxHealth = 0;
    float _defence = 0;
};

// No damage gets through; only Kill() ends it, once in its lifetime.
class ImmortalDamageable : public Damageable {
public:
    float Health() const override { return std::numeric_limits<float>::infinity(); }
    void SetHealth(float) override {}
    float MaxHealth() const override { return std::numeric_limits<float>::infinity(); }
    void SetMaxHealth(float) override {}
    float Defence() const override { return std::numeric_limits<float>::infinity(); }
    void SetDefence(float) override {}
    void Kill() override;

private:
    bool _isAlive = true;
};

}  // namespace tf
