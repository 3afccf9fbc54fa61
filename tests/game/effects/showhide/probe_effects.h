/*
 * Test doubles built on the two effect bases, whose transitions stay open until a test closes
 * them. ProbeShowHide parks the completion callback it is handed and Finish runs it, while
 * ProbeShow tracks a playing flag and reports through OnCompleted. With instant set, both complete
 * inside the hook that starts them. Hooks log to calls and state changes to events, so a test can
 * check the two separately.
 */
#pragma once
// Effect kinds for tests: they log every operation and complete when the test says so.
#include <string>
#include <vector>

#include "game/effects/showhide/base_show_hide.h"

namespace tf::test {

class ProbeShowHide : public BaseShowHide {
public:
    std::vector<std::string> calls;
    std::vector<std::string> events;
    Callback pending;
    bool instant = false;  // complete inside OnShow / OnHide

    ProbeShowHide() {
        StateChanged.Add([this](BaseShowHide*, ShowHideState s) { events.push_back(Name(s)); });
    }
    static std::string Name(ShowHideState s) {
        switch (s) {
            case ShowHideState::Hidden: return "Hidden";
            case ShowHideState::Shown: return "Shown";
            case ShowHideState::Hide: return "Hide";
            case ShowHideState::Show: return "Show";
        }
        return "?";
    }
    // The running transition ends.
    void Finish() {
        // Taken out before it runs, so a callback that starts another transition can park a new
        // one here without losing it on return.
        Callback cb = std::move(pending);
        pending = nullptr;
        if (cb) cb();
    }
    void Clear() {
        calls.clear();
        events.clear();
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
    void OnSetShown() override { calls.push_back("OnSetShown"); }
    void OnSetHidden() override { calls.push_back("OnSetHidden"); }
    void OnStop() override {
        calls.push_back("OnStop");
        // With the callback dropped, a later Finish does nothing: a stopped transition does not
        // complete.
        pending = nullptr;
    }

private:
    void Begin(Callback done) {
        if (instant) {
            done();
        } else {
            pending = std::move(done);
        }
    }
};

class ProbeShow : public BaseShow {
public:
    std::vector<std::string> calls;
    std::vector<bool> events;
    bool playing = false;
    bool instant = false;

    ProbeShow() {
        StateChanged.Add([this](BaseShow*, bool v) { events.push_back(v); });
    }
    void Finish() {
        if (!playing) return;
        // Cleared before reporting, so an effect restarted during completion stays marked as
        // playing.
        playing = false;
        OnCompleted();
    }

protected:
    void OnShowHide() override {
        calls.push_back("OnShowHide");
        // Must precede the instant Finish, which returns early when nothing plays.
        playing = true;
        if (instant) Finish();
    }
    void OnSetHidden() override { calls.push_back("OnSetHidden"); }
    void OnStop() override {
        calls.push_back("OnStop");
        playing = false;
    }
};

}  // namespace tf::test
