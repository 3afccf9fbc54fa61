#pragma once
// The level controller: wires the level together, spawns the lander at the start platform, and
// waits for the lander to come to rest on the finish platform (won), to die (lost, also when it
// strays out of the level's bounds) or to lie stranded where it cannot fly on; then records,
// saves and shows the result or fail screen, once the player has seen how it ended. Leaving the
// level reports the outcome. How a flight ends and how it is rated are the rules of
// game/level/level_rules.h; this class feeds them from the scene and acts on their answers. What a
// run does around a level (refusing a broken one, its report, ending a headless run) is the run's
// own: game/app/run_hooks.h.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/camera/tracking_camera.h"
#include "game/data/game_data.h"
#include "game/level/level_rules.h"
#include "game/level/level_types.h"
#include "game/level/platforms.h"
#include "game/ui/layers_manager.h"

namespace tf {

class Damageable;
class LevelBounds;

// Flight distance and time of the level's lander.
class LevelStatistic : public Component {
public:
    Ref<Transform> Target;
    float Distance = 0;
    float Duration = 0;

    void Start(Transform* target);
    void Stop() { SetEnabled(false); }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Vec2 _lastPosition{0, 0};
};

class LevelManager : public Component {
public:
    Ref<StartPlatform> StartPlace;
    Ref<FinishPlatform> FinishPlace;
    std::vector<Ref<LevelTarget>> Targets;
    Ref<tf::TrackingCamera> TrackingCamera;
    Ref<LayersManager> LayerManager;
    Ref<Transform> GameSpace;
    tf::GameData* GameData = nullptr;
    LevelPlayData* LevelData = nullptr;
    Ref<LevelStatistic> Statistic;
    Ref<LevelBounds> Bounds;
    // How long the end of a flight is seen before its screen covers it.
    float FailScreenDelay = 1.2f;
    float ResultScreenDelay = 1.0f;
    float StrandedDelay = 3.0f;

    static void Fields(FieldList<LevelManager>& f);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    LevelState State() const { return _outcome.State(); }
    // Why the flight failed: "hull", "range" or "stranded"; empty while it has not.
    const std::string& FailReason() const { return _outcome.FailReason(); }
    Lander* SpawnedLander() const { return _lander.Get(); }
    LevelResult CalculateResult() const;

private:
    void Init();
    void Spawn();
    void OnLanded(Lander* lander);
    void OnDead(Damageable* damageable);
    void OnStranded();
    void Fail();
    void SaveStatistic(int deaths);
    template <class Layer>
    void ShowOutcomeLayer(float delay);
    template <class Layer>
    Routine ShowOutcomeLayerAfter(float delay);

    Ref<Lander> _lander;
    FlightOutcome _outcome;
    // A level refused before its first frame was never played: its leaving is not reported.
    bool _started = false;
    StrandedWatch _stranded;
    // The flight's distance goes into the planet statistic once, however often it lands again.
    float _recordedDistance = 0;
};

}  // namespace tf
