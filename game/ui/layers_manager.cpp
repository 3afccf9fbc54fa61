/*
 * Runs the stack of UI layers and the hide-then-show sequence behind a layer change. Awake
 * registers the layers under the container by class name; after that, Show and Hide work through
 * transitions, while Push and Pop switch layers on and off directly. Both ways share one stack,
 * whose last entry is the top, and one cover rule, Covered. Stack entries are weak in effect:
 * destroyed layers read as null and are skipped or dropped.
 */
#include "game/ui/layers_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "game/ui/message_manager.h"

namespace tf {

TF_REGISTER_COMPONENT(LayersManager);

// ---- ShowHideCommand ----

ShowHideCommand::ShowHideCommand(std::vector<BaseLayer*> showComponents, std::vector<BaseLayer*> hideComponents) {
    for (BaseLayer* l : showComponents) _showComponents.emplace_back(l);
    for (BaseLayer* l : hideComponents) _hideComponents.emplace_back(l);
}

Callback ShowHideCommand::Bound(void (ShowHideCommand::*check)()) {
    // Owned by the callbacks it hands out when it is shared; otherwise the caller keeps it alive.
    std::weak_ptr<ShowHideCommand> weak = weak_from_this();
    // An expired weak pointer means no shared_ptr owns the command, as with one on the stack, so
    // the callback holds a bare pointer and the command must outlive the transitions.
    if (weak.expired()) return [this, check] { (this->*check)(); };
    return [self = shared_from_this(), check] { (self.get()->*check)(); };
}

void ShowHideCommand::Run(Callback onHidden, Callback onShown) {
    // Holds a shared command alive until Run returns, even if a callback drops the last other
    // reference; for an unshared command this is null.
    std::shared_ptr<ShowHideCommand> keep = weak_from_this().lock();
    _complete = false;
    _onHidden = std::move(onHidden);
    _onShown = std::move(onShown);
    for (auto& ref : _hideComponents)
        if (BaseLayer* l = ref.Get()) l->Hide(Bound(&ShowHideCommand::HideCheck));
    // Covers the case where no layer will call back, such as an empty hide list; if some are still
    // hiding, it returns at once and their callbacks try again.
    HideCheck();
}

void ShowHideCommand::HideCheck() {
    for (auto& ref : _hideComponents)
        if (BaseLayer* l = ref.Get(); l && l->State() != ShowHideState::Hidden) return;
    if (_onHidden) {
        // Called through a copy, because the callback may call Run again and overwrite the member
        // while it is executing.
        const Callback cb = _onHidden;
        cb();
    }
    for (auto& ref : _showComponents)
        if (BaseLayer* l = ref.Get()) l->Show(Bound(&ShowHideCommand::ShowCheck));
    ShowCheck();
}

void ShowHideCommand::ShowCheck() {
    for (auto& ref : _showComponents)
        if (BaseLayer* l = ref.Get(); l && l->State() != ShowHideState::Shown) return;
    if (_onShown) {
        const Callback cb = _onShown;
        cb();
    }
    // Set after the callback, so Complete() still reads false inside onShown.
    _complete = true;
}

// ---- LayersManager ----

void LayersManager::Awake() {
    if (!UiCanvas) UiCanvas = GetComponent<Canvas>();
    if (!Container) Container = UiCanvas ? UiCanvas->transform() : transform();

    // Gathered before anything is pushed, because PushLayer moves a layer among its siblings and
    // so changes the order being walked here.
    std::vector<BaseLayer*> found;
    for (Transform* child : Container->children())
        if (BaseLayer* layer = child->gameObject()->GetComponent<BaseLayer>()) found.push_back(layer);
    for (BaseLayer* layer : found) {
        Register(layer);
        if (DeactivateLayersOnStart) {
            layer->gameObject()->SetActive(false);
        } else if (layer->gameObject()->activeSelf()) {
            // Layers already active join the stack in child order with their activity untouched;
            // inactive ones are only registered.
            PushLayer(layer, false);
        }
    }
    // With every layer switched off, the first child layer becomes the starting one.
    if (DeactivateLayersOnStart && !found.empty()) PushLayer(found.front(), true);
}

void LayersManager::Update() {
    if (!Input::BackKey()) return;
    if (BackKeyBlocked()) {
        MessageManager::CancelOpen();
        return;
    }
    // The topmost layer whose object is active in the scene.
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it) {
        BaseLayer* l = it->Get();
        if (!l || !l->gameObject()->activeInHierarchy()) continue;
        // A layer still in transition uses up the key press without closing, so the press never
        // falls through to the layer below.
        if (l->State() == ShowHideState::Shown) l->CloseLayer();
        return;
    }
}

bool LayersManager::BackKeyBlocked() { return MessageManager::AnyOpen(); }

void LayersManager::Register(BaseLayer* layer) {
    // A second layer of the same class replaces the first under that name.
    _instances[layer->ClassName()] = layer;
    layer->LayerManager = this;
}

