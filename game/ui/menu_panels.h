#pragma once
// The panels opened from the main menu: settings, social links, privacy policy, and a plain
// panel that follows one show/hide effect (the menu's button row).
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/input/input_state.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/ui/base_panel.h"

namespace tf {

class Slider;
class Toggle;
class ToggleGroup;
class Button;
class Text;
class AudioSource;

// Opens and closes with one effect.
class EffectPanel : public BasePanel {
public:
    Ref<BaseShowHide> Effects;

    static void Fields(FieldList<EffectPanel>& f) {
        f.Inherit<BasePanel>();
        f.Add("Effects", &EffectPanel::Effects);
    }

protected:
    void OnOpen(Callback onCompleted) override;
    void OnClose(Callback onCompleted) override;
    void OnSetOpened() override;
    void OnSetClosed() override;
    void OnStop() override {}
};

class SettingsPanel : public EffectPanel {
public:
    // Music and game sound levels (drag, or Left/Right on the focused slider).
    Ref<Slider> MusicSlider;
    Ref<Slider> SoundSlider;
    Ref<Toggle> UISoundToggle;
    Ref<Toggle> InverseControl;
    Ref<Toggle> TrackingCamera;
    Ref<Toggle> RussianLanguageToggle;
    Ref<Toggle> EnglishLanguageToggle;
    Ref<ToggleGroup> LanguageGroup;
    Ref<tf::Button> CloseButton;
    Ref<tf::Button> PrivacyPoliceButton;
    Ref<Text> VersionNumber;
    Ref<AudioSource> ToggleAudio;
    std::string PrivacyPolicyUrl;
    // The keys of the left and right thrusters, pause and restart, in that order: a press waits
    // for the next key (Escape or a gamepad button keeps the old one).
    std::vector<Ref<tf::Button>> BindingButtons;
    std::vector<Ref<Text>> BindingLabels;
    // Shown only where they apply: fullscreen when the game runs in a window that can switch,
    // vibration while a pad that can rumble is plugged in.
    Ref<Toggle> FullscreenToggle;
    Ref<Toggle> VibrationToggle;

    static void Fields(FieldList<SettingsPanel>& f);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The key names shown on the binding buttons ("Esc" for Escape).
    static std::string KeyLabel(InputKey key);
    void RefreshBindings();
    // Starts waiting for the key of action `index` (what a press on its button does).
    void RebindAction(size_t index);

protected:
    void OnOpen(Callback onCompleted) override;

private:
    void Subscribe(bool on);
    void OnToggleClick();
    void OnMusic(float v);
    void OnSound(float v);
    static bool Dragging(const Ref<Slider>& slider);
    void SaveLevels();
    void OnFullscreen(bool v);
    void OnVibration(bool v);
    void ShowWhereTheyApply();
    void OnUISound(bool v);
    void OnInverse(bool v);
    void OnTracking(bool v);
    void OnRussian(bool v);
    void OnEnglish(bool v);
    void OnCloseButton();
    void OnPrivacy();
    void OnKeyCaptured(size_t index, InputKey key);
    bool _clickSounds = false;
    int _capturing = -1;
    // A level moved by a drag that is still going on: saved once it ends.
    bool _unsavedLevel = false;
};

// An address that points nowhere yet: empty, or on a name kept for examples (".example",
// "example.com", ".invalid", ".test", "localhost").
bool IsPlaceholderUrl(const std::string& url);

// Plain panels of links: each button opens its address in the browser. A link whose address is a
// placeholder is hidden until it points somewhere.
class SocialPanel : public EffectPanel {
public:
    Ref<tf::Button> CloseButton;
    std::vector<Ref<tf::Button>> LinkButtons;
    std::vector<std::string> LinkUrls;

    static void Fields(FieldList<SocialPanel>& f);
    void Awake() override;
    void OnDestroy() override;
    // Some link points somewhere (else the menu hides the panel's button).
    bool HasLinks() const;

private:
    void OnCloseButton() { Close(); }
};

class PrivacyPanel : public EffectPanel {
public:
    Ref<tf::Button> CloseButton;
    Ref<tf::Button> PolicyButton;
    std::string PrivacyPolicyUrl;

    static void Fields(FieldList<PrivacyPanel>& f);
    void Awake() override;
    void OnDestroy() override;

private:
    void OnCloseButton() { Close(); }
    void OnPolicy();
};

}  // namespace tf
