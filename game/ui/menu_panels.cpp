/*
 * Runs the settings, link and privacy panels on top of EffectPanel, which leaves opening and
 * closing to Effects and reports the end at once when there are none. SettingsPanel copies the
 * current settings into its widgets whenever it is enabled, then attaches the handlers that write
 * changes back, and detaches them when it is disabled. A volume drag and the wait for a key last
 * longer than one call, so Update and OnDisable settle what is still pending. The link panel hides
 * the buttons that have no real address.
 */
#include "game/ui/menu_panels.h"

#include <cctype>
#include <utility>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/platform/display.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/audio/sound_type.h"
#include "game/data/game_settings.h"
#include "game/ui/localized_label.h"

namespace tf {

void EffectPanel::OnOpen(Callback onCompleted) {
    if (Effects)
        Effects->Show(std::move(onCompleted));
    else if (onCompleted)
        onCompleted();
}
void EffectPanel::OnClose(Callback onCompleted) {
    if (Effects)
        Effects->Hide(std::move(onCompleted));
    else if (onCompleted)
        onCompleted();
}
void EffectPanel::OnSetOpened() {
    if (Effects) Effects->SetShown();
}
void EffectPanel::OnSetClosed() {
    if (Effects) Effects->SetHidden();
}

// ---- settings ----

void SettingsPanel::OnOpen(Callback onCompleted) {
    // Wraps the caller's callback, so the log line is written when the effect has ended and not
    // when it starts.
    EffectPanel::OnOpen([cb = std::move(onCompleted)] {
        Log::Info("Settings panel shown");
        if (cb) cb();
    });
}

void SettingsPanel::Fields(FieldList<SettingsPanel>& f) {
    f.Inherit<EffectPanel>();
    f.Add("MusicSlider", &SettingsPanel::MusicSlider);
    f.Add("SoundSlider", &SettingsPanel::SoundSlider);
    f.Add("UISoundToggle", &SettingsPanel::UISoundToggle);
    f.Add("InverseControl", &SettingsPanel::InverseControl);
    f.Add("TrackingCamera", &SettingsPanel::TrackingCamera);
    f.Add("RussianLanguageToggle", &SettingsPanel::RussianLanguageToggle);
    f.Add("EnglishLanguageToggle", &SettingsPanel::EnglishLanguageToggle);
    f.Add("LanguageGroup", &SettingsPanel::LanguageGroup);
    f.Add("CloseButton", &SettingsPanel::CloseButton);
    f.Add("PrivacyPoliceButton", &SettingsPanel::PrivacyPoliceButton);
    f.Add("VersionNumber", &SettingsPanel::VersionNumber);
    f.Add("ToggleAudio", &SettingsPanel::ToggleAudio);
    f.Add("PrivacyPolicyUrl", &SettingsPanel::PrivacyPolicyUrl);
    // Buttons and labels are matched to kKeyActions by index, so their order in content decides
    // which action a row shows and rebinds.
    f.Add("BindingButtons", &SettingsPanel::BindingButtons);
    f.Add("BindingLabels", &SettingsPanel::BindingLabels);
    f.Add("FullscreenToggle", &SettingsPanel::FullscreenToggle);
    f.Add("VibrationToggle", &SettingsPanel::VibrationToggle);
}

void SettingsPanel::OnEnable() {
    // Keeps OnToggleClick silent while the widgets are being filled in; the last line of OnEnable
    // lifts this.
    _clickSounds = false;
    auto set = [](const Ref<Toggle>& t, bool v) {
        if (t) t->SetIsOnWithoutNotify(v);
    };
    if (MusicSlider) MusicSlider->SetValueWithoutNotify(GameSettings::MusicVolume());
    if (SoundSlider) SoundSlider->SetValueWithoutNotify(GameSettings::SoundVolume());
    set(FullscreenToggle, Display::Fullscreen());
    set(VibrationToggle, GameSettings::Vibration());
    ShowWhereTheyApply();
    set(UISoundToggle, GameSettings::UISoundVolume());
    set(InverseControl, GameSettings::InverseControl());
    set(TrackingCamera, GameSettings::TrackingType() == TrackingCameraType::Look);
    set(RussianLanguageToggle, GameSettings::Language() == GameLanguage::Russian);
    set(EnglishLanguageToggle, GameSettings::Language() == GameLanguage::English);
    // Handlers only after the toggles are set, so setting them writes nothing back.
    Subscribe(true);
    if (Text* v = VersionNumber.Get()) v->text = "v. " + Application::Version();
    RefreshBindings();
    _clickSounds = true;
}

void SettingsPanel::ShowWhereTheyApply() {
    if (FullscreenToggle) FullscreenToggle->gameObject()->SetActive(Display::CanSwitch());
    if (VibrationToggle) VibrationToggle->gameObject()->SetActive(Input::CanRumble());
}

void SettingsPanel::Update() {
    // A pad plugged in (or out) while the panel is open.
    if (VibrationToggle && VibrationToggle->gameObject()->activeSelf() != Input::CanRumble()) ShowWhereTheyApply();
    // The end of a drag is found by looking each frame: a level is still unsaved and neither
    // slider is pressed any more.
    if (_unsavedLevel && !Dragging(MusicSlider) && !Dragging(SoundSlider)) SaveLevels();
}

// A missing slider counts as not dragged, so it does not hold back the save.
bool SettingsPanel::Dragging(const Ref<Slider>& slider) {
    const Slider* s = slider.Get();
    return s && s->IsPressed();
}

void SettingsPanel::SaveLevels() {
    _unsavedLevel = false;
    GameSettings::Save();
}

void SettingsPanel::OnDisable() {
    // Closed in the middle of a drag: what it reached is kept.
    if (_unsavedLevel) SaveLevels();
    Subscribe(false);
    // Closed while waiting for a key: the key that comes later is an ordinary key again.
    if (_capturing >= 0) Input::State().CaptureNextKey(nullptr);
    _capturing = -1;
}

std::string SettingsPanel::KeyLabel(InputKey key) {
    if (key == InputKey::Escape) return "Esc";
    return std::string(KeyName(key));
}

void SettingsPanel::RefreshBindings() {
    const KeyBindings b = GameSettings::Bindings();
    // The shorter of the two lists ends the loop. The row whose index equals _capturing shows the
    // waiting text; at -1 no row matches and each shows its key.
    for (size_t i = 0; i < BindingLabels.size() && i < std::size(kKeyActions); ++i)
        if (Text* t = BindingLabels[i].Get())
            t->text = static_cast<int>(i) == _capturing ? LocalizedOrKey("settings.keys.wait") : KeyLabel(b[kKeyActions[i]]);
}

void SettingsPanel::RebindAction(size_t index) {
    // There can be more buttons than actions, and a surplus one does nothing.
    if (index >= std::size(kKeyActions)) return;
    _capturing = static_cast<int>(index);
    // The key may come after the panel has been destroyed, so the callback keeps a Ref and tests
    // it instead of holding `this`.
    Ref<SettingsPanel> self(this);
    Input::State().CaptureNextKey([self, index](InputKey key) {
        if (SettingsPanel* p = self.Get()) p->OnKeyCaptured(index, key);
    });
    // Puts the waiting text on the chosen row, now that _capturing is set.
    RefreshBindings();
}

void SettingsPanel::OnKeyCaptured(size_t index, InputKey key) {
    // Cleared before RefreshBindings, which would otherwise leave the waiting text on this row.
    _capturing = -1;
    const KeyAction action = kKeyActions[index];
    // Escape and Other end the wait without reaching SetBinding, so the old key stays and nothing
    // is logged. For another key, false from SetBinding means it was refused, and the log names
    // the key that remains bound.
    if (key != InputKey::Escape && key != InputKey::Other && !GameSettings::SetBinding(action, key))
        Log::Info("The " + std::string(KeyName(key)) + " key keeps its own meaning; " + std::string(ActionName(action)) +
                  " stays on " + std::string(KeyName(GameSettings::Bindings()[action])));
    RefreshBindings();
}

// Each handler is removed before it may be added, so a second call with true does not make it run
// twice. With false the same walk only removes.
void SettingsPanel::Subscribe(bool on) {
    auto hook = [this, on](const Ref<Toggle>& t, void (SettingsPanel::*handler)(bool)) {
        if (!t) return;
        t->ValueChanged.Remove(this, handler);
        t->Clicked.Remove(this, &SettingsPanel::OnToggleClick);
        if (on) {
            t->ValueChanged.Add(this, handler);
            t->Clicked.Add(this, &SettingsPanel::OnToggleClick);
        }
    };
    hook(FullscreenToggle, &SettingsPanel::OnFullscreen);
    hook(VibrationToggle, &SettingsPanel::OnVibration);
    // Sliders stand apart from the toggles because they get no click sound.
    for (auto [slider, handler] : {std::pair{&MusicSlider, &SettingsPanel::OnMusic}, std::pair{&SoundSlider, &SettingsPanel::OnSound}}) {
        if (!*slider) continue;
        (*slider)->ValueChanged.Remove(this, handler);
        if (on) (*slider)->ValueChanged.Add(this, handler);
    }
    hook(UISoundToggle, &SettingsPanel::OnUISound);
    hook(InverseControl, &SettingsPanel::OnInverse);
    hook(TrackingCamera, &SettingsPanel::OnTracking);
    hook(RussianLanguageToggle, &SettingsPanel::OnRussian);
    hook(EnglishLanguageToggle, &SettingsPanel::OnEnglish);
    if (CloseButton) {
        CloseButton->Clicked.Remove(this, &SettingsPanel::OnCloseButton);
        if (on) CloseButton->Clicked.Add(this, &SettingsPanel::OnCloseButton);
    }
    if (PrivacyPoliceButton) {
        PrivacyPoliceButton->Clicked.Remove(this, &SettingsPanel::OnPrivacy);
        if (on) PrivacyPoliceButton->Clicked.Add(this, &SettingsPanel::OnPrivacy);
    }
    for (size_t i = 0; i < BindingButtons.size(); ++i) {
        tf::Button* b = BindingButtons[i].Get();
        if (!b) continue;
        // A lambda cannot be named to Remove, so everything this panel added to the button goes.
        // The new one copies `i`, which gives each button its own row.
        b->Clicked.RemoveAll(this);
        if (on) b->Clicked.Add(this, [this, i] { RebindAction(i); });
    }
}

void SettingsPanel::OnToggleClick() {
    if (!_clickSounds || !ToggleAudio) return;
    SoundChannels::Route(ToggleAudio.Get(), SoundType::UI);  // a click, on the interface's switch
    ToggleAudio->Play();
}
// A drag moves the level every frame it is heard, and writes the file once, when it ends; a key's
// step is a change of its own.
void SettingsPanel::OnMusic(float v) {
    if (Dragging(MusicSlider)) {
        GameSettings::DragMusicVolume(v);
        // Leaves the saving to Update, or to OnDisable if the panel closes before the slider is
        // let go.
        _unsavedLevel = true;
    } else {
        GameSettings::SetMusicVolume(v);
    }
}
void SettingsPanel::OnSound(float v) {
    if (Dragging(SoundSlider)) {
        GameSettings::DragSoundVolume(v);
        _unsavedLevel = true;
    } else {
        GameSettings::SetSoundVolume(v);
    }
}
void SettingsPanel::OnFullscreen(bool v) {
    GameSettings::SetFullscreen(v);
    // A window that refused keeps its mode, and the toggle shows the mode it has.
    if (FullscreenToggle && Display::Fullscreen() != v) FullscreenToggle->SetIsOnWithoutNotify(Display::Fullscreen());
}
void SettingsPanel::OnVibration(bool v) {
    GameSettings::SetVibration(v);
    // A short rumble says what the setting does.
    if (v) Input::Rumble(0.5f, 0.3f, 0.2f);
}
void SettingsPanel::OnUISound(bool v) { GameSettings::SetUISoundVolume(v); }
void SettingsPanel::OnInverse(bool v) { GameSettings::SetInverseControl(v); }
// On means Look and off means Outrun; OnEnable sets the toggle by the same rule.
void SettingsPanel::OnTracking(bool v) {
    GameSettings::SetTrackingType(v ? TrackingCameraType::Look : TrackingCameraType::Outrun);
}
// Switching off changes nothing: the language is set by the toggle that is switched on.
void SettingsPanel::OnRussian(bool v) {
    if (v) GameSettings::SetLanguage(GameLanguage::Russian);
}
void SettingsPanel::OnEnglish(bool v) {
    if (v) GameSettings::SetLanguage(GameLanguage::English);
}
void SettingsPanel::OnCloseButton() { Close(); }
void SettingsPanel::OnPrivacy() { Application::OpenURL(PrivacyPolicyUrl); }

// ---- links ----

bool IsPlaceholderUrl(const std::string& url) {
    // True for an address not worth offering: an empty one, one without a scheme, or one whose
    // host is local or reserved for examples and tests.
    const size_t scheme = url.find("://");
    if (url.empty() || scheme == std::string::npos) return true;
    std::string host = url.substr(scheme + 3);
    // Cuts off port, path, query and fragment. If none follows, find_first_of gives npos and
    // substr keeps the whole rest.
    host = host.substr(0, host.find_first_of("/:?#"));
    // The names below are in lower case, so Shop.Example has to become shop.example to match.
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.empty() || host == "localhost") return true;
    auto endsWith = [&host](std::string_view tail) {
        // The length is compared first, because with a host shorter than the tail the subtraction
        // would wrap around.
        return host.size() >= tail.size() && host.compare(host.size() - tail.size(), tail.size(), tail) == 0;
    };
    // substr(1) drops the dot, so the bare word test matches as well as shop.test, while mytest
    // does not.
    for (std::string_view reserved : {".example", ".invalid", ".test", ".localhost"})
        if (endsWith(reserved) || host == reserved.substr(1)) return true;
    // The dot put in front lets subdomains match, but not a longer name that merely ends in the
    // same letters.
    for (std::string_view doc : {"example.com", "example.org", "example.net"})
        if (host == doc || endsWith(std::string(".") + std::string(doc))) return true;
    return false;
}

