#pragma once
// A set of trail renderers as a show/hide effect. Hiding stops the trails emitting and waits for
// the longest trail to run out, so the newest piece fades away instead of being cut off.
#include <vector>

#include "engine/core/fields.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class TrailRenderer;

class TrailShowHide : public BaseShowHide {
public:
    std::vector<Ref<TrailRenderer>> Trails;

    static void Fields(FieldList<TrailShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("Trails", &TrailShowHide::Trails);
    }
    void Awake() override;
    void OnDestroy() override { OnStop(); }
    // The longest trail lifetime (what a hide waits).
    float LongestTime() const;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    void SetActive(bool value);
    void SetEmitting(bool value, bool clear);

    CoroutineLink _wait;
};

}  // namespace tf
