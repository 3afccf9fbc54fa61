#include "game/autopilot/autopilot_service.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/autopilot/route_speed_limits.h"
#include "game/core/float_variable.h"
#include "game/data/game_settings.h"
#include "game/lander/inventory.h"
#include "game/lander/lander.h"
#include "game/lander/pickups.h"
#include "game/lander/speedometer.h"
#include "game/level/level_route.h"
#include "game/level/platforms.h"
#include "game/status/burning_area.h"

namespace tf {

namespace {

// The pad's top centre as the player sees it: the top of the highest solid collider of the
// finish platform (its own or a child's, the landing zone aside), else the bottom of its
// landing zone, else the platform's position.
std::optional<Vec2> PadTop() {
    FinishPlatform* finish = FindObjectOfType<FinishPlatform>();
    if (!finish) return std::nullopt;
    std::optional<Vec2> top;
    for (Collider2D* c : finish->gameObject()->GetComponentsInChildren<Collider2D>()) {
        if (c->isTrigger() || !c->IsActiveAndEnabled()) continue;
        const Bounds2D b = c->bounds();
        if (!top || b.max.y > top->y) top = Vec2(b.center().x, b.max.y);
    }
    if (top) return top;
    if (LandingPlace* zone = finish->LandingPlace.Get())
        if (Collider2D* c = zone->GetComponent<Collider2D>()) {
            const Bounds2D b = c->bounds();
            return Vec2(b.center().x, b.min.y);
        }
    const Vec3 p = finish->transform()->position();
    return Vec2(p.x, p.y);
}

// The route's stops by waypoint. A gate is asked through its reference every time, so a gate
// whose object is gone reads as shut (the craft waits, as a player at a vanished door would).
std::vector<WaypointWait> WaitsOf(const LevelRoute& route) {
    std::vector<WaypointWait> waits;
    for (size_t n = 0; n < route.Waits.size(); ++n) {
        const RouteWait& w = route.Waits[n];
        if (w.Waypoint < 0 || static_cast<size_t>(w.Waypoint) >= route.Waypoints.size()) {
            Log::Warning("LevelRoute " + route.name() + ": Waits[" + std::to_string(n) + "].Waypoint " +
                         std::to_string(w.Waypoint) + " is not one of its " + std::to_string(route.Waypoints.size()) +
                         " waypoints; skipped");
            continue;
        }
        if (waits.size() <= static_cast<size_t>(w.Waypoint)) waits.resize(static_cast<size_t>(w.Waypoint) + 1);
        WaypointWait& out = waits[static_cast<size_t>(w.Waypoint)];
        out.hold = std::max(out.hold, w.Hold);
        out.openFor = std::max(out.openFor, w.OpenFor);
        if (w.Gate.Named()) {
            std::function<float()> ask = [gate = w.Gate]() {
                const RouteGate* g = gate.Get();
                return g ? g->GateOpenFor() : 0.0f;
            };
            // Two gates at one waypoint: the way is open while both are.
            if (out.gate) ask = [a = std::move(out.gate), b = std::move(ask)]() { return std::min(a(), b()); };
            out.gate = std::move(ask);
        }
    }
    return waits;
}

// A craft that starts on a filling station in a level with fires to put out takes on a full tank
// of foam before it lifts off, as a player would; anywhere else it lifts off at once.
std::function<bool()> TakeOffReady(Transform* craft) {
    Lander* lander = craft->GetComponent<Lander>();
    FloatVariable* tank = lander && lander->Inventory ? lander->Inventory->Volume() : nullptr;
    if (!tank) return {};
    bool fire = false;
    for (BurningArea* area : FindObjectsOfType<BurningArea>()) fire |= !area->IsExtinguished();
    if (!fire) return {};
    const Vec3 p = craft->position();
    bool onStation = false;
    for (FillingStation* station : FindObjectsOfType<FillingStation>())
        if (LandingPlace* place = station->Place.Get())
            if (Collider2D* zone = place->GetComponent<Collider2D>()) onStation |= zone->OverlapPoint(Vec2(p.x, p.y));
    if (!onStation) return {};
    // The tank is a data asset: it outlives the scene and the flight.
    return [tank] { return tank->IsMax(); };
}

std::string SceneOf(const GameObject* go) { return go && go->scene() ? go->scene()->name() : std::string(); }

}  // namespace

bool AutopilotService::BeginFlight(Transform* craft) {
    _craft = craft;
    _speedometer = craft->GetComponent<Speedometer>();
    _status.active = true;
    _status.scene = SceneOf(craft->gameObject());
    LevelRoute* route = FindObjectOfType<LevelRoute>();
    if (!route || route->Waypoints.empty()) {
        _status.route = "missing";
        _status.phase = "none";
        _status.waypoint = _status.waypoints = 0;
        _flying = false;
        Log::Error("Autopilot: the level " + _status.scene + " has no route (a LevelRoute with waypoints); nothing to fly");
        // A headless run would only wait for its time limit: end it now.
        if (Application::IsHeadless()) Application::Quit();
        return false;
    }
    FlightPlan plan;
    plan.waypoints = route->Waypoints;
    plan.tolerance = route->Tolerance;
    plan.cruiseSpeed = route->CruiseSpeed;
    if (auto* limits = route->GetComponent<RouteSpeedLimits>()) plan.speedLimits = limits->SpeedLimits;
    plan.waits = WaitsOf(*route);
    plan.pad = PadTop();
    plan.takeOffReady = TakeOffReady(craft);
    const Vec3 p = craft->position();
    _pilot.Begin(std::move(plan), Vec2(p.x, p.y));
    _status.route = "ok";
    _status.waypoints = route->Waypoints.size();
    _flying = true;
    Log::Info("Autopilot: flying " + _status.scene + " along " + std::to_string(route->Waypoints.size()) + " waypoints");
    return true;
}

void AutopilotService::Release() { Input::State().SetScriptedHolds({}); }

void AutopilotService::EndFrame() {
    Transform* craft = _craft.Get();
    if (!craft) {
        _flying = false;
        GameObject* player = GameObject::FindWithTag("Player");
        if (!player || !player->GetComponent<Speedometer>()) {
            Release();
            return;
        }
        if (!BeginFlight(player->transform())) {
            Release();
            return;
        }
        craft = player->transform();
    }
    Speedometer* meter = _speedometer.Get();
    if (!_flying || !meter) {
        Release();
        return;
    }
    const float dt = Time::DeltaTime();
    if (dt <= 0) return;  // paused: keep what is held
    CraftView view;
    const Vec3 p = craft->position();
    const Vec3 up = craft->up();
    view.position = Vec2(p.x, p.y);
    view.velocity = meter->Velocity;
    view.angle = glm::degrees(std::atan2(-up.x, up.y));
    view.spin = meter->RotationSpeed;
    // What the gravity overlay shows a player: the pull on the craft right now, and the planet's
    // own pull against the one the pilot was tuned for.
    if (auto* body = craft->GetComponent<Rigidbody2D>())
        view.gravityScale = body->gravityScale() * (-Physics2D::gravity().y / _pilot.Tuning().gravity);
    const Thrust thrust = _pilot.Step(view, dt);
    Input::State().SetScriptedHolds(ButtonsFor(thrust, GameSettings::InverseControl()));
    _status.phase = PhaseName(_pilot.Phase());
    _status.waypoint = _pilot.Waypoint();
}

bool SetUpAutopilotForRun(const AppOptions& options, Runtime& rt, std::string*) {
    if (!options.autopilot || rt.GetService<AutopilotService>()) return true;
    AutopilotService::ResetStatus();
    rt.AddService(std::make_unique<AutopilotService>());
    return true;
}

}  // namespace tf
