#pragma once
// Hides a set of effects and reports once every one of them has really finished, one-shots
// included. A plain object, owned by the component that made it; Dispose before it goes.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/coroutine_manager.h"
#include "game/core/callback.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class EffectDisabler {
public:
    EffectDisabler(const std::vector<BaseShow*>& showEffects, const std::vector<BaseShowHide*>& showHideEffects);
    ~EffectDisabler();
    EffectDisabler(const EffectDisabler&) = delete;
    EffectDisabler& operator=(const EffectDisabler&) = delete;

    void Show();
    // A second Hide before the first reports replaces the callback.
    void Hide(Callback callback = {});
    void Dispose();

private:
    // While a hide waits: members destroyed on the way raise nothing, so the wait looks again
    // every frame.
    static Routine Watch(EffectDisabler* self);
    // True when it reported (this object may be gone afterwards).
    bool Check(bool fromWatch = false);
    void OnShowHideChanged(BaseShowHide* effect, ShowHideState state);
    void OnShowChanged(BaseShow* effect, bool isShow);

    Callback _callback;
    bool _checkShown = false;
    std::vector<Ref<BaseShow>> _showEffects;
    std::vector<Ref<BaseShowHide>> _showHideEffects;
    std::vector<HandlerId> _showHandlers, _showHideHandlers;
    CoroutineLink _watch;
    bool _disposed = false;
};

}  // namespace tf
