// The game's real sounds mixed into a captured stream, frame by frame, as the sound card would get it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/audio/audio_manager.h"
#include "game/audio/audio_source_controller.h"
#include "game/audio/sound_type.h"
#include "game/data/game_settings.h"
#include "game/effects/showhide/audio_show_hide.h"
#include "tests/game/audio/audio_fixture.h"

namespace tf {
namespace {

// Mixes each frame's real time into a buffer instead of a sound card.
class CaptureService final : public RuntimeService {
public:
    void EndFrame() override {
        _due += Time::UnscaledDeltaTime() * kAudioRate;
        const int frames = static_cast<int>(_due);
        _due -= frames;
        if (frames <= 0) return;
        const size_t at = samples.size();
        samples.resize(at + 2 * static_cast<size_t>(frames));
        Audio::GetMixer().Mix(samples.data() + at, frames);
    }
    // RMS over [from, to) seconds of the capture.
    double Rms(double from, double to) const {
        const size_t a = std::min(samples.size(), 2 * static_cast<size_t>(from * kAudioRate));
        const size_t b = std::min(samples.size(), 2 * static_cast<size_t>(to * kAudioRate));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
    }
    float Peak(size_t from = 0) const {
        float p = 0;
        for (size_t i = from; i < samples.size(); ++i) p = std::max(p, std::fabs(samples[i]));
        return p;
    }
    std::vector<float> samples;

private:
    double _due = 0;
};

class CapturedMixTest : public test::AudioTest {
protected:
    CapturedMixTest() : test::AudioTest(false) {
        Audio::UseNullDevice();  // 48 kHz, and nothing else moves the voices on
        capture = w.rt.AddService(std::make_unique<CaptureService>());
    }
    static ClipPtr Sound(const std::string& name) {
        ClipPtr clip = AudioClips::Get(test::ContentDir() + "/sounds/" + name + ".json");
        EXPECT_GT(clip->Frames(), 0) << name;
        return clip;
    }
    CaptureService* capture = nullptr;
};

struct Hold {
    double from, to;
};

TEST_F(CapturedMixTest, EngineLoopStartsAndStopsWithTheControls) {
    // the main engine's loop on a controller, faded by the show/hide the flame uses
    GameObject* engine = GameObject::Create("MainEngineSound");
    AudioSource* source = engine->AddComponent<AudioSource>();
    source->SetClip(Sound("engine"));
    source->SetLoop(true);
    auto* controller = engine->AddComponent<AudioSourceController>();
    auto* fx = GameObject::Create("MainEngineFlame")->AddComponent<AudioSourceControlledShowHide>();
    fx->SetVolumeDuration(0.1f);
    fx->SetAudio(controller);

    const Hold holds[] = {{0.5, 1.5}, {2.0, 2.6}, {3.0, 3.5}};
    const double end = 4.0;
    for (double t = 0; t < end; t += 0.02) {
        bool held = false;
        for (const Hold& h : holds) held |= t >= h.from - 1e-9 && t < h.to - 1e-9;
        if (held) {
            fx->Show();
        } else {
            fx->Hide();
        }
        w.Frame(0.02f);
    }
    // energy while held (after the fade in), near silence once the fade out is over
    for (const Hold& h : holds) {
        SCOPED_TRACE(h.from);
        EXPECT_GT(capture->Rms(h.from + 0.12, h.to), 0.02);
    }
    const Hold quiet[] = {{0.0, 0.5}, {1.62, 2.0}, {2.72, 3.0}, {3.62, end}};
    for (const Hold& q : quiet) {
        SCOPED_TRACE(q.from);
        EXPECT_LT(capture->Rms(q.from, q.to), 1e-4);
    }
    EXPECT_LT(capture->Peak(), 0.999f);  // never clipped
}

TEST_F(CapturedMixTest, EverythingAtOnceDoesNotClip) {
    // the engines and the music run; impacts, the wreck, chimes and clicks pile on top
    for (const char* loop : {"engine", "thruster", "thruster", "music_menu", "ambience_level", "wind"})
        AudioManager::PlaySound(Sound(loop), 1, true, SoundType::Sound);
    const char* shots[] = {"hit_heavy", "hit",   "hit_light",      "hit_heavy", "hit",    "landing",
                           "hit",       "hit_heavy", "hit_light",  "hit",       "explosion", "damage_warning",
                           "star",      "star",  "click",          "toggle",    "click",  "whoosh",
                           "toggle",    "pickup"};
    int frame = 0;
    for (const char* shot : shots) {
        AudioManager::PlaySound(Sound(shot), 1, false, SoundType::Sound);
        if (++frame % 2 == 0) w.Frame(0.01f);  // a few arrive in the same frame
    }
    w.Frames(100, 0.02f);
    EXPECT_GT(capture->Rms(0, 0.5), 0.03);
    EXPECT_LT(capture->Peak(), 0.999f);
}

// How a sound is played: straight from its source (the result's stars, a door's beep), on the
// interface's channel, or through a controller that applies the level itself.
enum class Way { Straight, RoutedToUI, Controlled };

struct LevelCase {
    const char* name;
    Way way;
    float sound;  // the sound volume setting
    bool ui;      // the interface sounds switch
    float factor;  // of the amplitude the star has with everything at full
};

TEST_F(CapturedMixTest, EveryGameSoundFollowsTheSoundVolume) {
    const LevelCase cases[] = {
        {"straight at full", Way::Straight, 1, true, 1},
        {"straight at half", Way::Straight, 0.5f, true, 0.5f},
        {"straight at zero", Way::Straight, 0, true, 0},
        {"controlled at half (scaled once)", Way::Controlled, 0.5f, true, 0.5f},
        {"controlled at zero", Way::Controlled, 0, true, 0},
        {"interface, sound at zero", Way::RoutedToUI, 0, true, 1},
        {"interface switched off", Way::RoutedToUI, 1, false, 0},
    };
    const ClipPtr star = Sound("star");
    const size_t length = 2 * static_cast<size_t>(star->Frames());
    std::vector<float> reference;
    float peak = 0;
    w.Frames(50, 0.02f);  // silence first: a limiter still recovering from earlier sounds would bend the reference
    for (const LevelCase& k : cases) {
        SCOPED_TRACE(k.name);
        GameSettings::SetSoundVolume(k.sound);
        GameSettings::SetUISoundVolume(k.ui);
        GameObject* go = GameObject::Create("Stars");
        AudioSource* source = go->AddComponent<AudioSource>();
        source->SetClip(star);
        source->SetVolume(0.5f);  // below the limiter, so the level alone sets the amplitude
        if (k.way == Way::RoutedToUI) SoundChannels::Route(source, SoundType::UI);
        AudioSourceController* controller =
            k.way == Way::Controlled ? go->AddComponent<AudioSourceController>() : nullptr;
        const size_t from = capture->samples.size();
        if (controller) {
            controller->Play();
        } else {
            source->Play();
        }
        while (capture->samples.size() < from + length) w.Frame(0.02f);
        std::vector<float> heard(capture->samples.begin() + static_cast<std::ptrdiff_t>(from),
                                 capture->samples.begin() + static_cast<std::ptrdiff_t>(from + length));
        Destroy(go);
        w.Frame(0.02f);
        if (reference.empty()) {
            reference = heard;
            peak = capture->Peak(from);
            ASSERT_GT(peak, 0.05f);
            ASSERT_LT(peak, Mixer::kCeiling);
        }
        double worst = 0;
        for (size_t i = 0; i < length; ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(heard[i]) - k.factor * reference[i]));
        EXPECT_LT(worst, 1e-3 * peak);  // a level applied twice (or not at all) is off by a quarter of it or more
    }
    GameSettings::SetSoundVolume(1);
    GameSettings::SetUISoundVolume(true);
}

}  // namespace
}  // namespace tf
