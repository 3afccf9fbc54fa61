/*
 * Renders a JSON sound description into a mono clip at kAudioRate. The top level gives the
 * duration, a volume and a list of layers; each layer is checked in full, then generated sample by
 * sample as noise or a tone, filtered, shaped by an envelope and added to a shared buffer. Any
 * fault is thrown as a Bad naming its field and caught in SynthesizeSound, which reports it
 * through the FieldContext. The clip is written only after every layer has succeeded, so a failure
 * leaves it as it was.
 */
#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/content_error.h"

namespace tf {
namespace {

using nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;
// Also bounds the buffer, to 60 × 48000 = 2,880,000 samples.
constexpr double kMaxDuration = 60.0;

// A fault and the field it was met in ("layers[1].frequency").
struct Bad {
    std::string field;
    std::string what;
};

// Refuses unlisted keys, so a misspelt field is an error and not a silent default. A non-empty
// `where` ends in a dot, ready for the key to follow.
void CheckKeys(const json& obj, const std::string& where, std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            throw Bad{where + it.key(), "unknown field"};
}

// A missing key gives the fallback without a range check; a present one must lie within lo to hi.
// With loOpen, lo itself is refused too, as frequencies need because Sweep divides by them.
double Number(const json& obj, const std::string& where, const char* key, double fallback, double lo, double hi,
              bool loOpen = false) {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    if (!v.is_number()) throw Bad{where + key, "expected a number"};
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || (loOpen && d <= lo) || d > hi) {
        std::ostringstream s;
        s << "expected a number " << (loOpen ? "above " : "from ") << lo << " to " << hi;
        throw Bad{where + key, s.str()};
    }
    return d;
}

// A value of the wrong type and an unlisted word get the same error, which spells out the allowed
// words.
std::string Text(const json& obj, const std::string& where, const char* key, const std::string& fallback,
                 std::initializer_list<const char*> allowed) {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    std::string list;
    for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + "\"" + a + "\"";
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return s == a; })) return s;
    }
    throw Bad{where + key, "expected one of " + list};
}

