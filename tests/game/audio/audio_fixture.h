#pragma once
// A headless world with fresh settings and the null audio device, plus a simulated pause that
// announces what the pause control announces.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/app.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "game/audio/audio_pause_events.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/event_access.h"

namespace tf::test {

class AudioTest : public ::testing::Test {
protected:
    explicit AudioTest(bool nullDevice = true) {
        if (nullDevice) {
            AppOptions headless;
            headless.headless = true;
            std::string error;
            EXPECT_TRUE(SetUpAudioForRun(headless, w.rt, &error)) << error;
        }
    }
    ~AudioTest() override { Time::SetTimeScale(1); }

    // A clip of the given length (the null device keeps time without samples).
    static ClipPtr Clip(double seconds) { return MakeSilentClip("test", seconds); }

    AudioSource* MakeSource(double seconds, float volume = 1, float pitch = 1, bool loop = false) {
        AudioSource* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->SetClip(Clip(seconds));
        s->SetVolume(volume);
        s->SetPitch(pitch);
        s->SetLoop(loop);
        return s;
    }

    // The time scale as the pause control sets and announces it.
    static void Scale(float s) {
        Time::SetTimeScale(s);
        test::RaiseAsOwner(AudioPauseEvents::TimeScaleChanged, s);
    }
    // A smooth pause: down to 0 over 0.1 s of real time, then Paused(true).
    void PauseSmoothly() {
        for (float s = 0.8f; s > 0.01f; s -= 0.2f) {
            Scale(s);
            w.Frame(0.02f);
        }
        Scale(0);
        test::RaiseAsOwner(AudioPauseEvents::Paused, true);
    }
    // A smooth resume: Paused(false) first, then up to 1 over one second.
    void ResumeSmoothly() {
        test::RaiseAsOwner(AudioPauseEvents::Paused, false);
        for (int i = 1; i <= 50; ++i) {
            Scale(static_cast<float>(i) / 50.0f);
            w.Frame(0.02f);
        }
    }

    TempDataFolder folder;
    TestWorld w;
};

}  // namespace tf::test
