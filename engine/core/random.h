#pragma once
// The one seedable uniform random source of the game.
#include <cstdint>

namespace tf {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform in [a, b], both ends included.
    static float Range(float a, float b);
    // Uniform in [a, b). An empty range (b <= a) holds no number: it is refused with a warning,
    // draws nothing and returns a.
    static int Range(int a, int b);
    // Uniform in [0, 1], both ends included.
    static float Value();
    static uint32_t NextU32();
};

}  // namespace tf
