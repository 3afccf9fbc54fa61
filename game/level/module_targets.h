#pragma once
// Level targets completed by the craft's modules: checkpoints, where the antenna must stay up for
// a moment, and research sites, where a scan fills while the scanner is out. Each zone switches
// itself off once its target is complete, so it completes it once.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/components.h"
#include "engine/ui/rect_transform.h"
#include "game/core/coroutine_manager.h"
#include "game/core/float_variable.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/visual/glow_effects.h"
#include "game/fields/base_area.h"
#include "game/lander/lander_modules.h"
#include "game/lander/pickups.h"
#include "game/level/level_types.h"

namespace tf {

class BaseShowHide;
class BaseShow;
class MinMaxProgress;

// A gauge drawn in the level: a bar that grows from its left end, coloured by the caller.
class WorldGauge : public Component {
public:
    Ref<Transform> Bar;
    Ref<SpriteRenderer> BarRenderer;
    float Width = 1;  // the full bar, in the gauge's local units

    static void Fields(FieldList<WorldGauge>& f) {
        f.Add("Bar", &WorldGauge::Bar);
        f.Add("BarRenderer", &WorldGauge::BarRenderer);
        f.Add("Width", &WorldGauge::Width);
    }

    // v in 0…1 (clamped; NaN reads as 0).
    void SetFill(float v);
    void SetColor(const Color& c);
    float Fill() const { return _fill; }

private:
    float _fill = 0;
};

// Shows an observable value (the craft's tank at a filling station) on a level gauge.
class TankGauge : public Component {
public:
    FloatVariable* Tank = nullptr;
    Ref<WorldGauge> Gauge;
    Gradient Color;

    static void Fields(FieldList<TankGauge>& f) {
        f.Add("Tank", &TankGauge::Tank);
        f.Add("Gauge", &TankGauge::Gauge);
        f.Add("Color", &TankGauge::Color);
    }
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(float);
};

class Checkpoint : public LevelTarget {
public:
    Ref<BaseShowHide> Light;
    Ref<BaseShow> CompleteEffect;
    bool IsActivated = false;

    static void Fields(FieldList<Checkpoint>& f) {
        f.Inherit<LevelTarget>();
        f.Add("Light", &Checkpoint::Light);
        f.Add("CompleteEffect", &Checkpoint::CompleteEffect);
        f.Add("IsActivated", &Checkpoint::IsActivated);
    }

    void Start() override;
    void Activate();
    void Deactivated();

private:
    CoroutineLink _alphaRoutineLink;  // kept for the designers' look; nothing runs on it
};

class CheckpointArea : public BaseArea<CheckpointModuleController> {
public:
    Ref<tf::Checkpoint> Checkpoint;
    Ref<BaseShowHide> ActivationEffect;
    float ActivationDuration = 1;

    static void Fields(FieldList<CheckpointArea>& f) {
        f.Add("Checkpoint", &CheckpointArea::Checkpoint);
        f.Add("ActivationEffect", &CheckpointArea::ActivationEffect);
        f.Add("ActivationDuration", &CheckpointArea::ActivationDuration);
    }

    bool Counting() const { return CoroutineManager::Has(_activationRoutine); }
    void OnDisable() override;

protected:
    void OnModuleActivated() override;
    void OnModuleExit() override;

private:
    void Activated();
    CoroutineLink _activationRoutine;
};

class ReseachArea : public LevelTarget {
public:
    bool IsActivated = false;

    static void Fields(FieldList<ReseachArea>& f) {
        f.Inherit<LevelTarget>();
        f.Add("IsActivated", &ReseachArea::IsActivated);
    }

    // A site a designer marks as researched counts as complete from the start.
    void Start() override { SetIsComplete(IsActivated); }
    void Activate();
    void Deactivated();
};

class ExploreArea : public BaseArea<ExploreModuleController> {
public:
    Ref<ReseachArea> Research;
    Ref<WorldGauge> ProgressImage;
    float ExploreDuration = 5;
    Gradient ProgressColor;
    Ref<ScanningEffect> Effect;
    Ref<BaseShowHide> Lamp;
    Ref<BaseShowHide> Rays;
    Ref<BaseShowHide> Canvas;

    static void Fields(FieldList<ExploreArea>& f) {
        f.Add("Research", &ExploreArea::Research);
        f.Add("ProgressImage", &ExploreArea::ProgressImage);
        f.Add("ExploreDuration", &ExploreArea::ExploreDuration);
        f.Add("ProgressColor", &ExploreArea::ProgressColor);
        f.Add("Effect", &ExploreArea::Effect);
        f.Add("Lamp", &ExploreArea::Lamp);
        f.Add("Rays", &ExploreArea::Rays);
        f.Add("Canvas", &ExploreArea::Canvas);
    }

    ExploreArea();
    ~ExploreArea() override;
    void Start() override;

    float Progress() const;
    void SetProgress(float v);

protected:
    void OnCreate() override;
    void OnModuleActivated() override;
    void OnModuleExit() override;

private:
    void Complete();
    std::unique_ptr<MinMaxProgress> _progressRoutine;
};


// A level target that completes when its beacon is switched on.
class BeaconTarget : public LevelTarget {
public:
    Ref<tf::Beacon> Beacon;
    static void Fields(FieldList<BeaconTarget>& f) {
        f.Inherit<LevelTarget>();
        f.Add("Beacon", &BeaconTarget::Beacon);
    }
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Found() { SetIsComplete(true); }
};

}  // namespace tf
