#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>

namespace fernhold {

/// A point in time, microseconds since 1970-01-01 00:00:00 UTC.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

/// A span of time in seconds, fractions allowed.
using TimeInterval = std::chrono::duration<double>;

/// Seconds between 1970-01-01 and 2001-01-01, both UTC: the epoch of the application's stored
/// dates.
inline constexpr std::int64_t referenceDateOffset = 978307200;

/// The instant at a number of seconds since 1970, rounded to the nearest microsecond.
inline Instant instantFromSecondsSince1970(double seconds) {
    return Instant(std::chrono::microseconds(std::llround(seconds * 1e6)));
}

/// Seconds since 1970 of an instant.
inline double secondsSince1970(Instant instant) {
    return static_cast<double>(instant.time_since_epoch().count()) / 1e6;
}

/// The instant at a number of seconds since 2001-01-01 00:00 UTC (the stored date form).
inline Instant instantFromReferenceSeconds(double seconds) {
    return Instant(std::chrono::microseconds(std::llround(seconds * 1e6)) +
                   std::chrono::seconds(referenceDateOffset));
}

/// Seconds since 2001-01-01 00:00 UTC of an instant.
inline double referenceSeconds(Instant instant) {
    return static_cast<double>(
               (instant.time_since_epoch() - std::chrono::seconds(referenceDateOffset)).count()) /
           1e6;
}

/// Adds a possibly fractional number of seconds to an instant.
inline Instant operator+(Instant instant, TimeInterval interval) {
    return instant + std::chrono::microseconds(std::llround(interval.count() * 1e6));
}

inline Instant operator-(Instant instant, TimeInterval interval) {
    return instant + TimeInterval(-interval.count());
}

/// The seconds from one instant to another, as a double.
inline double secondsBetween(Instant from, Instant to) {
    return static_cast<double>((to - from).count()) / 1e6;
}

}  // namespace fernhold

namespace fernhold {

/// The system's current wall-clock time.
inline Instant currentInstant() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
}

}  // namespace fernhold
