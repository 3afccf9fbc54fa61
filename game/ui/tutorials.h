#pragma once
// The two in-level teaching overlays: the paged control tutorial behind a lock screen, shown once
// per installation, and the input hints, closed by the player and faded out a moment later.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/showhide/show_hide_group.h"

namespace tf {

class Button;
class IStorage;
class LocalizedText;
class Transform;

// A row of dots, one per page, the current one lit.
class DotCounter : public Component {
public:
    // A template whose root carries the dot's show/hide effect (lit = shown).
    const Template* DotTemplate = nullptr;
    Ref<Transform> DotsRoot;
    Ref<BaseShowHide> MainEffect;

    static void Fields(FieldList<DotCounter>& f) {
        f.Add("DotTemplate", &DotCounter::DotTemplate);
        f.Add("DotsRoot", &DotCounter::DotsRoot);
        f.Add("MainEffect", &DotCounter::MainEffect);
    }

    void Init(int count);
    // Clamped to the dots; nothing without dots.
    void SetDot(int num);
    int Count() const { return _count; }
    int Current() const { return _num; }
    const std::vector<Ref<BaseShowHide>>& Dots() const { return _dots; }

private:
    std::vector<Ref<BaseShowHide>> _dots;
    int _count = 0;
    int _num = 0;
};

class ControlTutorial : public Component {
public:
    static constexpr const char* CompleteKey = "tutorial_complete";

    std::vector<Ref<BaseShowHide>> TutorialScreens;
    Ref<BaseShowHide> LockScreen;
    Ref<tf::Button> NextButton;
    Ref<LocalizedText> NextButtonText;
    Ref<BaseShowHide> NextButtonEffect;
    Ref<DotCounter> Counter;
    std::string NextTextId = "tutorial.next";
    std::string CompleteTextId = "tutorial.complete";
    bool ShowAlways = false;

    static void Fields(FieldList<ControlTutorial>& f);
    ControlTutorial();
    ~ControlTutorial() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // What the Next button does.
    void NextScreen();
    int ScreenNum() const { return _screenNum; }

private:
    void ShowScreen(BaseShowHide* screen, int index);
    void Finish();
    std::unique_ptr<ShowHideGroup> Group(BaseShowHide* screen) const;

    std::unique_ptr<IStorage> _storage;
    int _screenNum = 0;
    Ref<BaseShowHide> _currentScreen;
    std::unique_ptr<ShowHideGroup> _group;
};

class BaseLayer;

// On a tutorial's canvas, which draws above the in-game screens: the canvas steps aside while the
// game is paused, so the pause panel takes the pointers and the focus, and comes back as the game
// resumes; once an end screen of the level (result or fail) shows, it steps aside for good, as a
// craft can be flown, and wrecked, while the tutorial is up.
class YieldToScreens : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    bool Yielding() const { return _yielding; }

private:
    void Follow();
    void OnTimeScale(float) { Follow(); }
    void OnPaused(bool) { Follow(); }
    void OnEndScreen(BaseLayer* layer, ShowHideState state);
    bool _yielding = false;
    bool _ended = false;
    std::vector<Ref<BaseLayer>> _endScreens;
};

class InputTutorial : public Component {
public:
    Ref<tf::Button> CloseButton;
    Ref<BaseShowHide> ButtonEffect;
    Ref<BaseShowHide> Effects;
    float ShowDuration = 1;
    // A preference flag that, once the hints are closed, keeps them away for good; empty: shown
    // whenever the scene starts with them.
    std::string CompletedKey;

    static void Fields(FieldList<InputTutorial>& f);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // What the close button does.
    void Close();

private:
    CoroutineLink _delay;
};

}  // namespace tf
