/*
 * Runs one flight from spawn to end screen, and measures the craft's path and time while it lasts.
 * Awake fills in missing references and publishes the start, finish and targets; Start then spawns
 * the lander and subscribes to its death and to landings. Those two events and the stranded check
 * in FixedUpdate each ask _outcome whether they decide the flight, and save progress and schedule
 * the end screen only if it agrees. LevelStatistic supplies the distance that is saved and the
 * duration that OnDestroy reports.
 */
#include "game/level/level_manager.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/analytics.h"
#include "game/data/player_data.h"
#include "game/lander/lander_controller.h"
#include "game/lander/lander_health.h"
#include "game/level/level_bounds.h"
#include "game/ui/ingame_menu_layer.h"
#include "game/ui/result_menu_layer.h"

namespace tf {

// ---- statistic ----

void LevelStatistic::Start(Transform* target) {
    Target = target;
    Distance = 0;
    Duration = 0;
    // Begins at the craft's own position, so the first physics step does not count the way from
    // the origin to the spawn point as flown.
    if (target) _lastPosition = Vec2(target->position());
    SetEnabled(true);
}

// Without a target there is nothing to measure, so the component stays off until Start(target)
// enables it. If that ran first, Target is set and measuring goes on.
void LevelStatistic::Start() {
    if (!Target) SetEnabled(false);
}

void LevelStatistic::Update() { Duration += Time::DeltaTime(); }

void LevelStatistic::FixedUpdate() {
    Transform* t = Target.Get();
    if (!t) return;
    const Vec2 p(t->position());
    // Sums the path step by step, not the straight line: 3 units out and 3 back make 6.
    Distance += glm::length(p - _lastPosition);
    _lastPosition = p;
}

// ---- controller ----

void LevelManager::Fields(FieldList<LevelManager>& f) {
    f.Add("StartPlace", &LevelManager::StartPlace);
    f.Add("FinishPlace", &LevelManager::FinishPlace);
    f.Add("TrackingCamera", &LevelManager::TrackingCamera);
    f.Add("LayerManager", &LevelManager::LayerManager);
    f.Add("GameSpace", &LevelManager::GameSpace);
    f.Add("GameData", &LevelManager::GameData);
    f.Add("LevelData", &LevelManager::LevelData);
    f.Add("Statistic", &LevelManager::Statistic);
    f.Add("Bounds", &LevelManager::Bounds);
    f.Add("FailScreenDelay", &LevelManager::FailScreenDelay);
    f.Add("ResultScreenDelay", &LevelManager::ResultScreenDelay);
    f.Add("StrandedDelay", &LevelManager::StrandedDelay);
}

namespace {
template <class T>
T* ComponentOnTagged(const char* tag) {
    GameObject* go = GameObject::FindWithTag(tag);
    return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace

void LevelManager::Awake() { Init(); }

void LevelManager::Init() {
    // The lookups only fill references that are still missing, so those the level's file sets are
    // kept.
    if (!StartPlace) StartPlace = ComponentOnTagged<StartPlatform>("Start");
    if (!FinishPlace) FinishPlace = ComponentOnTagged<FinishPlatform>("Finish");
    Targets.clear();
    for (LevelTarget* t : FindObjectsOfType<LevelTarget>()) Targets.emplace_back(t);
    if (!TrackingCamera) TrackingCamera = FindObjectOfType<tf::TrackingCamera>();
    if (!LayerManager) LayerManager = FindObjectOfType<LayersManager>();
    if (!GameSpace)
        if (GameObject* space = GameObject::Find("Space")) GameSpace = space->transform();
    if (!Statistic) Statistic = GetComponent<LevelStatistic>();
    if (!Bounds) Bounds = FindObjectOfType<LevelBounds>();
    if (LevelData) {
        LevelData->SetStartPlace(StartPlace);
        LevelData->SetFinishPlace(FinishPlace);
        LevelData->SetTargets(Targets);
    }
}

void LevelManager::Start() {
    // Set before spawning, so leaving the level is reported even if the template gives no lander.
    _started = true;
    Spawn();
}

// Relies on Init having resolved StartPlace, FinishPlace and Statistic, and on GameData being set.
void LevelManager::Spawn() {
    const Vec3 at = StartPlace->SpawnPoint ? StartPlace->SpawnPoint->position() : StartPlace->transform()->position();
    GameObject* go = Instantiate(GameData->LanderPrefab, at, Quat(1, 0, 0, 0), GameSpace.Get());
    Lander* lander = go ? go->GetComponent<Lander>() : nullptr;
    if (!lander) {
        Log::Error("The lander template did not give a lander");
        return;
    }
    _lander = lander;
    if (TrackingCamera) TrackingCamera->Target = lander->transform();
    if (LanderHealth* health = lander->Health.Get()) health->Died.Add(this, &LevelManager::OnDead);
    FinishPlace->Landed.Add(this, &LevelManager::OnLanded);
    if (LevelData) LevelData->SetLander(lander);
    Statistic->Start(lander->transform());
}

void LevelManager::FixedUpdate() {
    Lander* lander = _lander.Get();
    // A decided flight is left alone, so a craft resting on the pad after a landing is not judged
    // stranded.
    if (_outcome.State() != LevelState::Other || !lander) return;
    LanderHealth* health = lander->Health.Get();
    Rigidbody2D* body = lander->_rigidbody.Get();
    if (!body || !health || !health->IsAlive()) return;
    // Copied each step, so the level's own delay overrides the watch's default.
    _stranded.Delay = StrandedDelay;
    if (_stranded.Step(Time::FixedDeltaTime(), glm::length(body->velocity()), body->angularVelocity(),
                       body->rotation(), lander->EngineOn()))
        OnStranded();
}

// Targets whose object is gone are left out of the rating. A missing lander rates as 0 of 0
// health, which earns no health star.
LevelResult LevelManager::CalculateResult() const {
    std::vector<TargetTally> targets;
    for (const auto& ref : Targets)
        if (LevelTarget* t = ref.Get()) targets.push_back({t->TargetType, t->IsComplete()});
    Lander* lander = _lander.Get();
    LanderHealth* health = lander ? lander->Health.Get() : nullptr;
    return RateLanding(targets, health ? health->Health() : 0, health ? health->MaxHealth() : 0);
}

void LevelManager::OnLanded(Lander* lander) {
    if (Statistic) Statistic->Stop();
    // Land() refuses after a failure but accepts a repeated landing, so setting down again records
    // a fresh result.
    if (lander != _lander.Get() || !_outcome.Land()) return;
    if (auto* controller = lander->GetComponent<LanderController>()) controller->SetEnabled(false);
    const LevelResult result = CalculateResult();
    const PlanetData* planet = GameData->SelectedPlanetData();
    const tf::LevelData* level = GameData->SelectedLevelData();
    if (planet && level) PlayerData::AddLevelResult(planet->PlanetId, level->LevelId, result.Score());
    SaveStatistic(0);
    PlayerData::SaveAtEndOfFrame();
    GameData->SetResult(result);
    ShowOutcomeLayer<ResultMenuLayer>(ResultScreenDelay);
}

void LevelManager::OnDead(Damageable*) {
    // LevelBounds sets its flag before it kills the hull, so the flag already tells here whether
    // the craft was lost out of range or wrecked.
    if (_outcome.Crash(Bounds && Bounds->LostOutOfRange())) Fail();
}

// The craft is whole but cannot fly on: the flight is over all the same, and no crash is counted.
void LevelManager::OnStranded() {
    if (!_outcome.Strand()) return;
    if (Lander* lander = _lander.Get())
        if (auto* controller = lander->GetComponent<LanderController>()) controller->SetEnabled(false);
    Fail();
}

// The shared end of crashes and strandings. The caller must have decided _outcome first, since the
// crash count and the reason are both read from it.
void LevelManager::Fail() {
    if (Statistic) Statistic->Stop();
    SaveStatistic(_outcome.CrashesCounted());
    PlayerData::SaveAtEndOfFrame();
    if (FinishPlace) FinishPlace->Landed.Remove(this, &LevelManager::OnLanded);
    if (LayersManager* layers = LayerManager.Get())
        if (auto* fail = layers->GetLayer<FailMenuLayer>()) fail->SetReason(_outcome.FailReason());
    ShowOutcomeLayer<FailMenuLayer>(FailScreenDelay);
}

// Adds only what was flown since the last call: with 120 already recorded and Distance at 150, the
// planet gets 30. The mark then moves to 150, so a repeated call adds 0.
void LevelManager::SaveStatistic(int deaths) {
    const PlanetData* planet = GameData ? GameData->SelectedPlanetData() : nullptr;
    const float distance = Statistic ? Statistic->Distance - _recordedDistance : 0;
    if (Statistic) _recordedDistance = Statistic->Distance;
    if (planet) PlayerData::IncrementPlanetStatistic(planet->PlanetId, deaths, distance > 0 ? distance : 0);
    // Raised after the increment, so listeners that read the progress see the new totals.
    if (planet && LevelData) LevelData->StatisticChanged.Raise();
}

// The pause button goes at once; the end screen waits until the wreck and its explosion, or the
// touchdown, have been seen.
template <class Layer>
void LevelManager::ShowOutcomeLayer(float delay) {
    if (LayersManager* layers = LayerManager.Get()) layers->Hide<IngameMenuLayer>();
    StartRoutine(ShowOutcomeLayerAfter<Layer>(delay));
}

template <class Layer>
Routine LevelManager::ShowOutcomeLayerAfter(float delay) {
    if (delay > 0) co_await WaitSeconds{delay};
    // Looked up again after the wait, as the layers may have gone in the meantime.
    if (LayersManager* layers = LayerManager.Get()) layers->Show<Layer>();
}

void LevelManager::OnDestroy() {
    if (!_started) return;
    const Scene* scene = gameObject()->scene();
    const std::string name = scene ? scene->name() : "";
    const int index = scene ? scene->buildIndex() : -1;
    const float duration = Statistic ? Statistic->Duration : 0;
    switch (_outcome.State()) {
        case LevelState::Fail: Analytics::LevelFail(name, index, duration); break;
        // The score is the one OnLanded stored with SetResult, the only path that reaches Won.
        case LevelState::Won: Analytics::LevelComplete(name, index, duration, GameData->Result().Score()); break;
        case LevelState::Other: Analytics::LevelQuit(name, index); break;
    }
}

TF_REGISTER_COMPONENT(LevelStatistic);
TF_REGISTER_COMPONENT(LevelManager);

}  // namespace tf
