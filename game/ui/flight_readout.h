#pragma once
// The pilot's readout by the hull bar: speed, vertical speed and tilt, coloured by what a
// touchdown now would cost, and the level timer. In practice it also says so, with the rate.
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/render_types.h"
#include "game/damage/damageable.h"

namespace tf {

class Text;
class Image;
class GameObject;
class RectTransform;
class LevelPlayData;
class LevelStatistic;

// What touching rock at a speed would do to the hull, by the rule of the rock's collision damager:
// speed × power is the hit, and a default hit counts only when it is above the hull's defence.
enum class TouchdownRating { Soft, Hard, Wreck };

struct TouchdownRule {
    float power = 0;    // the rock's DamagePower
    tf::DamageType type = tf::DamageType::Default;
    float defence = 0;  // the hull's
    float health = 0;   // the hull's now

    float Hit(float speed) const;
    TouchdownRating Rate(float speed) const;
};

// The strongest rock of the running scene (its collision damagers that hurt by impact speed);
// power 0 when there is none.
TouchdownRule SceneTouchdownRule(const Damageable* hull);

// Text for the readout's values; the same strings the player reads.
struct ReadoutFormat {
    static std::string Speed(float metresPerSecond);
    // Up arrow climbing, down arrow sinking.
    static std::string VerticalSpeed(float metresPerSecond);
    static std::string Tilt(float degreesFromUpright);
    // m:ss.s
    static std::string Clock(float seconds);
};

// Degrees from upright, 0..180, for any body rotation.
float TiltFromUpright(float rotationDegrees);

class FlightReadout : public Component {
public:
    LevelPlayData* LevelData = nullptr;
    Ref<Text> SpeedValue, VerticalValue, TiltValue, TimeValue;
    // Shown only in practice: its plate and the text naming the rate.
    Ref<GameObject> PracticePlate;
    Ref<Text> PracticeText;
    Color SoftColor{0.30f, 0.92f, 0.45f, 1};
    Color HardColor{1.0f, 0.72f, 0.18f, 1};
    Color WreckColor{1.0f, 0.25f, 0.22f, 1};
    // A craft resting tilted further than this is stranded, not landed.
    float TiltLimit = 60;

    static void Fields(FieldList<FlightReadout>& f);

    void Start() override;
    void LateUpdate() override;

    TouchdownRating SpeedRating() const { return _rating; }
    Color RatingColor(TouchdownRating rating) const;

private:
    void Show(Text* text, std::string& shown, const std::string& value, const Color& color);

    Ref<LevelStatistic> _statistic;
    bool _ruleFound = false;
    TouchdownRule _rule;
    TouchdownRating _rating = TouchdownRating::Soft;
    std::string _speed, _vertical, _tilt, _time;
};

}  // namespace tf