// Makes the same tests as Awake, so it is true when at least one link button stays visible.
// MainMenuLayer::Start relies on this to hide its own button for an empty panel.
bool SocialPanel::HasLinks() const {
    for (size_t i = 0; i < LinkButtons.size(); ++i)
        if (LinkButtons[i] && i < LinkUrls.size() && !IsPlaceholderUrl(LinkUrls[i])) return true;
    return false;
}

void SocialPanel::Fields(FieldList<SocialPanel>& f) {
    f.Inherit<EffectPanel>();
    f.Add("CloseButton", &SocialPanel::CloseButton);
    f.Add("LinkButtons", &SocialPanel::LinkButtons);
    f.Add("LinkUrls", &SocialPanel::LinkUrls);
}

void SocialPanel::Awake() {
    if (CloseButton) CloseButton->Clicked.Add(this, &SocialPanel::OnCloseButton);
    for (size_t i = 0; i < LinkButtons.size(); ++i) {
        if (!LinkButtons[i]) continue;
        // Buttons and addresses are paired by index. A button beyond the end of LinkUrls gets an
        // empty address, which counts as a placeholder, and is hidden.
        std::string url = i < LinkUrls.size() ? LinkUrls[i] : std::string();
        if (IsPlaceholderUrl(url)) {
            LinkButtons[i]->gameObject()->SetActive(false);
            continue;
        }
        // The handler keeps its own copy of the address, and is added under `this` so that
        // OnDestroy can remove it.
        LinkButtons[i]->Clicked.Add(this, [url] { Application::OpenURL(url); });
    }
}

