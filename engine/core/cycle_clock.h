#pragma once
// A clock cheap enough to read around every physics step. On x86-64 it reads the time-stamp
// counter (a few nanoseconds, where a system clock read costs tens of them on virtual machines);
// ticks become seconds by the rate seen against the steady clock since the first read.
#include <chrono>
#include <cstdint>

// The compiler's built-in, not <x86intrin.h>: this header reaches most of the tree through
// runtime.h, and the intrinsics headers are large.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TF_CYCLE_CLOCK_TSC 1
#endif

namespace tf::cycle_clock {

inline uint64_t SteadyNanos() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct Origin {
    uint64_t ticks, nanos;
};
Origin& TheOrigin();  // taken at the first read

inline uint64_t Now() {
#ifdef TF_CYCLE_CLOCK_TSC
    return __builtin_ia32_rdtsc();
#else
    return SteadyNanos();
#endif
}

// Seconds in a span of ticks. Exact without the counter; with it, as good as the time since the
// first read is long against the span of a steady clock read.
double Seconds(uint64_t ticks);

}  // namespace tf::cycle_clock
