/*
 * Works out one uptime entry per hour for a server, over a window that ends now. The constructor
 * first turns the action log into stopped intervals, then gives each hour to the first source able
 * to judge it: the agent's counted minutes, the locally recorded state, or the action log if it is
 * complete. An hour that none of them can judge stays absent from the map. The hourly, daily and
 * sources methods only read that map.
 */
#include "fernhold/engine/UptimeTimeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "fernhold/support/Hashing.h"

namespace fernhold {

namespace {

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, const std::string& command) {
    return std::find(names.begin(), names.end(), command) != names.end();
}

bool isOn(const ServerAction& action) {
    return contains(UptimeTimeline::onCommands, action.command);
}

bool isOff(const ServerAction& action) {
    return contains(UptimeTimeline::offCommands, action.command);
}

}  // namespace

std::string_view rawValue(UptimeSource source) {
    switch (source) {
        case UptimeSource::hetzner:
            return "hetzner";
        case UptimeSource::corvane:
            return "corvane";
        case UptimeSource::agent:
            return "agent";
    }
    return "hetzner";
}

std::optional<UptimeSource> parseUptimeSource(std::string_view text) {
    for (auto source : allUptimeSources) {
        if (rawValue(source) == text) {
            return source;
        }
    }
    return std::nullopt;
}

std::size_t UptimeEntry::hashValue() const {
    // The minutes take no part, so entries that differ only in them share a hash.
    return hashing::hashFields(state, source);
}

// Replays the successful start and stop actions in time order, beginning with a state inferred for
// the window's start, and returns the stretches during which the server was stopped.
std::vector<UptimeTimeline::Interval> UptimeTimeline::offIntervals(
    ServerStatus status, const std::vector<ServerAction>& actions, Instant windowStart,
    Instant now) {
    std::vector<const ServerAction*> relevant;
    for (const auto& action : actions) {
        if (action.status == "success" && (isOn(action) || isOff(action))) {
            relevant.push_back(&action);
        }
    }
    // Stable, so actions with equal start times keep their input order and the one listed later
    // has the last word.
    std::stable_sort(
        relevant.begin(), relevant.end(),
        [](const ServerAction* a, const ServerAction* b) { return a->started < b->started; });

    bool offAtWindowStart = false;
    if (relevant.empty()) {
        // Without any start or stop to go by, the present status is taken to have held for the
        // whole window.
        offAtWindowStart = status == ServerStatus::off;
    } else if (relevant.front()->started < windowStart) {
        const ServerAction* lastBefore = nullptr;
        // The list is sorted, so the last match is the latest action before the window, and its
        // kind decides the state at the start.
        for (const auto* action : relevant) {
            if (action->started < windowStart) {
                lastBefore = action;
            }
        }
        offAtWindowStart = isOff(*lastBefore);
    } else {
        // A start as the first thing in the window tells that the server was stopped before it;
        // a planned restart does not, as servers are restarted while they run.
        const ServerAction& first = *relevant.front();
        offAtWindowStart = isOn(first) && !contains(UptimeTimeline::plannedRestarts, first.command);
    }

    std::vector<Interval> out;
    bool open = offAtWindowStart;
    Instant openedAt = windowStart;
    for (const auto* action : relevant) {
        if (action->started < windowStart) {
            continue;
        }
        if (isOff(*action)) {
            // A further stop while already stopped keeps the earlier opening time.
            if (!open) {
                open = true;
                // A stop counts from its end and a start from its beginning, so both transitions
                // count as running time. A stop finished at 10:05 and a start begun at 10:20 give
                // 15 minutes.
                openedAt = action->finished.value_or(action->started);
            }
        } else if (open) {
            out.emplace_back(openedAt, action->started);
            open = false;
        }
    }
    // Still stopped after the last action, so the interval runs up to now.
    if (open) {
        out.emplace_back(openedAt, now);
    }
    return out;
}

double UptimeTimeline::overlap(const std::vector<Interval>& intervals, Instant from, Instant to) {
    double seconds = 0;
    for (const auto& [start, end] : intervals) {
        const Instant lower = std::max(from, start);
        const Instant upper = std::min(to, end);
        // An interval outside the range gives an upper bound before the lower one, and the clamp
        // keeps that negative length from reducing the sum.
        seconds += std::max(0.0, secondsBetween(lower, upper));
    }
    return seconds / 60.0;
}

