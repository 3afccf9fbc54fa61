#pragma once
// The level controller: wires the level together, spawns the lander at the start platform, and
// waits for the lander to come to rest on the finish platform (won) or to die (lost); then rates,
// records, saves and shows the result or fail screen. Leaving the level reports the outcome.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/camera/tracking_camera.h"
#include "game/data/game_data.h"
#include "game/level/level_types.h"
#include "game/level/platforms.h"
#include "game/ui/layers_manager.h"

namespace tf {

class Damageable;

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

// What a run reports about the level it played (the --report file).
struct LevelRunReport {
    std::string outcome = "none";
    int stars = 0;
    float health = 0;
    float maxHealth = 0;
    float distance = 0;
    float duration = 0;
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

    static void Fields(FieldList<LevelManager>& f);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    LevelState State() const { return _state; }
    Lander* SpawnedLander() const { return _lander.Get(); }
    LevelResult CalculateResult() const;
    // What the last level played in this run came to.
    static const LevelRunReport& RunReport() { return _report; }
    static void ResetRunReport() { _report = {}; }

private:
    void Init();
    void Spawn();
    void OnLanded(Lander* lander);
    void OnDead(Damageable* damageable);
    void SaveStatistic(int deaths);
    void ShowOutcomeLayer(const char* layerClass);
    void UpdateReport();
    void SelectCatalogueEntry();
    bool CheckContent();
    Routine QuitWhenEndScreenIsUp();

    Ref<Lander> _lander;
    LevelState _state = LevelState::Other;
    bool _contentOk = true;
    // The flight's distance goes into the planet statistic once, however often it lands again.
    float _recordedDistance = 0;
    static inline LevelRunReport _report;
};

}  // namespace tf