BaseLayer* LayersManager::Find(const std::string& className) const {
    auto it = _instances.find(className);
    return it == _instances.end() ? nullptr : it->second.Get();
}

BaseLayer* LayersManager::Lookup(const std::string& className) const {
    BaseLayer* layer = Find(className);
    // Callers get null after the warning, and Show, SetShow and Hide ignore null.
    if (!layer) Log::Warning("Layer is not registered: " + className);
    return layer;
}

bool LayersManager::Contains(BaseLayer* layer) const {
    return std::any_of(_stack.begin(), _stack.end(), [layer](const Ref<BaseLayer>& r) { return r.Get() == layer; });
}

void LayersManager::Remove(BaseLayer* layer) {
    // Also sweeps out entries whose layer has been destroyed.
    std::erase_if(_stack, [layer](const Ref<BaseLayer>& r) { return r.Get() == layer || !r; });
}

void LayersManager::Append(BaseLayer* layer) {
    // Removing first keeps a layer on the stack once and moves it to the top when shown again.
    Remove(layer);
    _stack.emplace_back(layer);
}

std::vector<BaseLayer*> LayersManager::Stack() const {
    std::vector<BaseLayer*> out;
    for (auto& r : _stack)
        if (BaseLayer* l = r.Get()) out.push_back(l);
    return out;
}

BaseLayer* LayersManager::TopLayer() const {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if (BaseLayer* l = it->Get()) return l;
    return nullptr;
}

std::vector<bool> LayersManager::Covered(const std::vector<BaseLayer*>& stack) {
    std::vector<bool> covered(stack.size(), false);
    int hiding = -1;
    for (size_t i = stack.size(); i-- > 0;) {
        const bool top = i + 1 == stack.size();
        // A layer is covered when the strongest hiding above it reaches its own visibility; the
        // top one never is. If, bottom first, the visibilities were 1, 2, 0 and the hidings 0, 0,
        // 1, the middle layer stays (1 < 2) and the bottom one is covered (1 >= 1). Covered layers
        // still pass their own hiding down.
        if (!top) covered[i] = hiding >= static_cast<int>(stack[i]->Visibility());
        hiding = std::max(hiding, static_cast<int>(stack[i]->Hiding()));
    }
    return covered;
}

void LayersManager::Show(BaseLayer* layer) {
    if (!layer) return;
    Append(layer);
    const std::vector<BaseLayer*> stack = Stack();
    const std::vector<bool> covered = Covered(stack);
    std::vector<BaseLayer*> hide;
    for (size_t i = stack.size(); i-- > 0;)
        if (covered[i]) hide.push_back(stack[i]);
    layer->transform()->SetAsLastSibling();
    // Shared ownership matters here: nothing else stores the command, so the callbacks given to
    // the layers keep it alive until the transitions end.
    std::make_shared<ShowHideCommand>(std::vector<BaseLayer*>{layer}, std::move(hide))->Run();
}

// Stacks the layer as Show does, but sets the end states directly, with no command waiting for
// hides before the show.
void LayersManager::SetShow(BaseLayer* layer) {
    if (!layer) return;
    Append(layer);
    layer->transform()->SetAsLastSibling();
    const std::vector<BaseLayer*> stack = Stack();
    const std::vector<bool> covered = Covered(stack);
    for (size_t i = stack.size(); i-- > 0;)
        if (covered[i]) stack[i]->SetHidden();
    layer->SetShown();
}

void LayersManager::Hide(BaseLayer* layer) {
    if (!layer) return;
    Remove(layer);
    layer->Hide();
}

void LayersManager::Push(BaseLayer* layer) {
    if (layer) PushLayer(layer, true);
}

void LayersManager::PushLayer(BaseLayer* layer, bool switchActivity) {
    if (Contains(layer)) {
        layer->SetLayerEnabled(false);
        Remove(layer);
    }
    _stack.emplace_back(layer);
    layer->transform()->SetAsLastSibling();
    if (switchActivity) SwitchActivity();
}

void LayersManager::Pop(BaseLayer* layer) {
    if (!layer || !Contains(layer)) return;
    // Must be done here, since SwitchActivity reaches only layers still on the stack.
    layer->SetLayerEnabled(false);
    Remove(layer);
    SwitchActivity();
}

void LayersManager::SwitchActivity() {
    const std::vector<BaseLayer*> stack = Stack();
    const std::vector<bool> covered = Covered(stack);
    for (size_t i = stack.size(); i-- > 0;) stack[i]->SetLayerEnabled(!covered[i]);
}

void LayersManager::AddLayer(BaseLayer* layer) {
    // One live layer per class name: a duplicate is ignored, but the name of a destroyed layer can
    // be taken again.
    if (!layer || Find(layer->ClassName())) return;
    if (Transform* container = Container.Get()) layer->transform()->SetParent(container, false);
    Register(layer);
    _stack.emplace_back(layer);
}

}  // namespace tf
