#pragma once
// Loudness of a stereo float stream the way broadcast meters read it: K-weighted, gated
// integrated loudness in LUFS, and true peak in dBTP from a 4x oversampled signal.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <vector>

namespace tf::test {

// Interleaved stereo at `rate` frames per second.
struct StereoSignal {
    std::vector<float> samples;
    int rate = 48000;
    size_t Frames() const { return samples.size() / 2; }
};

namespace loudness_detail {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double Run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages (a high shelf for the head, then a high pass), designed for any
// rate from their analogue prototypes.
inline std::vector<Biquad> KWeighting(int rate) {
    const double fs = rate;
    std::vector<Biquad> stages;
    {
        const double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(std::numbers::pi * f0 / fs);
        const double vh = std::pow(10.0, g / 20.0), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        stages.push_back({(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0});
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / fs);
        const double a0 = 1.0 + k / q + k * k;
        stages.push_back({1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0});
    }
    return stages;
}

inline double BlockLoudness(double meanSquareSum) { return -0.691 + 10.0 * std::log10(meanSquareSum); }

}  // namespace loudness_detail

constexpr double kSilence = -std::numeric_limits<double>::infinity();

// Mean-square power of both K-weighted channels over 400 ms blocks stepped by 100 ms.
inline std::vector<double> GatingBlocks(const StereoSignal& s, double blockSeconds = 0.4) {
    using namespace loudness_detail;
    const size_t frames = s.Frames();
    std::vector<double> weighted[2];
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<Biquad> k = KWeighting(s.rate);
        weighted[ch].resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            double x = s.samples[2 * i + static_cast<size_t>(ch)];
            for (Biquad& stage : k) x = stage.Run(x);
            weighted[ch][i] = x * x;
        }
    }
    const auto block = static_cast<size_t>(blockSeconds * s.rate);
    const auto step = static_cast<size_t>(0.1 * s.rate);
    std::vector<double> blocks;
    for (size_t at = 0; block > 0 && at + block <= frames; at += step) {
        double sum = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = at; i < at + block; ++i) sum += weighted[ch][i];
        blocks.push_back(sum / static_cast<double>(block));
    }
    return blocks;
}

// Integrated loudness with the absolute (-70 LUFS) and relative (-10 LU) gates.
inline double IntegratedLoudness(const StereoSignal& s) {
    using namespace loudness_detail;
    const std::vector<double> blocks = GatingBlocks(s);
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double z : blocks)
            if (z > 0 && BlockLoudness(z) > gate) {
                sum += z;
                ++n;
            }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return kSilence;
    const double relative = gatedMean(BlockLoudness(absolute) - 10.0);
    return relative > 0 ? BlockLoudness(relative) : kSilence;
}

// Loudness of the part between two times, ungated (for comparing one sound with another).
inline double LoudnessBetween(const StereoSignal& s, double from, double to) {
    StereoSignal part;
    part.rate = s.rate;
    const size_t a = std::min(s.Frames(), static_cast<size_t>(from * s.rate));
    const size_t b = std::min(s.Frames(), static_cast<size_t>(to * s.rate));
    part.samples.assign(s.samples.begin() + static_cast<std::ptrdiff_t>(2 * a),
                        s.samples.begin() + static_cast<std::ptrdiff_t>(2 * b));
    const std::vector<double> blocks = GatingBlocks(part, static_cast<double>(b - a) / s.rate);
    return blocks.empty() || blocks.front() <= 0 ? kSilence : loudness_detail::BlockLoudness(blocks.front());
}

// The highest peak of the signal rebuilt at four times its rate (a windowed-sinc interpolator),
// in dB relative to full scale.
inline double TruePeak(const StereoSignal& s) {
    constexpr int kFactor = 4, kTapsPerPhase = 12;
    constexpr int kTaps = kFactor * kTapsPerPhase;
    std::vector<double> h(kTaps);
    const double centre = (kTaps - 1) / 2.0;
    for (int n = 0; n < kTaps; ++n) {
        const double t = (n - centre) / kFactor;
        const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (n + 0.5) / kTaps);
        h[static_cast<size_t>(n)] = sinc * window;
    }
    const auto frames = static_cast<ptrdiff_t>(s.Frames());
    double peak = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (ptrdiff_t i = 0; i < frames; ++i) {
            for (int phase = 0; phase < kFactor; ++phase) {
                double y = 0;
                for (int k = phase; k < kTaps; k += kFactor) {
                    const ptrdiff_t j = i - (k - phase) / kFactor + kTapsPerPhase / 2;
                    if (j >= 0 && j < frames) y += h[static_cast<size_t>(k)] * s.samples[2 * static_cast<size_t>(j) + static_cast<size_t>(ch)];
                }
                peak = std::max(peak, std::fabs(y));
            }
            peak = std::max(peak, static_cast<double>(std::fabs(s.samples[2 * static_cast<size_t>(i) + static_cast<size_t>(ch)])));
        }
    }
    return peak > 0 ? 20.0 * std::log10(peak) : kSilence;
}

inline double SamplePeak(const StereoSignal& s) {
    float peak = 0;
    for (float x : s.samples) peak = std::max(peak, std::fabs(x));
    return peak > 0 ? 20.0 * std::log10(peak) : kSilence;
}

}  // namespace tf::test
