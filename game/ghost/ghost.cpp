/*
 * Records the craft's pose and flames once per physics step and plays a kept recording back as a
 * second craft. While recording, frames pile up from the first step that has a lander; the landing
 * event only marks the flight as finished, and the following late update builds the flight and
 * offers it to GhostStore. For playback, a flight loaded at start is advanced by a step counter in
 * the physics step and posed in the late update.
 */
#include "game/ghost/ghost.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "game/data/game_settings.h"
#include "game/lander/lander.h"
#include "game/level/level_manager.h"
#include "game/level/level_types.h"
#include "game/level/platforms.h"
#include "game/practice/practice_mode.h"

namespace tf {

namespace {
// Recorder and view both take the scene name from here, so a flight is looked up under the same
// name it was offered under.
std::string SceneOf(const Component& c) {
    const Scene* scene = c.gameObject()->scene();
    return scene ? scene->name() : std::string();
}
}  // namespace

GhostFrame GhostFrameOf(const Lander& lander) {
    const Transform* t = lander.transform();
    const Vec3 p = t->position();
    GhostFrame f{p.x, p.y, t->eulerAngles().z, 0};
    if (lander.EngineOn()) f.flames |= GhostEngine;
    if (lander.LeftThrusterOn()) f.flames |= GhostLeft;
    if (lander.RightThrusterOn()) f.flames |= GhostRight;
    return f;
}

// ---- recorder ----

void GhostRecorder::Fields(FieldList<GhostRecorder>& f) {
    f.Add("LevelData", &GhostRecorder::LevelData);
    f.Add("ReserveSeconds", &GhostRecorder::ReserveSeconds);
}

void GhostRecorder::Awake() {
    // The fallback step keeps the division below valid. With 300 seconds and a step of 0.02 the
    // reserve is 15001 frames; a longer flight still records, but the vector then has to grow.
    const float dt = Time::FixedDeltaTime() > 0 ? Time::FixedDeltaTime() : 0.02f;
    _frames.reserve(static_cast<size_t>(std::max(0.0f, ReserveSeconds) / dt) + 1);
}

void GhostRecorder::OnDestroy() {
    if (LevelData)
        if (FinishPlatform* pad = LevelData->FinishPlace()) pad->Landed.Remove(this, &GhostRecorder::OnLanded);
}

// Runs once, from the first physics step that finds a lander. Without a finish pad the frames are
// still recorded, but no landing arrives and nothing is offered.
void GhostRecorder::Watch() {
    _watching = true;
    _level = FindObjectOfType<LevelManager>();
    if (FinishPlatform* pad = LevelData ? LevelData->FinishPlace() : nullptr)
        pad->Landed.Add(this, &GhostRecorder::OnLanded);
}

void GhostRecorder::FixedUpdate() {
    if (_finished) return;
    Lander* lander = LevelData ? LevelData->GetLander() : nullptr;
    if (!lander) return;
    if (!_watching) {
        _lander = lander;
        Watch();
    }
    // Recording stays with the first lander seen; a later one adds no frames.
    if (lander != _lander.Get()) return;
    // A step in another state leaves no gap: the next recorded frame follows directly on the last
    // one.
    if (LevelManager* level = _level.Get(); level && level->State() != LevelState::Other) return;
    _frames.push_back(GhostFrameOf(*lander));
}

void GhostRecorder::OnLanded(Lander* lander) {
    if (_finished || !lander || lander != _lander.Get()) return;
    // Set before the level is looked up, so recording ends with the landing even when there is no
    // level manager to score the flight.
    _finished = true;
    LevelManager* level = _level.Get();
    if (!level) return;
    _stars = level->CalculateResult().Score();
    // A practice flight counts for nothing; the files wait for the end of the frame, out of the
    // physics step.
    _keepPending = !PracticeMode::Active();
}

void GhostRecorder::LateUpdate() {
    if (!_keepPending) return;
    _keepPending = false;
    Keep();
}

void GhostRecorder::Keep() {
    // The flight's time as the level measured it: its statistic stops with the landing.
    const LevelManager* level = _level.Get();
    _time = level && level->Statistic ? level->Statistic->Duration : 0;
    const std::string scene = SceneOf(*this);
    GhostStore::OfferBestTime(scene, _time);
    GhostFlight flight;
    flight.scene = scene;
    flight.stars = _stars;
    flight.time = _time;
    // Copied rather than moved, so Frames() still returns the flight after it is offered.
    flight.frames = _frames;
    GhostStore::Offer(flight);
}

// ---- view ----

void GhostView::Fields(FieldList<GhostView>& f) {
    f.Add("LevelData", &GhostView::LevelData);
    f.Add("BodyColor", &GhostView::BodyColor);
    f.Add("FlameColor", &GhostView::FlameColor);
    f.Add("SortingOrder", &GhostView::SortingOrder);
}

void GhostView::Start() {
    // A flight already given through Fly takes precedence over the kept one.
    if (Flying() || !GameSettings::Ghost()) return;
    if (std::optional<GhostFlight> kept = GhostStore::Load(SceneOf(*this))) Fly(std::move(*kept));
}

void GhostView::Fly(GhostFlight flight) {
    _flight = std::move(flight);
    _step = 0;
    _counting = false;
    if (!_craft) Build();
    if (Flying()) Show(_flight.frames.front());
}

void GhostView::Build() {
    GameObject* root = GameObject::Create("Ghost");
    _craft = root->transform();
    GameObject* body = GameObject::Create("Body", root->transform());
    auto* sprite = body->AddComponent<SpriteRenderer>();
    sprite->sprite = "render/shapes/lander/Hull.json";
    sprite->color = BodyColor;
    sprite->sortingOrder = SortingOrder;
    // Engine below, side thrusters at the feet, as on the craft; each flame a tapering stroke.
    struct Nozzle {
        Vec3 at;
        float length, width;
    };
    const Nozzle nozzles[3] = {{{0, -0.46f, 0}, 1.1f, 0.34f}, {{-0.62f, -0.2f, 0}, 0.7f, 0.2f}, {{0.62f, -0.2f, 0}, 0.7f, 0.2f}};
    // The order engine, left, right is shared with the bits in Show and the index in FlameShown;
    // change all three together.
    for (int i = 0; i < 3; ++i) {
        GameObject* flame = GameObject::Create(i == 0 ? "EngineFlame" : i == 1 ? "LeftFlame" : "RightFlame",
                                               root->transform());
        flame->transform()->SetLocalPosition(nozzles[i].at);
        auto* line = flame->AddComponent<LineRenderer>();
        line->positions = {Vec3(0, 0, 0), Vec3(0, -nozzles[i].length, 0)};
        line->startWidth = nozzles[i].width;
        line->endWidth = 0.02f;
        line->startColor = FlameColor;
        // The default flame colour (1.0, 0.66, 0.3, 0.6) ends as (1.0, 0.33, 0.09, 0), so the tip
        // reddens and fades out.
        line->endColor = Color(FlameColor.r, FlameColor.g * 0.5f, FlameColor.b * 0.3f, 0);
        line->sortingOrder = SortingOrder - 1;
        flame->SetActive(false);
        _flames[i] = flame;
    }
}

bool GhostView::FlameShown(GhostFlame flame) const {
    const int i = flame == GhostEngine ? 0 : flame == GhostLeft ? 1 : 2;
    return _flames[i] && _flames[i]->activeSelf();
}

void GhostView::Show(const GhostFrame& frame) {
    Transform* craft = _craft.Get();
    if (!craft) return;
    craft->SetPositionAndRotation(Vec3(frame.x, frame.y, 0), Transform::EulerToQuat(Vec3(0, 0, frame.angle)));
    const uint8_t bits[3] = {GhostEngine, GhostLeft, GhostRight};
    for (int i = 0; i < 3; ++i)
        if (GameObject* flame = _flames[i].Get()) flame->SetActive((frame.flames & bits[i]) != 0);
}

// The kept flight's step n is the craft n physics steps after the lander first took part in one:
// counted the same way as it was recorded, so the ghost runs step for step with the player.
void GhostView::FixedUpdate() {
    if (!Flying()) return;
    // Once a lander has been seen the count goes on, even if the lander later disappears.
    if (!_counting) _counting = LevelData && LevelData->GetLander();
    // The counter may run past the recording; ShownFrame clamps it, so with 100 frames step 250
    // still shows frame 99.
    if (_counting) ++_step;
}

void GhostView::LateUpdate() {
    if (!Flying()) return;
    Show(ShownFrame());
}

TF_REGISTER_COMPONENT(GhostRecorder);
TF_REGISTER_COMPONENT(GhostView);

}  // namespace tf
