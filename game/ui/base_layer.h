#pragma once
// One full-screen group of controls in a scene's layer stack. The state machine mirrors the
// two-way effects: Show/Hide run the layer's own transition, SetShown/SetHidden jump to the end.
#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "game/core/callback.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class LayersManager;

// A C++ class's simple name, as content knows it (no namespace).
std::string SimpleClassName(const std::type_info& type);

// How readily a layer stays visible under others.
enum class VisibilityType : int32_t { OnlyOnTop = -1, Default = 0, NeverHiding = 1 };
TF_ENUM_NAMES(VisibilityType, {"OnlyOnTop", VisibilityType::OnlyOnTop}, {"Default", VisibilityType::Default},
              {"NeverHiding", VisibilityType::NeverHiding})

// How much a layer hides the layers below it.
enum class HidingType : int32_t { Transparent = -1, Default = 0, HideAll = 1 };
TF_ENUM_NAMES(HidingType, {"Transparent", HidingType::Transparent}, {"Default", HidingType::Default},
              {"HideAll", HidingType::HideAll})

class BaseLayer : public Component {
public:
    // Raised with the new state, only when it actually changes.
    Event<BaseLayer, BaseLayer*, ShowHideState> StateChanged;
    // Set by the manager when it registers the layer.
    LayersManager* LayerManager = nullptr;

    static void Fields(FieldList<BaseLayer>& f) { f.Add("_state", &BaseLayer::_state); }

    ShowHideState State() const { return _state; }
    // The starting state, for layers built in code.
    void InitState(ShowHideState state) { _state = state; }

    // Whether the layer's own object is active (by itself, parents not counted). Named apart from
    // the component switch: a layer is "enabled" by activating its object.
    virtual bool LayerEnabled() const;
    virtual void SetLayerEnabled(bool value);
    virtual VisibilityType Visibility() const { return VisibilityType::Default; }
    virtual HidingType Hiding() const { return HidingType::Default; }

    // Ignored (with cb) while shown or showing.
    void Show(Callback onCompleted = {});
    // Ignored (with cb) while hidden or hiding.
    void Hide(Callback onCompleted = {});
    void SetShown();
    void SetHidden();
    void Stop();
    // The back-key request.
    void CloseLayer() { OnCloseLayer(); }

    // Layers with a start-up step of their own override this instead of calling it.
    void Start() override;

    // The class name the stack knows the layer by (no namespace).
    std::string ClassName() const;

protected:
    // The defaults switch the object and complete at once.
    virtual void OnShow(Callback onCompleted);
    virtual void OnHide(Callback onCompleted);
    virtual void OnSetShown();
    virtual void OnSetHidden();
    virtual void OnStop() {}
    virtual void OnCloseLayer() {}

    // The state step a layer takes before its first frame.
    void ApplyStartState();

private:
    void ChangeState(ShowHideState state);
    void Halt();
    Callback Completion(ShowHideState rest, bool deactivate, Callback callback);

    ShowHideState _state = ShowHideState::Hidden;
    // Bumped whenever a transition is halted or ends, so a late completion is dropped.
    uint64_t _transition = 0;
};

}  // namespace tf
