#pragma once

#include <string>
#include <string_view>

#include "fernhold/support/Instant.h"

namespace date {
class time_zone;
}

namespace fernhold {

/// A Gregorian calendar in one time zone of the system's time-zone database. Answers the local
/// hour and minute of an instant, the start of its day, day arithmetic and month bounds. A cheap
/// value: copies share the zone.
class Calendar {
public:
    /// Coordinated universal time.
    Calendar();
    /// The zone with this name ("Europe/Berlin"); throws std::runtime_error when unknown.
    explicit Calendar(std::string_view zoneName);

    static Calendar utc() { return Calendar(); }
    /// The zone the system is set to; UTC when it cannot be determined.
    static Calendar current();

    /// The zone's name ("UTC", "Europe/Berlin").
    std::string zoneName() const;

    struct TimeOfDay {
        int hour = 0;
        int minute = 0;
    };
    /// The local hour (0-23) and minute of an instant.
    TimeOfDay timeOfDay(Instant instant) const;

    /// The first instant of the local day that holds the instant.
    Instant startOfDay(Instant instant) const;
    /// The instant moved by whole local days, keeping the wall-clock time where it exists.
    Instant addingDays(Instant instant, int days) const;

    struct Interval {
        Instant start;
        Instant end;  ///< the first instant after the interval
    };
    /// From the first instant of the local month that holds the instant to the first of the next.
    Interval monthInterval(Instant instant) const;

    friend bool operator==(const Calendar& a, const Calendar& b) { return a.zone_ == b.zone_; }

private:
    const date::time_zone* zone_;
};

}  // namespace fernhold
