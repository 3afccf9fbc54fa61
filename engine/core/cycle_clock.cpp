/*
 * Fixes a starting point on both clocks and turns tick spans into seconds by the counter's average
 * rate since then.
 */
#include "engine/core/cycle_clock.h"

namespace tf::cycle_clock {

Origin& TheOrigin() {
    static Origin origin{Now(), SteadyNanos()};
    return origin;
}

double Seconds(uint64_t ticks) {
#ifdef TF_CYCLE_CLOCK_TSC
    const Origin& o = TheOrigin();
    const uint64_t dt = Now() - o.ticks;
    const uint64_t dn = SteadyNanos() - o.nanos;
    // Without elapsed time on both clocks there is no rate yet.
    if (dt == 0 || dn == 0) return 0;
    return static_cast<double>(ticks) * (static_cast<double>(dn) * 1e-9 / static_cast<double>(dt));
#else
    return static_cast<double>(ticks) * 1e-9;
#endif
}

}  // namespace tf::cycle_clock
