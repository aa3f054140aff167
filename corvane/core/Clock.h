#pragma once

#include <QString>

#include <memory>

#include "fernhold/support/Instant.h"

namespace corvane {

/// Where the core reads the time: every rule duration, quiet hour, snooze, proration and poll pace
/// asks a clock, so that tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual fernhold::Instant now() const = 0;
};

/// The system's wall clock.
class SystemClock final : public Clock {
public:
    fernhold::Instant now() const override;

    /// One shared instance for the whole process.
    static std::shared_ptr<Clock> shared();
};

/// The time of day of an instant in the local time zone, in the locale's short format ("2:05 PM").
QString localShortTime(fernhold::Instant instant);

}  // namespace corvane
