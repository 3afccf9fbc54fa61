#pragma once
// A point in time as a tick count: 100-nanosecond intervals since 0001-01-01 00:00:00 of the
// proleptic Gregorian calendar, no time zone applied. The zero timestamp is 0 ticks.
#include <chrono>
#include <cstdint>

namespace tf {

struct Timestamp {
    int64_t Ticks = 0;

    // Ticks from 0001-01-01 to the Unix epoch.
    static constexpr int64_t UnixEpochTicks = 621355968000000000LL;

    static Timestamp FromSystemTime(std::chrono::system_clock::time_point time) {
        auto since = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
            time.time_since_epoch());
        return Timestamp{UnixEpochTicks + since.count()};
    }
    static Timestamp Now() { return FromSystemTime(std::chrono::system_clock::now()); }

    friend bool operator==(const Timestamp&, const Timestamp&) = default;
    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

}  // namespace tf
