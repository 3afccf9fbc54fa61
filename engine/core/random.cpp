/*
 * Draws every number from one shared Mersenne Twister, so reseeding restarts the sequence for all
 * callers.
 */
#include "engine/core/random.h"

#include <random>
#include <string>

#include "engine/core/log.h"

namespace tf {
namespace {
std::mt19937& Engine() {
    static std::mt19937 engine(12345u);
    return engine;
}
}  // namespace

void Random::InitState(uint64_t seed) {
    // Both halves are used, so seeds differing only above bit 31 still count as different input.
    std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    Engine().seed(seq);
}

uint32_t Random::NextU32() { return Engine()(); }

// Spelled out rather than std::uniform_*_distribution so a seed gives the same numbers with every
// standard library.
float Random::Value() { return static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0); }

float Random::Range(float a, float b) {
    const double u = static_cast<double>(NextU32()) / 4294967295.0;
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

int Random::Range(int a, int b) {
    if (b <= a) {
        Log::Warning("Random.Range: the range [" + std::to_string(a) + ", " + std::to_string(b) +
                     ") holds no number; " + std::to_string(a) + " is returned");
        return a;
    }
    // Widened first, since b - a can overflow an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Multiply and shift scales the draw without division: for [0, 6), 3000000000 * 6 >> 32 gives
    // 4.
    return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

}  // namespace tf
