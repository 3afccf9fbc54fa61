#pragma once
// Sounds the game ships as small descriptions instead of recordings: layers of noise and tones,
// each with an envelope and an optional sweeping filter, summed into one mono clip.
//
//   { "duration": 0.6, "volume": 0.8,
//     "layers": [
//       { "source": "noise", "color": "brown", "seed": 3,
//         "envelope": { "attack": 0.005, "decay": 0.15, "sustain": 0.4, "release": 0.3 },
//         "filter": { "type": "lowpass", "cutoff": 1800, "cutoff_end": 250, "q": 0.9 } },
//       { "source": "tone", "wave": "sine", "frequency": 90, "frequency_end": 40, "volume": 0.6,
//         "delay": 0.02 } ] }
//
// source: "noise" (color "white", "pink" or "brown"; seed) or "tone" (wave "sine", "square",
// "saw" or "triangle"; frequency and frequency_end in Hz, swept exponentially). Every layer may
// have volume (default 1), delay and length in seconds (default: to the end), envelope (ADSR;
// times in seconds, sustain a level; release ends with the layer) and filter ("lowpass",
// "highpass" or "bandpass"; cutoff, cutoff_end, q). The sum is scaled by volume and clipped.
// Synthesis is deterministic: the same description always gives the same samples.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/content_error.h"

namespace tf {

// Raised whenever a change to the synthesis changes the samples a description gives: clips cached
// on disk by an older synthesizer are then made again.
inline constexpr int kSoundSynthVersion = 1;

// Faults go through `c`, which names the description's file, under the field at fault
// ("layers[1].frequency: expected a number above 0 to 24000").
bool SynthesizeSound(const std::string& jsonText, AudioClip& out, FieldContext& c);
bool SynthesizeSoundFile(const std::string& path, AudioClip& out, std::vector<LoadError>* errors);

}  // namespace tf