// Small, fast and the same everywhere.
struct Noise {
    uint64_t state;
    // The added constant keeps seed 0 from starting at state 0, where the shifts and xors would
    // stay forever.
    explicit Noise(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    double Next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 53 bits fit a double exactly; scaled, they run from -1 to just under 1.
        return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
};

// Times are in seconds from the layer's start. With attack 0.1, decay 0.1 and sustain 0.5, the
// level is 0.5 at 0.05 s and 0.75 at 0.15 s.
struct Envelope {
    double attack = 0, decay = 0, sustain = 1, release = 0;
    double At(double t, double length) const {
        double level;
        if (attack > 0 && t < attack) level = t / attack;
        else if (decay > 0 && t < attack + decay) level = 1.0 + (sustain - 1.0) * (t - attack) / decay;
        else level = sustain;
        const double releaseStart = length - release;
        // Release multiplies whatever level the earlier stages give, so it may overlap them. With
        // length 1 and release 0.2, t = 0.9 halves the level; a release longer than the layer
        // starts it below full level.
        if (release > 0 && t > releaseStart) level *= std::max(0.0, (length - t) / release);
        return level;
    }
};

// Biquad from the usual cookbook formulas, recomputed as the cutoff sweeps.
struct Filter {
    enum Kind { Low, High, Band } kind = Low;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x, double cutoff, double q, double rate) {
        // Cutoffs are accepted up to half the rate but held to 0.45 of it here, 21600 Hz at 48000,
        // to keep the filter off the edge of its range.
        const double w = kTwoPi * std::min(cutoff, rate * 0.45) / rate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double b0, b1, b2;
        switch (kind) {
            case Low: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = b0; break;
            case High: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = b0; break;
            case Band: default: b0 = alpha; b1 = 0; b2 = -alpha; break;
        }
        const double a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        // The older sample is overwritten first; the other order would lose the previous value.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Moves by equal ratios, as pitch is heard: from 200 to 800 the halfway point is 400, not 500.
// Both ends must be above zero.
double Sweep(double from, double to, double u) { return from * std::pow(to / from, u); }

// Adds one layer into `mix`, which already spans the whole duration. All fields are checked before
// the first sample is made.
void RenderLayer(const json& layer, const std::string& where, double duration, std::vector<float>& mix) {
    if (!layer.is_object()) throw Bad{where.substr(0, where.size() - 1), "expected an object"};
    CheckKeys(layer, where,
              {"source", "color", "seed", "wave", "frequency", "frequency_end", "volume", "delay", "length", "envelope",
               "filter"});
    // Tested apart from Text, which would answer a missing key with the empty fallback.
    if (!layer.contains("source")) throw Bad{where + "source", "missing (\"noise\" or \"tone\")"};
    const std::string source = Text(layer, where, "source", "", {"noise", "tone"});
    const double rate = kAudioRate;
    const double nyquist = rate / 2;
    const double volume = Number(layer, where, "volume", 1.0, 0.0, 4.0);
    const double delay = Number(layer, where, "delay", 0.0, 0.0, duration);
    // By default a layer fills the time left after its delay, and it may not run past the end of
    // the sound.
    const double length = Number(layer, where, "length", duration - delay, 0.0, duration - delay);

    const bool noise = source == "noise";
    std::string color = "white", wave = "sine";
    uint64_t seed = 1;
    double f0 = 440, f1 = 440;
    if (noise) {
        color = Text(layer, where, "color", "white", {"white", "pink", "brown"});
        if (layer.contains("seed")) {
            // Negative numbers and fractions fail here, and so does 1.0, which JSON parses as a
            // float.
            if (!layer["seed"].is_number_unsigned()) throw Bad{where + "seed", "expected a whole number"};
            seed = layer["seed"].get<uint64_t>();
        }
        for (const char* k : {"wave", "frequency", "frequency_end"})
            if (layer.contains(k)) throw Bad{where + k, "only tones have it"};
    } else {
        wave = Text(layer, where, "wave", "sine", {"sine", "square", "saw", "triangle"});
        if (!layer.contains("frequency")) throw Bad{where + "frequency", "missing"};
        f0 = Number(layer, where, "frequency", 440, 0.0, nyquist, true);
        // Without an end frequency it equals the start, so the sweep stays constant.
        f1 = Number(layer, where, "frequency_end", f0, 0.0, nyquist, true);
        for (const char* k : {"color", "seed"})
            if (layer.contains(k)) throw Bad{where + k, "only noise has it"};
    }

    Envelope env;
    if (layer.contains("envelope")) {
        const json& e = layer["envelope"];
        const std::string w = where + "envelope.";
        if (!e.is_object()) throw Bad{where + "envelope", "expected an object"};
        CheckKeys(e, w, {"attack", "decay", "sustain", "release"});
        env.attack = Number(e, w, "attack", 0, 0, kMaxDuration);
        env.decay = Number(e, w, "decay", 0, 0, kMaxDuration);
        env.sustain = Number(e, w, "sustain", 1, 0, 1);
        env.release = Number(e, w, "release", 0, 0, kMaxDuration);
    }

    bool filtered = false;
    Filter filter;
    double c0 = 0, c1 = 0, q = 0.7071;
    if (layer.contains("filter")) {
        const json& f = layer["filter"];
        const std::string w = where + "filter.";
        if (!f.is_object()) throw Bad{where + "filter", "expected an object"};
        CheckKeys(f, w, {"type", "cutoff", "cutoff_end", "q"});
        const std::string type = Text(f, w, "type", "lowpass", {"lowpass", "highpass", "bandpass"});
        filter.kind = type == "lowpass" ? Filter::Low : type == "highpass" ? Filter::High : Filter::Band;
        if (!f.contains("cutoff")) throw Bad{w + "cutoff", "missing"};
        c0 = Number(f, w, "cutoff", 1000, 0.0, nyquist, true);
        c1 = Number(f, w, "cutoff_end", c0, 0.0, nyquist, true);
        q = Number(f, w, "q", q, 0.05, 30.0);
        filtered = true;
    }

    const auto first = static_cast<size_t>(std::llround(delay * rate));
    // Delay and length are rounded separately and could overrun by a frame: 1.5 frames each round
    // to 2 and 2 in a 3-frame buffer, so count is cut to 1. The inner min keeps the unsigned
    // subtraction from wrapping.
    const auto count = std::min(static_cast<size_t>(std::llround(length * rate)), mix.size() - std::min(first, mix.size()));
    Noise rng(seed);
    double pink[7] = {0, 0, 0, 0, 0, 0, 0}, brown = 0, phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Runs from 0 on the first sample to exactly 1 on the last, so sweeps reach their end
        // value; a single sample stays at 0.
        const double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        double s;
        if (noise) {
            const double white = rng.Next();
            if (color == "white") {
                s = white;
            } else if (color == "pink") {  // Paul Kellet's economy filter
                pink[0] = 0.99886 * pink[0] + white * 0.0555179;
                pink[1] = 0.99332 * pink[1] + white * 0.0750759;
                pink[2] = 0.96900 * pink[2] + white * 0.1538520;
                pink[3] = 0.86650 * pink[3] + white * 0.3104856;
                pink[4] = 0.55000 * pink[4] + white * 0.5329522;
                pink[5] = -0.7616 * pink[5] - white * 0.0168980;
                s = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + white * 0.5362) * 0.11;
                // Set after the sum, so this term enters one sample late.
                pink[6] = white * 0.115926;
            } else {
                // A leaky running sum: dividing by 1.02 keeps it within -1 to 1 instead of
                // drifting away.
                brown = (brown + 0.02 * white) / 1.02;
                s = brown * 3.5;
            }
        } else {
            const double p = phase - std::floor(phase);
            if (wave == "sine") s = std::sin(kTwoPi * p);
            else if (wave == "square") s = p < 0.5 ? 1.0 : -1.0;
            else if (wave == "saw") s = 2.0 * p - 1.0;
            else s = 1.0 - 4.0 * std::abs(p - 0.5);
            // Summing the phase step by step keeps the wave continuous while its frequency sweeps.
            phase += Sweep(f0, f1, u) / rate;
            // Only whole cycles are dropped, so the wave does not jump and the phase keeps its
            // precision.
            if (phase > 1e6) phase -= std::floor(phase);
        }
        // Filtering comes before volume and envelope, so the fade also covers the filter's
        // ringing.
        if (filtered) s = filter.Run(s, Sweep(c0, c1, u), q, rate);
        mix[first + i] += static_cast<float>(s * volume * env.At(t, length));
    }
}

}  // namespace