UptimeTimeline::UptimeTimeline(Instant created, ServerStatus status,
                               const UptimeHistory::Hours& local,
                               const std::optional<AgentUptime>& agent,
                               const std::vector<ServerAction>& actions, bool actionsComplete,
                               Instant now) {
    const Instant windowStart = now - std::chrono::seconds(window);
    const std::vector<Interval> off = offIntervals(status, actions, windowStart, now);

    std::set<std::int64_t> restartHours;
    for (const auto& action : actions) {
        if (contains(plannedRestarts, action.command)) {
            restartHours.insert(hourIndex(action.started));
        }
    }

    const std::int64_t first = hourIndex(std::max(windowStart, created));
    const std::int64_t last = hourIndex(now);
    for (std::int64_t i = first; i <= last; ++i) {
        // Cuts the outer hours to the time the server has existed. Created at 10:40 and viewed at
        // 12:10, it gets slices of 20, 60 and 10 minutes.
        const Instant sliceStart = std::max(created, hourStart(i));
        const Instant sliceEnd = std::min(now, hourStart(i + 1));
        // Happens when now falls exactly on the hour, which leaves the last slice empty.
        if (sliceEnd <= sliceStart) {
            continue;
        }
        const double offMinutes = overlap(off, sliceStart, sliceEnd);
        auto localState = local.find(i);

        if (agent) {
            const Instant coverStart = std::max(agent->coverageStart, sliceStart);
            const Instant coverEnd = std::min(agent->asOf, sliceEnd);
            const double covered = secondsBetween(coverStart, coverEnd);
            // Below five minutes of coverage the hour falls through to the other sources. Coverage
            // that misses the slice altogether comes out negative and fails here too.
            if (covered >= 300) {
                // Minutes that may be missing before the hour counts as down; a planned restart
                // begun in this hour widens the allowance.
                double tolerance = restartHours.contains(i) ? 15 : 2;
                // From the local record only an alert is carried over here; a recorded off or down
                // gives way to the agent's count.
                const UptimeState base =
                    localState != local.end() && localState->second == UptimeState::alert
                        ? UptimeState::alert
                        : UptimeState::up;
                // Only the stopped time within the agent's knowledge reduces what it should have
                // counted: a stop after its last report (or before its first) is none of its
                // business, though it still marks the hour as off below.
                const double expected = covered / 60.0 - overlap(off, coverStart, coverEnd);
                // The agent's hours are keyed by the second at which they begin, not by hour
                // index. A covered hour without a key counts as zero minutes running, not as
                // unknown.
                auto counted = agent->hours.find(i * 3600);
                const std::int64_t running = counted == agent->hours.end() ? 0 : counted->second;
                // With 60 minutes covered and 10 of them stopped, 50 are expected. If 45 were
                // counted, 5 are missing: down under a tolerance of 2, but off under 15, because
                // of the stop.
                const double missing = expected - static_cast<double>(running);
                if (coverEnd < sliceEnd) {
                    tolerance += 1;
                }

                UptimeState state = base;
                // The order sets the precedence: an hour stopped almost throughout is off before
                // missing minutes are considered, then down outranks off, and off outranks the
                // base state.
                if (expected < 1) {
                    state = UptimeState::off;
                } else if (missing > tolerance) {
                    state = UptimeState::down;
                } else if (offMinutes >= 1) {
                    state = UptimeState::off;
                }

                std::optional<UptimeEntry::Minutes> minutes;
                if (expected >= 1) {
                    const auto rounded = static_cast<std::int64_t>(std::round(expected));
                    // The counted minutes are capped at the expected ones, so 61 counted of 60
                    // shows as 60 of 60.
                    minutes = UptimeEntry::Minutes{std::min(rounded, running), rounded};
                }
                hours.emplace(i, UptimeEntry(state, UptimeSource::agent, minutes));
                continue;
            }
        }

        if (localState != local.end()) {
            hours.emplace(i, UptimeEntry(localState->second, UptimeSource::corvane));
            continue;
        }

        // In an incomplete log the lack of a stop proves nothing, so the hour is left without an
        // entry.
        if (actionsComplete) {
            hours.emplace(i, UptimeEntry(offMinutes >= 1 ? UptimeState::off : UptimeState::up,
                                         UptimeSource::hetzner));
        }
    }
}

std::vector<std::optional<UptimeEntry>> UptimeTimeline::hourly(Instant endingAt, int count) const {
    std::vector<std::optional<UptimeEntry>> out;
    if (count <= 0) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(count));
    const std::int64_t first = hourIndex(endingAt) - count + 1;
    for (int k = 0; k < count; ++k) {
        auto found = hours.find(first + k);
        out.push_back(found == hours.end() ? std::nullopt
                                           : std::optional<UptimeEntry>(found->second));
    }
    return out;
}

std::vector<std::optional<UptimeEntry>> UptimeTimeline::daily(Instant endingAt, int count,
                                                              const Calendar& calendar) const {
    std::vector<std::optional<UptimeEntry>> out;
    if (count <= 0) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(count));
    const Instant today = calendar.startOfDay(endingAt);
    for (int k = 0; k < count; ++k) {
        const Instant dayStart = calendar.addingDays(today, k - count + 1);
        const Instant dayEnd = calendar.addingDays(dayStart, 1);
        const std::int64_t end = hourIndex(dayEnd);
        std::optional<UptimeEntry> day;
        for (auto it = hours.lower_bound(hourIndex(dayStart)); it != hours.end() && it->first < end;
             ++it) {
            if (!day) {
                // Copied without the minutes, which describe a single hour and not the day.
                day = UptimeEntry(it->second.state, it->second.source);
            } else {
                // State and source are raised separately, so a day may pair the worst state of one
                // hour with the highest source of another.
                day->state = std::max(day->state, it->second.state);
                day->source = std::max(day->source, it->second.source);
            }
        }
        out.push_back(day);
    }
    return out;
}

std::set<UptimeSource> UptimeTimeline::sources() const {
    std::set<UptimeSource> out;
    for (const auto& [hour, entry] : hours) {
        out.insert(entry.source);
    }
    return out;
}

}  // namespace fernhold
