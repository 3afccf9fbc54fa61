/*
 * Shows the craft's speed, vertical speed, tilt and flight time, and colours the speeds by what a
 * touchdown at that moment would do to the hull. SceneTouchdownRule picks the scene's hardest
 * impact damager once, and each LateUpdate rates the present speed against it with the hull's
 * current health. ReadoutFormat makes the strings, and Show passes a string on to its text only
 * when it differs from the last one.
 */
#include "game/ui/flight_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/graphic.h"
#include "game/damage/damagers.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "game/level/level_types.h"
#include "game/practice/practice_mode.h"
#include "game/ui/localization_manager.h"

namespace tf {

float TouchdownRule::Hit(float speed) const {
    // The sign is dropped, so a falling speed given as a negative number hits as hard as a rising
    // one.
    return std::fabs(speed) * power;
}

TouchdownRating TouchdownRule::Rate(float speed) const {
    const float hit = Hit(speed);
    // DamageCommands: a default hit must beat the defence to count; the others always count.
    const bool counts = type == tf::DamageType::Default ? hit > defence : hit > 0;
    // Tested before health, so a hit that the defence absorbs is soft however little hull is left.
    // With power 5, defence 10 and health 40, speed 2 hits for exactly 10 and is soft, 3 hits for
    // 15 and is hard, and 8 hits for 40 and is a wreck.
    if (!counts) return TouchdownRating::Soft;
    return hit >= health ? TouchdownRating::Wreck : TouchdownRating::Hard;
}

TouchdownRule SceneTouchdownRule(const Damageable* hull) {
    TouchdownRule rule;
    for (CollisionDamager* d : FindObjectsOfType<CollisionDamager>()) {
        // Fixed hits do not depend on speed: no touchdown is softer than another on them.
        if (d->DamageType == tf::DamageType::Fixed || d->DamagePower <= rule.power) continue;
        // Power and type are taken together, as the type decides whether the defence applies. Of
        // equal powers the first found stays.
        rule.power = d->DamagePower;
        rule.type = d->DamageType;
    }
    // Without a hull, defence and health stay 0, and any hit that counts rates as a wreck.
    if (hull) {
        rule.defence = hull->Defence();
        rule.health = hull->Health();
    }
    return rule;
}

std::string ReadoutFormat::Speed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f m/s", static_cast<double>(std::fabs(v)));
    return buf;
}

std::string ReadoutFormat::VerticalSpeed(float v) {
    char buf[32];
    // Rounded first, so a craft hanging still reads 0.0 with no arrow.
    const double shown = std::round(static_cast<double>(v) * 10.0) / 10.0;
    // Chosen from the rounded value, to agree with the digits: -0.04 shows 0.0 without an arrow,
    // -0.06 shows a down arrow and 0.1. The arrow carries the sign, so the number is printed
    // without one.
    const char* arrow = shown > 0 ? "\u2191" : shown < 0 ? "\u2193" : "";
    std::snprintf(buf, sizeof buf, "%s%.1f", arrow, std::fabs(shown));
    return buf;
}

std::string ReadoutFormat::Tilt(float degrees) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d\u00b0", static_cast<int>(std::lround(std::fabs(degrees))));
    return buf;
}

std::string ReadoutFormat::Clock(float seconds) {
    const double s = std::max(0.0, static_cast<double>(seconds));
    // Rounded down to whole tenths before splitting, so the parts can't disagree: 59.99 seconds
    // read 0:59.9, never 0:60.0, and 75.38 read 1:15.3. Negative times show as 0:00.0.
    const int tenths = static_cast<int>(std::floor(s * 10.0));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return buf;
}

float TiltFromUpright(float rotationDegrees) {
    // Whole turns and the direction are dropped, then anything past half a turn is measured the
    // other way round: 350 gives 10, -190 gives 170 and 720 gives 0.
    float tilt = std::fmod(std::fabs(rotationDegrees), 360.0f);
    return tilt > 180.0f ? 360.0f - tilt : tilt;
}

void FlightReadout::Fields(FieldList<FlightReadout>& f) {
    f.Add("LevelData", &FlightReadout::LevelData);
    f.Add("SpeedValue", &FlightReadout::SpeedValue);
    f.Add("VerticalValue", &FlightReadout::VerticalValue);
    f.Add("TiltValue", &FlightReadout::TiltValue);
    f.Add("TimeValue", &FlightReadout::TimeValue);
    f.Add("PracticePlate", &FlightReadout::PracticePlate);
    f.Add("PracticeText", &FlightReadout::PracticeText);
    f.Add("SoftColor", &FlightReadout::SoftColor);
    f.Add("HardColor", &FlightReadout::HardColor);
    f.Add("WreckColor", &FlightReadout::WreckColor);
    f.Add("TiltLimit", &FlightReadout::TiltLimit);
}

void FlightReadout::Start() {
    _statistic = FindObjectOfType<LevelStatistic>();
    // Read once at the start; a later change of practice mode does not reach the plate or its
    // label.
    const bool practice = PracticeMode::Active();
    if (GameObject* plate = PracticePlate.Get()) plate->SetActive(practice);
    if (Text* text = PracticeText.Get()) {
        text->gameObject()->SetActive(practice);
        text->text = PracticeMode::Label();
    }
}

Color FlightReadout::RatingColor(TouchdownRating rating) const {
    switch (rating) {
        case TouchdownRating::Soft: return SoftColor;
        case TouchdownRating::Hard: return HardColor;
        case TouchdownRating::Wreck: return WreckColor;
    }
    // Reached only by a value outside the enum; it gives every path a return value.
    return SoftColor;
}

void FlightReadout::Show(Text* text, std::string& shown, const std::string& value, const Color& color) {
    if (!text) return;
    // Set before the comparison below, because the colour can change while the text does not, as
    // when the hull weakens at a steady speed.
    text->color = color;
    // The text is set out again only when what it says changes.
    if (value == shown) return;
    shown = value;
    text->text = value;
}

void FlightReadout::LateUpdate() {
    // Comes before the check for a body, so the clock keeps going when there is no craft.
    if (LevelStatistic* s = _statistic.Get()) Show(TimeValue.Get(), _time, ReadoutFormat::Clock(s->Duration), SoftColor);
    Lander* lander = LevelData ? LevelData->GetLander() : nullptr;
    Rigidbody2D* body = lander ? lander->_rigidbody.Get() : nullptr;
    if (!body) return;
    LanderHealth* hull = lander->Health.Get();
    // The search through the scene's damagers runs only once, when a craft first has a body.
    // Power, type and defence are kept from that moment.
    if (!_ruleFound) {
        _rule = SceneTouchdownRule(hull);
        _ruleFound = true;
    }
    // Health is the one part refreshed each frame: a touchdown that was merely hard can become a
    // wreck after damage.
    if (hull) _rule.health = hull->Health();
    const Vec2 v = body->velocity();
    const float speed = glm::length(v);
    _rating = _rule.Rate(speed);
    const Color speedColor = RatingColor(_rating);
    const float tilt = TiltFromUpright(body->rotation());
    Show(SpeedValue.Get(), _speed, ReadoutFormat::Speed(speed), speedColor);
    // Coloured by the full speed, not its vertical part, because the rating is for the whole
    // impact.
    Show(VerticalValue.Get(), _vertical, ReadoutFormat::VerticalSpeed(v.y), speedColor);
    // A tilt exactly at the limit still shows the soft colour.
    Show(TiltValue.Get(), _tilt, ReadoutFormat::Tilt(tilt), tilt > TiltLimit ? HardColor : SoftColor);
}

TF_REGISTER_COMPONENT(FlightReadout);

}  // namespace tf
