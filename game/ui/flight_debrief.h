#pragma once
// The star debrief: every hit the hull took during the flight (when, where, how hard), and on the
// result and fail screens which star was missed and why.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tf {

class Damageable;
class GameData;
class Lander;
class LevelPlayData;
class LevelStatistic;
class Text;
struct LevelResult;

struct HullHit {
    float time = 0;     // flight seconds, as the level timer counts them
    Vec2 position{0, 0};
    float strength = 0;  // hull points lost
};

// Listens to the running level's craft and keeps its hits.
class FlightDebrief : public Component {
public:
    LevelPlayData* LevelData = nullptr;

    static void Fields(FieldList<FlightDebrief>& f) { f.Add("LevelData", &FlightDebrief::LevelData); }

    void FixedUpdate() override;
    void OnDestroy() override;

    const std::vector<HullHit>& Hits() const { return _hits; }
    float HullLost() const;
    // Grows with every hit, so views can tell when to set their text again.
    size_t Version() const { return _hits.size(); }

private:
    void Watch(Lander* lander);
    void OnHealthChanged(Damageable* hull);

    Ref<Lander> _lander;
    Ref<Damageable> _hull;
    Ref<LevelStatistic> _statistic;
    float _health = 0;
    std::vector<HullHit> _hits;
};

// The debrief as the player reads it, in the interface language: the hits (the first ones, with
// how many more), then each missed star with its reason. `result` is null for a lost flight.
std::string DebriefText(const std::vector<HullHit>& hits, const LevelResult* result, size_t maxHits = 5);

// Shows the running flight's debrief on an end screen.
class DebriefView : public Component {
public:
    Ref<Text> Body;
    tf::GameData* GameData = nullptr;
    // A won flight shows its rating's missed stars; a lost one has none to show.
    bool Won = true;
    int MaxHits = 5;

    static void Fields(FieldList<DebriefView>& f);

    void OnEnable() override;
    void LateUpdate() override;
    void Refresh();

private:
    Ref<FlightDebrief> _debrief;
    size_t _shownVersion = static_cast<size_t>(-1);
};

}  // namespace tf
