#pragma once
// The layer stack of one scene. Every layer under the container is known by its class name; the
// stack orders the layers in play, and showing a layer hides, with their transitions, the layers
// it covers. Which layers a layer covers follows from their visibility and hiding. The device's
// back key becomes a close request for the top layer.
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "game/core/callback.h"
#include "game/ui/base_layer.h"

namespace tf {

// Hides one set of layers, then shows another.
class ShowHideCommand : public std::enable_shared_from_this<ShowHideCommand> {
public:
    ShowHideCommand(std::vector<BaseLayer*> showComponents, std::vector<BaseLayer*> hideComponents);

    void Run(Callback onHidden = {}, Callback onShown = {});
    // False from the start of Run until the show phase has finished.
    bool Complete() const { return _complete; }

private:
    void HideCheck();
    void ShowCheck();
    // A callback that reaches this command while it lives.
    Callback Bound(void (ShowHideCommand::*check)());

    std::vector<Ref<BaseLayer>> _hideComponents;
    std::vector<Ref<BaseLayer>> _showComponents;
    Callback _onHidden, _onShown;
    bool _complete = true;
};

class LayersManager : public Component {
public:
    // The UI canvas (its own object's when not set) and the rectangle the layers sit under (the
    // canvas's when not set).
    Ref<Canvas> UiCanvas;
    Ref<Transform> Container;
    bool DeactivateLayersOnStart = true;

    static void Fields(FieldList<LayersManager>& f) {
        f.Add("UiCanvas", &LayersManager::UiCanvas);
        f.Add("Container", &LayersManager::Container);
        f.Add("DeactivateLayersOnStart", &LayersManager::DeactivateLayersOnStart);
    }

    void Awake() override;
    void Update() override;

    template <class T>
    T* GetLayer() const {
        return dynamic_cast<T*>(Find(SimpleClassName(typeid(T))));
    }
    template <class T>
    void Show() {
        Show(Lookup(SimpleClassName(typeid(T))));
    }
    template <class T>
    void SetShow() {
        SetShow(Lookup(SimpleClassName(typeid(T))));
    }
    template <class T>
    void Hide() {
        Hide(Lookup(SimpleClassName(typeid(T))));
    }
    template <class T>
    T* Push() {
        T* layer = GetLayer<T>();
        if (layer) Push(static_cast<BaseLayer*>(layer));
        return layer;
    }
    template <class T>
    void Pop() {
        for (auto& ref : _stack) {
            BaseLayer* l = ref.Get();
            if (l && typeid(*l) == typeid(T)) {
                Pop(l);
                return;
            }
        }
    }

    // By layer (and by class name, for content and tools). A missing layer is logged and skipped.
    void Show(BaseLayer* layer);
    void SetShow(BaseLayer* layer);
    void Hide(BaseLayer* layer);
    void ShowByName(const std::string& className) { Show(Lookup(className)); }
    void Push(BaseLayer* layer);
    void Pop(BaseLayer* layer);
    // Registers a layer made at run time; one per class name.
    void AddLayer(BaseLayer* layer);

    BaseLayer* TopLayer() const;
    BaseLayer* Find(const std::string& className) const;
    // Bottom first.
    std::vector<BaseLayer*> Stack() const;
    Transform* ContainerTransform() const { return Container.Get(); }

    // The cover rule over a stack, bottom first: which layers the ones above them hide.
    static std::vector<bool> Covered(const std::vector<BaseLayer*>& stack);

private:
    // A message box that is open swallows the back key.
    static bool BackKeyBlocked();
    BaseLayer* Lookup(const std::string& className) const;
    void Append(BaseLayer* layer);
    void Remove(BaseLayer* layer);
    bool Contains(BaseLayer* layer) const;
    void PushLayer(BaseLayer* layer, bool switchActivity);
    void SwitchActivity();
    void Register(BaseLayer* layer);

    std::unordered_map<std::string, Ref<BaseLayer>> _instances;
    std::vector<Ref<BaseLayer>> _stack;
};

}  // namespace tf
