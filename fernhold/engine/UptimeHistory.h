#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "fernhold/engine/UptimeState.h"
#include "fernhold/support/Calendar.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The hour index of an instant: the floor of its seconds since 1970 divided by 3600. Hour i
/// covers the seconds from i × 3600 up to (i + 1) × 3600.
inline std::int64_t hourIndex(Instant instant) {
    return std::chrono::floor<std::chrono::hours>(instant).time_since_epoch().count();
}

/// The first instant of the hour with this index.
inline Instant hourStart(std::int64_t index) {
    return Instant(std::chrono::hours(index));
}

/// The application's own hourly record of each server's availability: per server and clock hour,
/// the worst state observed during that hour, kept for 31 days.
struct UptimeHistory {
    /// One server's hours: hour index to the worst state recorded in it.
    using Hours = std::map<std::int64_t, UptimeState>;

    /// How long hours are kept, in seconds (31 days).
    static constexpr std::int64_t retention = 2'678'400;

    /// Per server number, its recorded hours.
    std::map<std::int64_t, Hours> hours;

    /// Records a state for the server in the hour that holds `at`, keeping the worse of it and
    /// what the hour already holds, and drops that server's hours older than the retention.
    /// True when the hour's stored state changed (or the hour was new).
    bool record(std::int64_t server, UptimeState state, Instant at);

    /// Drops every server whose number is not in the set.
    void keep(const std::set<std::int64_t>& only);

    /// The server's hours; empty for a server without any.
    Hours series(std::int64_t server) const;

    /// `count` states, oldest first, the last for the hour that holds `endingAt`; absent where the
    /// hour holds none. A count of 0 or less gives the empty list.
    std::vector<std::optional<UptimeState>> hourly(std::int64_t server, Instant endingAt,
                                                   int count) const;

    /// `count` states, one per day of the calendar, oldest first, the last for the day that holds
    /// `endingAt`: the worst state among the day's hours, absent for a day without any. A count of
    /// 0 or less gives the empty list.
    std::vector<std::optional<UptimeState>> daily(std::int64_t server, Instant endingAt, int count,
                                                  const Calendar& calendar) const;

    friend bool operator==(const UptimeHistory&, const UptimeHistory&) = default;
};

/// The worst state among the hours from index `first` up to, not including, `end`.
std::optional<UptimeState> worstState(const UptimeHistory::Hours& hours, std::int64_t first,
                                      std::int64_t end);

/// {"hours": [server, {"hour index": state, ...}, server, {...}, ...]}
void toJson(nlohmann::ordered_json& json, const UptimeHistory& value);
/// Strict: a missing "hours", an array of odd length, an hour key that is not a whole number or
/// a state outside 0 to 3 fails the whole document.
void fromJson(const JsonReader& reader, UptimeHistory& value);

}  // namespace fernhold
