/*
 * Owns the process-wide mixer and the device that drives it. The null device steps the mixer from
 * the game's frame, while the SDL one pulls samples through a callback on SDL's audio thread.
 */
#include "engine/audio/audio_device.h"

#include <SDL2/SDL.h>

#include "engine/core/log.h"

namespace tf {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound: ") + SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = &mixer;
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        Log::Warning(std::string("No sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused, so the mixer learns the real rate before the first callback asks
    // for samples.
    mixer.SetOutputRate(have.freq);
    std::unique_ptr<SdlAudioDevice> out(new SdlAudioDevice(mixer, device));
    SDL_PauseAudioDevice(device, 0);
    return out;
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* mixer, unsigned char* stream, int bytes) {
    void* data = stream;
    // One stereo frame is two floats, so 8192 bytes make 1024 frames.
    static_cast<Mixer*>(mixer)->Mix(static_cast<float*>(data), bytes / static_cast<int>(2 * sizeof(float)));
}

namespace {
struct AudioGlobals {
    Mixer mixer;
    // Declared after the mixer and so destroyed before it, which closes the device while its mixer
    // still exists.
    std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>(mixer);
};
AudioGlobals& Globals() {
    static AudioGlobals g;
    return g;
}
}  // namespace

Mixer& Audio::GetMixer() { return Globals().mixer; }
AudioDevice& Audio::Device() { return *Globals().device; }

bool Audio::OpenSdlDevice() {
    AudioGlobals& g = Globals();
    if (!g.device->IsNull()) return true;
    auto device = SdlAudioDevice::Open(g.mixer);
    if (!device) return false;
    g.device = std::move(device);
    return true;
}

void Audio::UseNullDevice() {
    AudioGlobals& g = Globals();
    g.device = std::make_unique<NullAudioDevice>(g.mixer);
    g.mixer.SetOutputRate(kAudioRate);
}

}  // namespace tf