void SocialPanel::OnDestroy() {
    if (CloseButton) CloseButton->Clicked.RemoveAll(this);
    for (auto& b : LinkButtons)
        if (b) b->Clicked.RemoveAll(this);
}

void PrivacyPanel::Fields(FieldList<PrivacyPanel>& f) {
    f.Inherit<EffectPanel>();
    f.Add("CloseButton", &PrivacyPanel::CloseButton);
    f.Add("PolicyButton", &PrivacyPanel::PolicyButton);
    f.Add("PrivacyPolicyUrl", &PrivacyPanel::PrivacyPolicyUrl);
}

// These handlers stay from Awake to OnDestroy, unlike those of SettingsPanel, since there are no
// widget values to fill in at each enable.
void PrivacyPanel::Awake() {
    if (CloseButton) CloseButton->Clicked.Add(this, &PrivacyPanel::OnCloseButton);
    if (PolicyButton) PolicyButton->Clicked.Add(this, &PrivacyPanel::OnPolicy);
}

void PrivacyPanel::OnDestroy() {
    if (CloseButton) CloseButton->Clicked.RemoveAll(this);
    if (PolicyButton) PolicyButton->Clicked.RemoveAll(this);
}

void PrivacyPanel::OnPolicy() { Application::OpenURL(PrivacyPolicyUrl); }

TF_REGISTER_COMPONENT(EffectPanel);
TF_REGISTER_COMPONENT(SettingsPanel);
TF_REGISTER_COMPONENT(SocialPanel);
TF_REGISTER_COMPONENT(PrivacyPanel);

}  // namespace tf
