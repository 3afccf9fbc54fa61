/*
 * Grows ice on a craft's hull and takes it off again. CreateStatus casts rays at the hull, places
 * a pooled piece at each point found and hands the pieces to a FrozenStatus. On each step the
 * status adds _totalValue times the elapsed time to every piece's health, so a negative total
 * melts them. A piece that dies moves from _ice to _broken and returns to the pool on a later
 * step. The area feeds the total by adding its value on entry and removing it on exit.
 */
#include "game/status/frozen_status.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "game/damage/destruction.h"
#include "game/damage/ice.h"

namespace tf {

TF_REGISTER_ASSET(FrozenStatusData);
TF_REGISTER_COMPONENT(FrozenStatusArea);

namespace {

// Positive degrees turn counter-clockwise: (0, 1) turned by 90 becomes (-1, 0).
Vec2 Turn(Vec2 v, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// ---- FrozenStatusData ----

void FrozenStatusData::OnLoaded() {
    // Null entries go now, so CreateStatus can pick by random index without meeting one.
    std::erase(IcePrefabs, nullptr);
    if (IcePrefabs.empty())
        Log::Warning("FrozenStatusData " + name() + ": no IcePrefabs; its freezing grows no ice");
    if (!std::isfinite(Angle)) Angle = 0;
    if (!std::isfinite(Noise)) Noise = 0;
    if (!std::isfinite(DefaultValue)) DefaultValue = 0;
}

int FrozenStatusData::RaysCount() const {
    // The upper bound is exclusive: a range that holds no number gives its lower end.
    if (MaxIceCount <= MinIceCount) return std::max(0, MinIceCount);
    // With the default 3 and 6 this gives 3, 4 or 5; a negative draw counts as no rays.
    return std::max(0, Random::Range(MinIceCount, MaxIceCount));
}

// Gives at most one point per ray, and none for a ray that misses the body, so the result can be
// shorter than raysCount.
std::vector<Vec2> FrozenStatusData::GetSpawnPoints(Rigidbody2D* rigidbody, Vec2 center, Vec2 direction, float angle,
                                                   int raysCount, float noise) {
    std::vector<Vec2> points;
    // No rays, no sectors: nothing to divide the arc by.
    if (raysCount <= 0 || !rigidbody || !rigidbody->World()) return points;
    const float step = angle / static_cast<float>(raysCount);
    const int layer = rigidbody->gameObject()->layer();
    QueryFilter2D filter;
    // A layer outside 0 to 31 would make the shift undefined, so it gets an empty mask instead.
    filter.mask = LayerMask(layer >= 0 && layer < 32 ? 1u << layer : 0u);
    filter.hitTriggers = false;  // the craft's own sensors are no hull
    std::vector<RaycastHit2D> hits;
    // Starts in the middle of the outermost sector and steps across the arc. For 120 degrees and 4
    // rays the step is 30, so the rays stand at 45, 15, -15 and -45 degrees from the direction;
    // noise 0.3 then shifts each by up to 9.
    Vec2 ray = Turn(direction, angle / 2 - step / 2);
    for (int i = 0; i < raysCount; ++i, ray = Turn(ray, -step)) {
        const float jitter = noise != 0 ? Random::Range(-step * noise, step * noise) : 0.0f;
        const Vec2 dir = glm::normalize(Turn(ray, jitter));
        // Cast inwards from 5 units out, so the ray meets the outside of the hull on its way to
        // the centre.
        rigidbody->World()->RaycastAll(center + 5.0f * dir, -dir, 5.0f, hits, filter);
        for (const RaycastHit2D& h : hits)
            if (h.rigidbody == rigidbody) {
                points.push_back(h.point);
                break;
            }
    }
    return points;
}

// Fails only when there is no rigidbody. Without prefabs or hits it still creates a status with no
// pieces, which DecrementStrategy knows how to end.
bool FrozenStatusData::CreateStatus(GameObject* mainObject, std::unique_ptr<BaseStatus>& status) {
    Rigidbody2D* rb = mainObject ? mainObject->GetComponent<Rigidbody2D>() : nullptr;
    if (!rb) return false;
    const Vec2 center = rb->worldCenterOfMass();
    const Vec3 up3 = rb->transform()->up();
    // An up vector with no length in the plane cannot be normalized, so world up stands in.
    const Vec2 up = glm::length(Vec2(up3.x, up3.y)) > 0 ? glm::normalize(Vec2(up3.x, up3.y)) : Vec2(0, 1);
    std::vector<Ref<Ice>> pieces;
    if (!IcePrefabs.empty()) {
        for (Vec2 p : GetSpawnPoints(rb, center, up, Angle, RaysCount(), Noise)) {
            const Template* prefab = IcePrefabs[static_cast<size_t>(Random::Range(0, static_cast<int>(IcePrefabs.size())))];
            const Vec2 out = p - center;
            // The piece sits at the hit point with its up axis pointing away from the centre of
            // mass.
            GameObject* go = PrefabPoolManager::GetObject(prefab, mainObject->transform(), Vec3(p, 0),
                                                          UpRotation(Vec3(out, 0)));
            if (!go) continue;
            Ice* ice = go->GetComponent<Ice>();
            tf::Damageable* health = ice ? ice->Damageable() : nullptr;
            if (!health) {
                Log::Warning("FrozenStatusData " + name() + ": ice template " + prefab->path() +
                             " has no Ice with a Damageable; skipped");
                // The object has already been taken from the pool, so a rejected one must be
                // handed back here.
                PrefabPoolManager::RemoveObject(go);
                continue;
            }
            // Enabled first: an enabled damageable takes its start health, and the piece must
            // start from nothing whatever its template says.
            go->SetActive(true);
            health->SetHealth(0);
            ice->AttachTo(rb);
            pieces.emplace_back(ice);
        }
    }
    status = std::make_unique<FrozenStatus>(std::move(pieces), DefaultValue);
    return true;
}

// ---- FrozenStatus ----

FrozenStatus::FrozenStatus(std::vector<Ref<Ice>> ice, float defaultValue)
    : BaseStatus(defaultValue), _ice(std::move(ice)) {}

FrozenStatus::~FrozenStatus() = default;

void FrozenStatus::OnStart() {
    // Cleared first, so starting again does not leave a piece subscribed twice.
    _died.clear();
    for (auto& r : _ice)
        if (Ice* ice = r.Get(); ice && ice->Damageable())
            _died.push_back(ice->Damageable()->Died.Subscribe([this](tf::Damageable* d) { OnIceDied(d); }));
}

void FrozenStatus::OnStop() { _died.clear(); }

void FrozenStatus::OnDestroy() {
    // Subscriptions go first: a death heard during the clean-up would make OnIceDied erase from
    // _ice while the loop below walks it.
    _died.clear();
    ReturnBroken();
    for (auto& r : _ice)
        if (Ice* ice = r.Get()) {
            ice->Dettach();
            PrefabPoolManager::RemoveObject(ice);
        }
    _ice.clear();
}

float FrozenStatus::Strength() const {
    float s = 0;
    for (auto& r : _ice)
        if (const Ice* ice = r.Get()) s = std::max(s, ice->Power());
    return s;
}

bool FrozenStatus::AnyAboveZero() const {
    for (auto& r : _ice)
        if (const Ice* ice = r.Get(); ice && ice->Damageable() && ice->Damageable()->Health() > 0) return true;
    return false;
}

void FrozenStatus::ReturnBroken() {
    for (auto& r : _broken)
        if (Ice* ice = r.Get()) PrefabPoolManager::RemoveObject(ice);
    _broken.clear();
}

void FrozenStatus::Grow(float deltaTime) {
    // Comes before the early return, so dropped pieces are handed back even on a step that changes
    // no health.
    ReturnBroken();
    // A total of 4 over a 0.02 second step adds 0.08 health to each piece.
    const float amount = _totalValue * deltaTime;
    if (amount == 0 || !std::isfinite(amount)) return;
    // Goes by index because SetHealth can lead to OnIceDied, which erases from _ice and would
    // invalidate an iterator.
    for (size_t i = 0; i < _ice.size(); ++i)
        if (Ice* ice = _ice[i].Get(); ice && ice->Damageable())
            ice->Damageable()->SetHealth(ice->Damageable()->Health() + amount);
}

void FrozenStatus::IncrementStrategy(float deltaTime) { Grow(deltaTime); }

void FrozenStatus::DecrementStrategy(float deltaTime) {
    Grow(deltaTime);
    // Over once it wears off with nothing left above zero: pieces that never grew and a status
    // without pieces end too, instead of waiting for a death that cannot come.
    if (!IsOver && !AnyAboveZero()) Stop();
}

void FrozenStatus::OnIceDied(tf::Damageable* damageable) {
    // A piece at nothing has dropped off the hull: it is handed back on the next step. (A piece
    // already handed back may serve another status by now: its deaths are not this one's.)
    auto it = std::find_if(_ice.begin(), _ice.end(), [damageable](const Ref<Ice>& r) {
        return r && r->Damageable() == damageable;
    });
    if (it == _ice.end()) return;
    // Copied before the erase, which invalidates the iterator. The piece is kept until the next
    // step rather than removed in the middle of its own death event.
    _broken.push_back(*it);
    _ice.erase(it);
    // While the frost is still acting, losing the last piece does not end the status.
    if (StrategyType == StatusStrategy::Decrement && !AnyAboveZero() && !IsOver) Stop();
}

// ---- FrozenStatusArea ----

void FrozenStatusArea::Awake() {
    StatusArea::Awake();
    // NaN or infinity becomes 0 here and so also gets the warning below.
    if (!std::isfinite(ParameterValue)) ParameterValue = 0;
    if (ParameterValue == 0)
        Log::Warning("FrozenStatusArea " + name() + ": ParameterValue is 0; it freezes nothing");
}

// The value is filed under the area's own object, the same key OnBuffableExit uses to take it
// back.
void FrozenStatusArea::OnBuffableEnter(StatusManager*, BaseStatus* status) { status->AddValue(this->gameObject(), ParameterValue); }

void FrozenStatusArea::OnBuffableExit(StatusManager*, BaseStatus* status) { status->RemoveValue(this->gameObject()); }

}  // namespace tf