bool SynthesizeSound(const std::string& jsonText, AudioClip& out, FieldContext& c) {
    try {
        json doc;
        try {
            doc = json::parse(jsonText);
        } catch (const json::parse_error& e) {
            throw Bad{"", std::string("not valid JSON (") + e.what() + ")"};
        }
        if (!doc.is_object()) throw Bad{"", "expected an object"};
        CheckKeys(doc, "", {"duration", "volume", "layers"});
        if (!doc.contains("duration")) throw Bad{"duration", "missing"};
        const double duration = Number(doc, "", "duration", 1, 0.0, kMaxDuration, true);
        const double volume = Number(doc, "", "volume", 1.0, 0.0, 4.0);
        if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
            throw Bad{"layers", "expected a list of at least one layer"};
        std::vector<float> mix(static_cast<size_t>(std::llround(duration * kAudioRate)), 0.0f);
        const json& layers = doc["layers"];
        for (size_t i = 0; i < layers.size(); ++i)
            RenderLayer(layers[i], "layers[" + std::to_string(i) + "].", duration, mix);
        // Layers are summed freely and limited only here, after the overall volume, so a low
        // volume can bring a loud sum back into range.
        for (float& s : mix) s = std::clamp(s * static_cast<float>(volume), -1.0f, 1.0f);
        out.sampleRate = kAudioRate;
        out.channels = 1;
        out.samples = std::move(mix);
        return true;
    } catch (const Bad& b) {
        // An empty field marks a fault in the document as a whole, reported without a member name.
        if (b.field.empty()) {
            c.Error(b.what);
        } else {
            auto scope = c.Member(b.field);
            c.Error(b.what);
        }
    } catch (const json::exception& e) {
        c.Error(e.what());
    }
    return false;
}

// The file is read whole before parsing. Errors carry the path through the FieldContext, and
// out.name is left for the caller to set.
bool SynthesizeSoundFile(const std::string& path, AudioClip& out, std::vector<LoadError>* errors) {
    FieldContext c(path, errors);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        c.Error("cannot read the file");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return SynthesizeSound(ss.str(), out, c);
}

}  // namespace tf
