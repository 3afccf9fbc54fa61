#pragma once
// Where the mixer's sound goes: the sound card through SDL, or nowhere (headless runs and
// tests) while playback still keeps time, each voice moving on by the frame's real time.
#include <memory>

#include "engine/audio/mixer.h"

namespace tf {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Once per frame with the frame's unscaled time step.
    virtual void Advance(double unscaledDeltaTime) = 0;
    virtual bool IsNull() const = 0;
};

class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(Mixer& mixer) : _mixer(mixer) {}
    void Advance(double unscaledDeltaTime) override { _mixer.Advance(unscaledDeltaTime); }
    bool IsNull() const override { return true; }

private:
    Mixer& _mixer;
};

// Plays through SDL's default output; the mixer runs on SDL's audio thread.
class SdlAudioDevice final : public AudioDevice {
public:
    // Null when no sound card can be opened (with a log line).
    static std::unique_ptr<SdlAudioDevice> Open(Mixer& mixer);
    ~SdlAudioDevice() override;
    void Advance(double) override {}
    bool IsNull() const override { return false; }

private:
    SdlAudioDevice(Mixer& mixer, unsigned device) : _mixer(mixer), _device(device) {}
    static void Callback(void* self, unsigned char* stream, int bytes);
    [[maybe_unused]] Mixer& _mixer;  // the callback reaches it through its user data
    unsigned _device;
};

// The game's one mixer and its current device (null until a real one is opened).
class Audio {
public:
    static Mixer& GetMixer();
    static AudioDevice& Device();
    // Opens the sound card; false (and the null device stays) when there is none.
    static bool OpenSdlDevice();
    static void UseNullDevice();
    static void Advance(double unscaledDeltaTime) { Device().Advance(unscaledDeltaTime); }
};

}  // namespace tf
