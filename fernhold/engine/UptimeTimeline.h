#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "fernhold/agent/AgentUptime.h"
#include "fernhold/engine/UptimeHistory.h"
#include "fernhold/engine/UptimeState.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/models/ServerStatus.h"
#include "fernhold/support/Calendar.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// Where an hour's entry of the uptime timeline came from; a later case compares larger.
enum class UptimeSource {
    hetzner,  ///< derived from the provider's action history
    corvane,  ///< recorded by the application's own polling
    agent,    ///< counted by the agent on the server
};

inline constexpr std::array<UptimeSource, 3> allUptimeSources{
    UptimeSource::hetzner, UptimeSource::corvane, UptimeSource::agent};

/// "hetzner", "corvane", "agent".
std::string_view rawValue(UptimeSource source);
/// Exactly one of the three raw values.
std::optional<UptimeSource> parseUptimeSource(std::string_view text);

/// One hour (or one day) of the uptime timeline. Equality and hashing cover the state and the
/// source only, not the minutes.
struct UptimeEntry {
    /// Minutes the agent saw the server running, and minutes it was expected to run.
    struct Minutes {
        std::int64_t running = 0;
        std::int64_t expected = 0;
        friend bool operator==(const Minutes&, const Minutes&) = default;
    };

    UptimeState state = UptimeState::up;
    UptimeSource source = UptimeSource::hetzner;
    /// Only for agent hours with at least one expected minute.
    std::optional<Minutes> minutes;

    UptimeEntry() = default;
    UptimeEntry(UptimeState state, UptimeSource source,
                std::optional<Minutes> minutes = std::nullopt)
        : state(state), source(source), minutes(minutes) {}

    friend bool operator==(const UptimeEntry& a, const UptimeEntry& b) {
        return a.state == b.state && a.source == b.source;
    }
    std::size_t hashValue() const;
};

/// One server's availability per clock hour over the last 31 days, merged from the agent's
/// running minutes, the application's own hourly record and the provider's start and stop
/// actions, best source first.
struct UptimeTimeline {
    /// How far back the timeline reaches, in seconds (31 days).
    static constexpr std::int64_t window = 2'678'400;
    static constexpr std::array<std::string_view, 5> onCommands{
        "create_server", "start_server", "reboot_server", "reset_server", "rebuild_server"};
    static constexpr std::array<std::string_view, 2> offCommands{"stop_server", "shutdown_server"};
    static constexpr std::array<std::string_view, 4> plannedRestarts{
        "reboot_server", "reset_server", "rebuild_server", "change_server_type"};

    /// Hour index to entry; the timeline says nothing about an hour without one.
    std::map<std::int64_t, UptimeEntry> hours;

    UptimeTimeline() = default;
    /// `local` is the server's series from the uptime history; `actionsComplete` tells whether
    /// `actions` holds the server's whole action history for the window.
    UptimeTimeline(Instant created, ServerStatus status, const UptimeHistory::Hours& local,
                   const std::optional<AgentUptime>& agent,
                   const std::vector<ServerAction>& actions, bool actionsComplete, Instant now);

    /// `count` entries, oldest first, the last for the hour that holds `endingAt`; absent for
    /// hours without an entry. A count of 0 or less gives the empty list.
    std::vector<std::optional<UptimeEntry>> hourly(Instant endingAt, int count) const;

    /// `count` entries, one per day of the calendar, oldest first, the last for the day that
    /// holds `endingAt`: the worst state and the best source among the day's hours, without
    /// minutes; absent for a day without entries. A count of 0 or less gives the empty list.
    std::vector<std::optional<UptimeEntry>> daily(Instant endingAt, int count,
                                                  const Calendar& calendar) const;

    /// The sources that occur among the entries.
    std::set<UptimeSource> sources() const;

private:
    using Interval = std::pair<Instant, Instant>;

    /// The spans in which the server was stopped, from the successful start and stop actions.
    static std::vector<Interval> offIntervals(ServerStatus status,
                                              const std::vector<ServerAction>& actions,
                                              Instant windowStart, Instant now);
    /// Minutes of the intervals that fall between `from` and `to`.
    static double overlap(const std::vector<Interval>& intervals, Instant from, Instant to);
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::UptimeEntry> {
    std::size_t operator()(const fernhold::UptimeEntry& value) const noexcept {
        return value.hashValue();
    }
};
