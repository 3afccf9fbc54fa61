#pragma once
// Layers and panels for tests: they log what they are asked to do and finish their transitions
// when the test says so (or at once).
#include <string>
#include <vector>

#include "game/ui/base_layer.h"
#include "game/ui/base_panel.h"

namespace tf::test {

class ProbeLayerBase : public BaseLayer {
public:
    std::vector<std::string> calls;
    std::vector<ShowHideState> events;
    // Holds the completion of the transition in progress and is null when none is waiting.
    Callback pending;
    bool instant = true;
    int closeRequests = 0;

    ProbeLayerBase() {
        StateChanged.Add([this](BaseLayer*, ShowHideState s) { events.push_back(s); });
    }
    void Finish() {
        // The callback is moved out and the field cleared before the call, because the callback
        // may start another transition that stores its own; clearing afterwards would lose that
        // one.
        Callback cb = std::move(pending);
        pending = nullptr;
        if (cb) cb();
    }

protected:
    void OnShow(Callback done) override {
        calls.push_back("OnShow");
        Begin(std::move(done));
    }
    void OnHide(Callback done) override {
        calls.push_back("OnHide");
        Begin(std::move(done));
    }
    void OnSetShown() override {
        calls.push_back("OnSetShown");
        // The base version still runs after logging, so a probe layer changes as a real one does;
        // the panel probe below only logs.
        BaseLayer::OnSetShown();
    }
    void OnSetHidden() override {
        calls.push_back("OnSetHidden");
        BaseLayer::OnSetHidden();
    }
    void OnStop() override {
        calls.push_back("OnStop");
        pending = nullptr;
    }
    void OnCloseLayer() override { ++closeRequests; }

private:
    void Begin(Callback done) {
        if (instant) {
            done();
        } else {
            pending = std::move(done);
        }
    }
};

// One class per role: the stack knows layers by class name.
#define TF_PROBE_LAYER(Name, V, H)                                              \
    class Name : public ProbeLayerBase {                                        \
    public:                                                                     \
        VisibilityType Visibility() const override { return VisibilityType::V; } \
        HidingType Hiding() const override { return HidingType::H; }            \
    };
// The classes differ only in these two answers: the second argument is the visibility and the
// third is how the layer hides others.
TF_PROBE_LAYER(MenuProbe, Default, Default)
TF_PROBE_LAYER(PlanetsProbe, Default, Default)
TF_PROBE_LAYER(LevelsProbe, Default, Default)
TF_PROBE_LAYER(IngameProbe, NeverHiding, Default)
TF_PROBE_LAYER(HudProbe, NeverHiding, Default)
TF_PROBE_LAYER(MessageProbe, NeverHiding, Transparent)
TF_PROBE_LAYER(TopOnlyProbe, OnlyOnTop, Default)
TF_PROBE_LAYER(CurtainProbe, Default, HideAll)
#undef TF_PROBE_LAYER

class ProbePanel : public BasePanel {
public:
    std::vector<std::string> calls;
    std::vector<PanelState> events;
    Callback pending;
    // Panels wait for Finish by default, while the layers above finish at once.
    bool instant = false;

    ProbePanel() {
        StateChanged.Add([this](BasePanel*, PanelState s) { events.push_back(s); });
    }
    void Finish() {
        Callback cb = std::move(pending);
        pending = nullptr;
        if (cb) cb();
    }

protected:
    void OnOpen(Callback done) override {
        calls.push_back("OnOpen");
        Begin(std::move(done));
    }
    void OnClose(Callback done) override {
        calls.push_back("OnClose");
        Begin(std::move(done));
    }
    void OnSetOpened() override { calls.push_back("OnSetOpened"); }
    void OnSetClosed() override { calls.push_back("OnSetClosed"); }
    void OnStop() override {
        calls.push_back("OnStop");
        // Drops the callback without calling it, so a stopped transition never reports that it
        // completed.
        pending = nullptr;
    }

private:
    void Begin(Callback done) {
        if (instant) {
            if (done) done();
        } else {
            pending = std::move(done);
        }
    }
};

}  // namespace tf::test
