/*
 * Keeps a pooled effect showing for as long as a unit modifier runs. Create picks the parent,
 * either the unit's CenterSlot or the tracked craft's effects canvas, and returns null when what
 * it needs is absent. OnStart then takes the object and shows it, OnExecute feeds the gravity
 * kinds with the body's gravity scale, and OnStop hides the object and gives it back. A start may
 * overtake a hide still running: _generation tells the two apart, and _alive guards the hide
 * callback against a modifier already destroyed.
 */
#include "game/fields/unit_effect_kinds.h"

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_shake.h"
#include "game/camera/tracking_camera.h"
#include "game/core/prefab_pool.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/visual/gravity_particles.h"
#include "game/fields/gravity_stones.h"

namespace tf {

namespace {

// The effects canvas when the camera follows this unit, else null: screen effects are the
// tracked craft's only.
Transform* TrackedCanvas(const UnitModifierContext& context) {
    CameraEffectManager* m = CameraEffectManager::Instance();
    if (!m || !m->CanvasEffects || !m->Tracker) return nullptr;
    const Transform* target = m->Tracker->Target.Get();
    // An empty target has to fail first: with MainTransform empty too, both sides would be null
    // and compare equal.
    if (!target || target != context.MainTransform.Get()) return nullptr;
    return m->CanvasEffects->transform();
}

void FillCanvas(GameObject* go) {
    if (RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr) {
        // Zero size delta and offsets lay the rect exactly on its anchors, so the prefab's anchors
        // decide how much of the canvas it covers.
        rt->SetSizeDelta({0, 0});
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
    }
}

}  // namespace

template <class TValue, class TEffect>
PooledEffectUnitModifier<TValue, TEffect>::~PooledEffectUnitModifier() {
    // A screen effect outlives the unit it was for: hand it back rather than leave it showing.
    if (TEffect* e = _effect.Get()) {
        // Uses the _showHide stored by OnStart because ShowHideOf is out of reach here: it is pure
        // virtual in this class, and the derived part that implements it is already destroyed.
        if (BaseShowHide* sh = _showHide.Get()) sh->SetHidden();
        PrefabPoolManager::RemoveObject(e->gameObject());
    }
}

template <class TValue, class TEffect>
void PooledEffectUnitModifier<TValue, TEffect>::OnStart(Callback callback) {
    // Makes a pending hide stale. A first start sets 1, the stop captures 2, a new start sets 3:
    // the hide's callback compares 2 with 3 and neither gives the object back nor calls the stop's
    // callback.
    ++_generation;
    if (!_effect) {
        Transform* parent = EffectParent();
        if (!parent || !_effectPrefab) {
            // The start still completes when no effect can be had, so whoever waits on the
            // callback goes on without one; _effect stays null and the next start tries again.
            callback();
            return;
        }
        GameObject* go = PrefabPoolManager::GetObject(_effectPrefab, parent, parent->position(), Quat(1, 0, 0, 0));
        if (!go) {
            callback();
            return;
        }
        go->transform()->SetLocalScale({1, 1, 1});
        go->SetActive(true);  // pools keep their idle objects switched off
        TEffect* effect = go->GetComponent<TEffect>();
        if (!effect) {
            Log::Warning("Unit effect " + go->name() + " lacks the component its modifier needs; returned");
            PrefabPoolManager::RemoveObject(go);
            callback();
            return;
        }
        _effect = effect;
        _showHide = ShowHideOf(*effect);
        // Runs for a newly taken object only; one shown again while it was hiding keeps its
        // layout.
        LayOut(*effect);
    }
    BaseShowHide* sh = ShowHideOf(*_effect);
    if (!sh) {
        callback();
        return;
    }
    if (CompletesAtOnce()) {
        // The gravity kinds report the start done without waiting for the show to finish; the
        // others hand their callback to the show.
        sh->ShowAlter();
        callback();
    } else {
        sh->ShowAlter(std::move(callback));
    }
}

template <class TValue, class TEffect>
void PooledEffectUnitModifier<TValue, TEffect>::OnStop(Callback callback) {
    const unsigned generation = ++_generation;
    TEffect* effect = _effect.Get();
    BaseShowHide* sh = effect ? ShowHideOf(*effect) : nullptr;
    if (!sh) {
        // Nothing to hide, either because no effect was taken or it is gone, or because it has no
        // show/hide: the stop finishes within this call.
        GiveBack();
        callback();
        return;
    }
    // Expires together with the modifier. It is tested before _generation, since that is read
    // through this, which may be gone by the time the hide ends.
    std::weak_ptr<bool> alive = _alive;
    sh->HideAlter([this, alive, generation, callback = std::move(callback)] {
        // A start that came while hiding owns the effect now.
        if (alive.expired() || generation != _generation) return;
        GiveBack();
        callback();
    });
}

template <class TValue, class TEffect>
void PooledEffectUnitModifier<TValue, TEffect>::GiveBack() {
    if (TEffect* e = _effect.Get()) PrefabPoolManager::RemoveObject(e->gameObject());
    _effect = nullptr;
    _showHide = nullptr;
}

// The template's members are defined in this .cpp, so other sources can link only against the
// pairs instantiated here; a new effect kind needs its own line.
template class PooledEffectUnitModifier<AttachedEffectUnitModifierValue, BaseShowHide>;
template class PooledEffectUnitModifier<UIEffectUnitModifierValue, BaseShowHide>;
template class PooledEffectUnitModifier<GravityScaleEffectUnitModifierValue, GravityUnitEffect>;
template class PooledEffectUnitModifier<GravityScaleUIEffectUnitModifierValue, GravityUIEffect>;

std::unique_ptr<AttachedEffectUnitModifier> AttachedEffectUnitModifier::Create(const UnitModifierContext& context,
                                                                               const Template* prefab) {
    if (!context.CenterSlot) return nullptr;
    auto m = std::make_unique<AttachedEffectUnitModifier>();
    m->_root = context.CenterSlot;
    m->_effectPrefab = prefab;
    return m;
}

std::unique_ptr<UIEffectUnitModifier> UIEffectUnitModifier::Create(const UnitModifierContext& context,
                                                                   const Template* prefab) {
    // The camera's target is tested only now, at creation; the canvas found is then kept as the
    // effect's parent.
    Transform* canvas = TrackedCanvas(context);
    if (!canvas) return nullptr;
    auto m = std::make_unique<UIEffectUnitModifier>();
    m->_canvasTransform = canvas;
    m->_effectPrefab = prefab;
    return m;
}

void UIEffectUnitModifier::LayOut(BaseShowHide& e) { FillCanvas(e.gameObject()); }

std::unique_ptr<GravityScaleEffectUnitModifier> GravityScaleEffectUnitModifier::Create(
    const UnitModifierContext& context, const Template* prefab) {
    if (!context.CenterSlot || !context.MainRigidbody) return nullptr;
    auto m = std::make_unique<GravityScaleEffectUnitModifier>();
    m->_root = context.CenterSlot;
    m->_rigidbody = context.MainRigidbody;
    m->_effectPrefab = prefab;
    return m;
}

BaseShowHide* GravityScaleEffectUnitModifier::ShowHideOf(GravityUnitEffect& e) const { return e.ShowHide.Get(); }

void GravityScaleEffectUnitModifier::OnExecute() {
    GravityUnitEffect* e = _effect.Get();
    Rigidbody2D* rb = _rigidbody.Get();
    // The scale is read anew on each execution, so the strength follows changes during the
    // influence; once the effect is given back or the body is gone, nothing is set.
    if (e && rb)
        if (ParticleSystemGravityEffectController* c = e->Controller.Get()) c->SetPower(rb->gravityScale());
}

std::unique_ptr<GravityScaleUIEffectUnitModifier> GravityScaleUIEffectUnitModifier::Create(
    const UnitModifierContext& context, const Template* prefab) {
    Transform* canvas = TrackedCanvas(context);
    // Both are required: the canvas holds the effect, and the body supplies the gravity scale that
    // OnExecute passes on as power.
    if (!canvas || !context.MainRigidbody) return nullptr;
    auto m = std::make_unique<GravityScaleUIEffectUnitModifier>();
    m->_canvasTransform = canvas;
    m->_rigidbody = context.MainRigidbody;
    m->_effectPrefab = prefab;
    return m;
}

void GravityScaleUIEffectUnitModifier::LayOut(GravityUIEffect& e) { FillCanvas(e.gameObject()); }

BaseShowHide* GravityScaleUIEffectUnitModifier::ShowHideOf(GravityUIEffect& e) const { return e.ShowHide.Get(); }

void GravityScaleUIEffectUnitModifier::OnExecute() {
    GravityUIEffect* e = _effect.Get();
    Rigidbody2D* rb = _rigidbody.Get();
    if (e && rb)
        if (GravityUIEffectController* c = e->Controller.Get()) c->SetPower(rb->gravityScale());
}

TF_REGISTER_ASSET(AttachedEffectUnitModifierType);
TF_REGISTER_ASSET(UIEffectUnitModifierType);
TF_REGISTER_ASSET(GravityScaleEffectUnitModifierType);
TF_REGISTER_ASSET(GravityScaleUIEffectUnitModifierType);
TF_REGISTER_COMPONENT(AttachedEffectUnitModifierSource);
TF_REGISTER_COMPONENT(UIEffectUnitModifierSource);
TF_REGISTER_COMPONENT(GravityScaleEffectUnitModifierSource);
TF_REGISTER_COMPONENT(GravityScaleUIEffectUnitModifierSource);

}  // namespace tf
