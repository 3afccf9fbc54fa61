/*
 * Turns the craft's events into one-shot clips on the sound channel. While enabled it listens to
 * the lander's landing event and its hull's health changes, and collisions arrive through the
 * component callback. Impact speed picks one of three clips, and a flag carried between health
 * changes keeps the warning from repeating.
 */
#include "game/audio/lander_sounds.h"

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_types.h"
#include "game/audio/audio_manager.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"

namespace tf {

void LanderSounds::Fields(FieldList<LanderSounds>& f) {
    f.Add("Landing", &LanderSounds::Landing);
    f.Add("LightHit", &LanderSounds::LightHit);
    f.Add("Hit", &LanderSounds::Hit);
    f.Add("HeavyHit", &LanderSounds::HeavyHit);
    f.Add("Warning", &LanderSounds::Warning);
    f.Add("HitSpeed", &LanderSounds::HitSpeed);
    f.Add("MediumSpeed", &LanderSounds::MediumSpeed);
    f.Add("HeavySpeed", &LanderSounds::HeavySpeed);
    f.Add("WarningHealth", &LanderSounds::WarningHealth);
}

void LanderSounds::OnEnable() {
    _lander = gameObject()->GetComponent<Lander>();
    if (Lander* l = _lander.Get()) {
        l->LandedEvent.Add(this, &LanderSounds::OnLanded);
        if (LanderHealth* h = l->Health.Get()) h->HealthChanged.Add(this, &LanderSounds::OnHealthChanged);
    }
}

void LanderSounds::OnDisable() {
    if (Lander* l = _lander.Get()) {
        l->LandedEvent.Remove(this, &LanderSounds::OnLanded);
        if (LanderHealth* h = l->Health.Get()) h->HealthChanged.Remove(this, &LanderSounds::OnHealthChanged);
    }
}

const ClipPtr* LanderSounds::ClipForImpact(float speed) const {
    // Tested from the highest threshold down, so the first match is the heaviest. With the
    // defaults, 5 units/s fails 8 and passes 4, giving Hit, while 1 unit/s gives null.
    if (speed >= HeavySpeed) return &HeavyHit;
    if (speed >= MediumSpeed) return &Hit;
    if (speed >= HitSpeed) return &LightHit;
    return nullptr;
}

void LanderSounds::OnCollisionEnter2D(const Collision2D& collision) {
    // Two cases stay silent: a null pointer for a touch that is too light, and an empty clip for a
    // strength with no sound assigned.
    if (const ClipPtr* clip = ClipForImpact(glm::length(collision.relativeVelocity)); clip && *clip)
        AudioManager::PlaySound(*clip, 1.0f, false, SoundType::Sound);
}

void LanderSounds::OnLanded(const LandedArgs& args) {
    if (args.Landed && Landing) AudioManager::PlaySound(Landing, 1.0f, false, SoundType::Sound);
}

void LanderSounds::OnHealthChanged(Damageable* hull) {
    const float max = hull->MaxHealth();
    // The check on max guards the division, and a hull at 0 does not count as low.
    const bool low = max > 0 && hull->Health() > 0 && hull->Health() / max < WarningHealth;
    if (low && !_warned && Warning) AudioManager::PlaySound(Warning, 1.0f, false, SoundType::Sound);
    // With 0.3 of 100, falling from 35 to 25 warns, 20 stays silent, and rising to 40 arms the
    // warning again.
    _warned = low;
}

TF_REGISTER_COMPONENT(LanderSounds);

}  // namespace tf
