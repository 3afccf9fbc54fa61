/*
 * Hides a group of effects and runs one callback when the whole group is at rest. Hide starts the
 * show/hide members and leaves the one-shots to end by themselves; Check then tests the group
 * directly in Hide, from the StateChanged handlers and from a coroutine that looks each frame.
 * _checkShown tells the handlers and the coroutine whether a hide is still wanted. The check that
 * succeeds takes the callback out, so it runs once per Hide.
 */
#include "game/effects/visual/effect_disabler.h"

#include <utility>

namespace tf {

// Each handler sits at the index of its effect, since Dispose pairs the lists by index; a null
// entry adds to neither.
EffectDisabler::EffectDisabler(const std::vector<BaseShow*>& showEffects,
                               const std::vector<BaseShowHide*>& showHideEffects) {
    for (BaseShow* e : showEffects) {
        if (!e) continue;
        _showEffects.emplace_back(e);
        _showHandlers.push_back(e->StateChanged.Add([this](BaseShow* s, bool v) { OnShowChanged(s, v); }));
    }
    for (BaseShowHide* e : showHideEffects) {
        if (!e) continue;
        _showHideEffects.emplace_back(e);
        _showHideHandlers.push_back(
            e->StateChanged.Add([this](BaseShowHide* s, ShowHideState v) { OnShowHideChanged(s, v); }));
    }
}

EffectDisabler::~EffectDisabler() { Dispose(); }

void EffectDisabler::Dispose() {
    if (_disposed) return;
    _disposed = true;
    for (size_t i = 0; i < _showEffects.size(); ++i)
        if (BaseShow* e = _showEffects[i].Get()) e->StateChanged.Remove(_showHandlers[i]);
    for (size_t i = 0; i < _showHideEffects.size(); ++i)
        if (BaseShowHide* e = _showHideEffects[i].Get()) e->StateChanged.Remove(_showHideHandlers[i]);
    _callback = {};
    CoroutineManager::Stop(_watch);
    _watch.clear();
}

void EffectDisabler::Show() {
    if (_disposed) return;
    // Set before the effects start, so state changes raised by the calls below can't report a
    // hide. The old callback stays stored but silent until the next Hide replaces it.
    _checkShown = true;
    CoroutineManager::Stop(_watch);
    _watch.clear();
    for (auto& e : _showHideEffects)
        if (BaseShowHide* s = e.Get()) s->Show();
    for (auto& e : _showEffects)
        if (BaseShow* s = e.Get()) s->ShowHide();
}

void EffectDisabler::Hide(Callback callback) {
    if (_disposed) return;
    _checkShown = false;
    _callback = std::move(callback);
    for (auto& e : _showHideEffects)
        if (BaseShowHide* s = e.Get()) s->Hide();
    Check();
    if (_callback && !CoroutineManager::Has(_watch)) _watch = CoroutineManager::Start(Watch(this));
}

Routine EffectDisabler::Watch(EffectDisabler* self) {
    while (true) {
        co_await NextFrame{};
        if (self->_disposed || !self->_callback || self->_checkShown) break;
        // Returns without reading self again, because the callback may have destroyed it.
        if (self->Check(true)) co_return;
    }
}

bool EffectDisabler::Check(bool fromWatch) {
    if (_disposed) return false;
    // A member that is gone has finished as far as anyone can tell.
    for (auto& e : _showEffects)
        if (BaseShow* s = e.Get(); s && s->IsShow()) return false;
    for (auto& e : _showHideEffects)
        if (BaseShowHide* s = e.Get(); s && s->State() != ShowHideState::Hidden) return false;
    if (!_callback) return false;
    // Taken out before the call: the callback may start the next hide with its own callback (and
    // its own watch), or end this object.
    Callback cb = std::move(_callback);
    _callback = {};
    if (!fromWatch) CoroutineManager::Stop(_watch);  // a watch that reports ends by itself
    _watch.clear();
    cb();
    return true;
}

void EffectDisabler::OnShowHideChanged(BaseShowHide*, ShowHideState state) {
    if (!_checkShown && state == ShowHideState::Hidden) Check();
}

void EffectDisabler::OnShowChanged(BaseShow*, bool isShow) {
    if (!_checkShown && !isShow) Check();
}

}  // namespace tf
