#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

namespace fernhold {

/// A point in time, microseconds since 1970-01-01 00:00:00 UTC.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

/// A span of time in seconds, fractions allowed.
using TimeInterval = std::chrono::duration<double>;

/// Seconds between 1970-01-01 and 2001-01-01, both UTC: the epoch of the application's stored
/// dates.
inline constexpr std::int64_t referenceDateOffset = 978307200;

/// The largest distance from 1970 of an instant read from a number of seconds: 2^62 microseconds,
/// about 146,000 years. Keeping read instants this far inside the range of Instant lets either
/// stored form be converted to the other without overflow.
inline constexpr std::int64_t instantReadLimitMicroseconds = std::int64_t{1} << 62;

/// The whole number of microseconds nearest to a number of seconds, or nothing when the seconds
/// are not finite or lie beyond instantReadLimitMicroseconds. Whole seconds and their fraction are
/// scaled apart, so that every double that secondsSince1970 or referenceSeconds wrote from an
/// instant less than 2^33 seconds (about 272 years) from the epoch of that form reads back to the
/// instant's microseconds exactly. Scaling the whole value at once rounds the product a second
/// time, which is a microsecond off for some instants 2^32 seconds or more from the epoch.
inline std::optional<std::chrono::microseconds> microsecondsFromSeconds(double seconds) {
    constexpr double limitSeconds =
        static_cast<double>(instantReadLimitMicroseconds / 1'000'000) - 1.0;
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    double whole = std::floor(seconds);
    if (whole < -limitSeconds || whole > limitSeconds) {
        return std::nullopt;
    }
    // Exact for |seconds| >= 1 (both operands within a factor of two of each other); below that
    // the error is far smaller than what could move the rounding.
    double fraction = seconds - whole;
    return std::chrono::microseconds(static_cast<std::int64_t>(whole) * 1'000'000 +
                                     std::llround(fraction * 1e6));
}

/// The instant at a number of seconds since 1970, rounded to the nearest microsecond; nothing
/// when the seconds are not finite or out of range (see microsecondsFromSeconds).
inline std::optional<Instant> checkedInstantFromSecondsSince1970(double seconds) {
    if (auto micros = microsecondsFromSeconds(seconds)) {
        return Instant(*micros);
    }
    return std::nullopt;
}

/// The instant at a number of seconds since 2001-01-01 00:00 UTC (the stored date form), rounded
/// to the nearest microsecond; nothing when the seconds are not finite or out of range.
inline std::optional<Instant> checkedInstantFromReferenceSeconds(double seconds) {
    auto micros = microsecondsFromSeconds(seconds);
    if (!micros) {
        return std::nullopt;
    }
    auto sinceEpoch = *micros + std::chrono::seconds(referenceDateOffset);
    if (sinceEpoch.count() > instantReadLimitMicroseconds ||
        sinceEpoch.count() < -instantReadLimitMicroseconds) {
        return std::nullopt;
    }
    return Instant(sinceEpoch);
}

namespace instant_detail {
inline Instant clampedInstant(std::optional<Instant> instant, double seconds) {
    if (instant) {
        return *instant;
    }
    constexpr auto limit = std::chrono::microseconds(instantReadLimitMicroseconds);
    return seconds > 0 ? Instant(limit) : Instant(-limit);
}
}  // namespace instant_detail

/// The instant at a number of seconds since 1970, rounded to the nearest microsecond. Seconds that
/// are out of range are clamped to the read limit (not a number gives the earliest instant).
inline Instant instantFromSecondsSince1970(double seconds) {
    return instant_detail::clampedInstant(checkedInstantFromSecondsSince1970(seconds), seconds);
}

/// Seconds since 1970 of an instant: the double nearest to its microseconds divided by a million.
inline double secondsSince1970(Instant instant) {
    return static_cast<double>(instant.time_since_epoch().count()) / 1e6;
}

/// The instant at a number of seconds since 2001-01-01 00:00 UTC (the stored date form), rounded to
/// the nearest microsecond; out of range clamped as in instantFromSecondsSince1970.
inline Instant instantFromReferenceSeconds(double seconds) {
    return instant_detail::clampedInstant(checkedInstantFromReferenceSeconds(seconds), seconds);
}

/// Seconds since 2001-01-01 00:00 UTC of an instant: the double nearest to its microseconds since
/// then divided by a million.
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
