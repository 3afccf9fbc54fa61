#pragma once
// The effect kinds of the unit modifier framework: while a unit is under an influence they keep
// an effect on it — attached to the unit, over the whole screen for the tracked craft, or the two
// gravity visuals whose strength follows the unit's current gravity scale.
#include <memory>

#include "game/effects/showhide/base_show_hide.h"
#include "game/fields/gravity_stones.h"
#include "game/fields/unit_modifiers.h"

namespace tf {

class Template;

struct AttachedEffectUnitModifierValue {
    static void Fields(FieldList<AttachedEffectUnitModifierValue>&) {}
};
struct UIEffectUnitModifierValue {
    static void Fields(FieldList<UIEffectUnitModifierValue>&) {}
};
struct GravityScaleEffectUnitModifierValue {
    static void Fields(FieldList<GravityScaleEffectUnitModifierValue>&) {}
};
struct GravityScaleUIEffectUnitModifierValue {
    static void Fields(FieldList<GravityScaleUIEffectUnitModifierValue>&) {}
};

// What the four kinds share: one pooled effect object, taken on the first start, shown, hidden
// on stop and given back once hidden. A start while it hides shows the same object again.
template <class TValue, class TEffect>
class PooledEffectUnitModifier : public BaseUnitModifierT<TValue> {
public:
    ~PooledEffectUnitModifier() override;
    TEffect* Effect() const { return _effect.Get(); }

protected:
    void CalculateValue() override {}
    void OnExecute() override {}
    void OnStart(Callback callback) override;
    void OnStop(Callback callback) override;
    // Where the effect lives (null: no effect can be had now).
    virtual Transform* EffectParent() const = 0;
    virtual void LayOut(TEffect&) {}
    virtual BaseShowHide* ShowHideOf(TEffect& effect) const = 0;
    // Gravity kinds are working as soon as the effect starts to show; the others once it is shown.
    virtual bool CompletesAtOnce() const { return false; }

    const Template* _effectPrefab = nullptr;
    Ref<TEffect> _effect;
    Ref<BaseShowHide> _showHide;

private:
    void GiveBack();
    unsigned _generation = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class AttachedEffectUnitModifier : public PooledEffectUnitModifier<AttachedEffectUnitModifierValue, BaseShowHide> {
public:
    static std::unique_ptr<AttachedEffectUnitModifier> Create(const UnitModifierContext& context,
                                                              const Template* prefab = nullptr);

protected:
    Transform* EffectParent() const override { return _root.Get(); }
    BaseShowHide* ShowHideOf(BaseShowHide& e) const override { return &e; }
    Ref<Transform> _root;
};

class UIEffectUnitModifier : public PooledEffectUnitModifier<UIEffectUnitModifierValue, BaseShowHide> {
public:
    static std::unique_ptr<UIEffectUnitModifier> Create(const UnitModifierContext& context,
                                                        const Template* prefab = nullptr);

protected:
    Transform* EffectParent() const override { return _canvasTransform.Get(); }
    void LayOut(BaseShowHide& e) override;
    BaseShowHide* ShowHideOf(BaseShowHide& e) const override { return &e; }
    Ref<Transform> _canvasTransform;
};

class GravityScaleEffectUnitModifier
    : public PooledEffectUnitModifier<GravityScaleEffectUnitModifierValue, GravityUnitEffect> {
public:
    static std::unique_ptr<GravityScaleEffectUnitModifier> Create(const UnitModifierContext& context,
                                                                  const Template* prefab = nullptr);

protected:
    void OnExecute() override;
    Transform* EffectParent() const override { return _root.Get(); }
    BaseShowHide* ShowHideOf(GravityUnitEffect& e) const override;
    bool CompletesAtOnce() const override { return true; }
    Ref<Transform> _root;
    Ref<Rigidbody2D> _rigidbody;
};

class GravityScaleUIEffectUnitModifier
    : public PooledEffectUnitModifier<GravityScaleUIEffectUnitModifierValue, GravityUIEffect> {
public:
    static std::unique_ptr<GravityScaleUIEffectUnitModifier> Create(const UnitModifierContext& context,
                                                                    const Template* prefab = nullptr);

protected:
    void OnExecute() override;
    Transform* EffectParent() const override { return _canvasTransform.Get(); }
    void LayOut(GravityUIEffect& e) override;
    BaseShowHide* ShowHideOf(GravityUIEffect& e) const override;
    bool CompletesAtOnce() const override { return true; }
    Ref<Transform> _canvasTransform;
    Ref<Rigidbody2D> _rigidbody;
};

// Type assets of the effect kinds carry the template of their effect.
template <class TModifier>
class EffectUnitModifierType : public BaseUnitModifierTypeT<TModifier> {
public:
    static void Fields(FieldList<EffectUnitModifierType>& f) {
        f.template Inherit<BaseUnitModifierTypeT<TModifier>>();
        f.Add("EffectPrefab", &EffectUnitModifierType::EffectPrefab);
    }
    bool TryCreateModifier(const UnitModifierContext& context, std::unique_ptr<BaseUnitModifier>& modifier) override {
        if (!EffectPrefab) return false;
        auto m = TModifier::Create(context, EffectPrefab);
        if (!m) return false;
        m->DefaultValue = this->DefaultValue;
        modifier = std::move(m);
        return true;
    }
    const Template* EffectPrefab = nullptr;
};

#define TF_EFFECT_MODIFIER_TYPE(Name, Modifier)                                                  \
    class Name : public EffectUnitModifierType<Modifier> {                                         \
    public:                                                                                        \
        static void Fields(FieldList<Name>& f) { f.Inherit<EffectUnitModifierType<Modifier>>(); } \
    };
TF_EFFECT_MODIFIER_TYPE(AttachedEffectUnitModifierType, AttachedEffectUnitModifier)
TF_EFFECT_MODIFIER_TYPE(UIEffectUnitModifierType, UIEffectUnitModifier)
TF_EFFECT_MODIFIER_TYPE(GravityScaleEffectUnitModifierType, GravityScaleEffectUnitModifier)
TF_EFFECT_MODIFIER_TYPE(GravityScaleUIEffectUnitModifierType, GravityScaleUIEffectUnitModifier)
#undef TF_EFFECT_MODIFIER_TYPE

// The effect sources only make their effect appear while the unit is inside.
template <class TType>
class EffectUnitModifierSource : public BaseUnitModifierConstanteSource<TType> {
public:
    std::shared_ptr<typename TType::Value> GetModifierValue() const override {
        return std::make_shared<typename TType::Value>();
    }
};

#define TF_EFFECT_MODIFIER_SOURCE(Name, Type)                                                                  \
    class Name : public EffectUnitModifierSource<Type> {                                                         \
    public:                                                                                                      \
        static void Fields(FieldList<Name>& f) { f.Inherit<BaseUnitModifierSourceT<Type>>(); }                  \
    };
TF_EFFECT_MODIFIER_SOURCE(AttachedEffectUnitModifierSource, AttachedEffectUnitModifierType)
TF_EFFECT_MODIFIER_SOURCE(UIEffectUnitModifierSource, UIEffectUnitModifierType)
TF_EFFECT_MODIFIER_SOURCE(GravityScaleEffectUnitModifierSource, GravityScaleEffectUnitModifierType)
TF_EFFECT_MODIFIER_SOURCE(GravityScaleUIEffectUnitModifierSource, GravityScaleUIEffectUnitModifierType)
#undef TF_EFFECT_MODIFIER_SOURCE

}  // namespace tf
