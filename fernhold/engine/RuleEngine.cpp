#include "fernhold/engine/RuleEngine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

#include "fernhold/engine/RuleEngineDetail.h"

namespace fernhold {

namespace ruleEngineDetail {

std::int64_t truncated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is exactly representable; every double below it truncates into range.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

void appendNumber(std::string& text, std::int64_t number) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, end);
}

std::string serverIdentifier(RuleKind kind, std::int64_t server) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, server).ptr;
    return joined({rawValue(kind), ":", std::string_view(digits, end - digits)});
}

std::string namedIdentifier(RuleKind kind, std::string_view name, std::int64_t server) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, server).ptr;
    return joined({rawValue(kind), ":", name, ":", std::string_view(digits, end - digits)});
}

}  // namespace ruleEngineDetail

namespace {

using ruleEngineDetail::countThreshold;

/// Whether the poll carries what the rules of this kind read. A track of a kind not judged on a
/// poll is left as it is.
bool isEvaluated(RuleKind kind, const PollSnapshot& snapshot) {
    switch (kind) {
        case RuleKind::storageBox:
            return snapshot.storageBoxes.has_value();
        case RuleKind::budget:
            return snapshot.costForecast.has_value();
        default:
            return true;
    }
}

/// The agent rules that are judged only from an agent snapshot (agentUnreachable speaks when
/// there is none).
bool readsAgentSnapshot(RuleKind kind) {
    switch (kind) {
        case RuleKind::diskSpace:
        case RuleKind::memory:
        case RuleKind::container:
        case RuleKind::failedService:
        case RuleKind::rebootRequired:
            return true;
        default:
            return false;
    }
}

/// True when the server's agent report is there but brought no snapshot: the agent did not
/// answer, so its rules neither hold nor clear.
bool agentSnapshotMissing(const PollSnapshot& snapshot, const std::optional<std::int64_t>& server) {
    if (!server) {
        return false;
    }
    auto report = snapshot.agents.find(*server);
    return report != snapshot.agents.end() && !report->second.current;
}

/// The first observation of every identifier, found by identifier: an open-addressing table of
/// observation indexes, built in one pass without an allocation per entry.
class FirstObservations {
public:
    explicit FirstObservations(const std::vector<RuleEngine::Observation>& observations)
        : observations_(observations) {
        std::size_t size = 16;
        while (size < observations.size() * 2) {
            size *= 2;
        }
        mask_ = size - 1;
        slots_.assign(size, empty);
        isFirst_.assign(observations.size(), false);
        for (std::size_t index = 0; index < observations.size(); ++index) {
            std::size_t slot = slotOf(observations[index].id);
            if (slots_[slot] == empty) {
                slots_[slot] = index;
                isFirst_[index] = true;
            }
        }
    }

    /// The index of the first observation with the identifier.
    std::optional<std::size_t> find(std::string_view id) const {
        std::size_t index = slots_[slotOf(id)];
        return index == empty ? std::nullopt : std::optional<std::size_t>(index);
    }

    /// Whether the observation at the index is the first of its identifier.
    bool isFirst(std::size_t index) const { return isFirst_[index]; }

private:
    static constexpr std::size_t empty = static_cast<std::size_t>(-1);

    /// The slot that holds the identifier, or the empty slot where it would go.
    std::size_t slotOf(std::string_view id) const {
        std::size_t slot = std::hash<std::string_view>{}(id)&mask_;
        while (slots_[slot] != empty && observations_[slots_[slot]].id != id) {
            slot = (slot + 1) & mask_;
        }
        return slot;
    }

    const std::vector<RuleEngine::Observation>& observations_;
    std::vector<std::size_t> slots_;
    std::vector<bool> isFirst_;
    std::size_t mask_ = 0;
};

}  // namespace

RuleEngine::RuleEngine(AlertSettings settings, Calendar calendar)
    : settings_(std::move(settings)), calendar_(calendar) {}

std::string RuleEngine::wholeNumber(double value) {
    return std::to_string(ruleEngineDetail::truncated(value));
}

bool RuleEngine::shouldNotify(const RuleConfig& rule, const std::string& id,
                              const AlertState& state, Instant now) const {
    if (rule.delivery == Delivery::banner) {
        return false;
    }
    if (state.isSnoozed(id, now)) {
        return false;
    }
    if (settings_.quietHours && settings_.quietHours->contains(now, calendar_)) {
        return false;
    }
    return true;
}

std::optional<Instant> RuleEngine::newestAction(const PollSnapshot& snapshot,
                                                const std::optional<Instant>& previous) {
    std::optional<Instant> newest = previous;
    for (const auto& action : snapshot.actions) {
        if (!newest || action.started > *newest) {
            newest = action.started;
        }
    }
    return newest;
}

RuleEngine::Evaluation RuleEngine::evaluate(const PollSnapshot& snapshot,
                                            const AlertState& state) const {
    const Instant now = snapshot.time;
    const std::int64_t clearAfter = settings_.clearAfter < 1 ? 1 : settings_.clearAfter;

    Evaluation result;
    AlertState& next = result.state;
    std::vector<AlertEvent>& events = result.events;
    next.snoozed_ = state.snoozed_;

    // The first observation of an identifier counts; later ones are dropped.
    const std::vector<Observation> observations = observe(snapshot, state);
    FirstObservations first(observations);

    // Tracks whose rule is no longer in force go first, with a resolution when they fired. The
    // others find their observation; an observation that meets no track only matters when it
    // is above (a band or below verdict on an identifier nobody follows changes nothing).
    std::vector<bool> switchedOff;
    switchedOff.reserve(state.tracks_.size());
    std::vector<bool> followed(observations.size(), false);
    for (const auto& [id, track] : state.tracks_) {
        bool off = !settings_.rule(track.kind, track.serverID).has_value();
        if (off && track.alert) {
            events.push_back(AlertEvent::resolved(id));
        }
        switchedOff.push_back(off);
        if (!off) {
            if (auto index = first.find(id)) {
                followed[*index] = true;
            }
        }
    }
    std::vector<const Observation*> rising;
    for (std::size_t index = 0; index < observations.size(); ++index) {
        if (!followed[index] && observations[index].level == Level::above && first.isFirst(index)) {
            rising.push_back(&observations[index]);
        }
    }
    std::sort(rising.begin(), rising.end(),
              [](const Observation* a, const Observation* b) { return a->id < b->id; });

    // Walk the new identifiers and the remaining tracks together, in ascending order, so that
    // the events come out in identifier order and the next tracks are built in key order.
    auto newcomer = rising.begin();
    auto oldTrack = state.tracks_.begin();
    std::size_t trackIndex = 0;
    auto keepUnchanged = [&next](const std::string& id, const AlertState::Track& track) {
        next.tracks_.emplace_hint(next.tracks_.end(), id, track);
    };

    while (newcomer != rising.end() || oldTrack != state.tracks_.end()) {
        const Observation* seen = nullptr;
        const AlertState::Track* previous = nullptr;
        if (oldTrack == state.tracks_.end() ||
            (newcomer != rising.end() && (*newcomer)->id < oldTrack->first)) {
            seen = *newcomer;
            ++newcomer;
        } else {
            bool off = switchedOff[trackIndex];
            if (!off) {
                previous = &oldTrack->second;
                if (auto index = first.find(oldTrack->first)) {
                    seen = &observations[*index];
                }
            }
            ++oldTrack;
            ++trackIndex;
            if (off) {
                continue;  // resolved above
            }
        }

        const std::string& id = seen ? seen->id : std::prev(oldTrack)->first;
        const RuleKind kind = seen ? seen->kind : previous->kind;
        const std::optional<std::int64_t> server = seen ? seen->serverID : previous->serverID;

        if (!seen && !isEvaluated(kind, snapshot)) {
            keepUnchanged(id, *previous);
            continue;
        }
        const std::optional<RuleConfig> rule = settings_.rule(kind, server);
        if (!rule) {
            if (previous) {
                keepUnchanged(id, *previous);
            }
            continue;
        }
        if (!seen && readsAgentSnapshot(kind) && agentSnapshotMissing(snapshot, server)) {
            keepUnchanged(id, *previous);
            continue;
        }

        AlertState::Track track;
        if (previous) {
            track = *previous;
        } else {
            track.kind = kind;
            track.serverID = server;
        }

        const Level level = seen ? seen->level : Level::below;
        if (level == Level::above) {
            track.raised += 1;
            track.cleared = 0;
            if (!track.aboveSince) {
                track.aboveSince = now;
            }
            if (!track.alert) {
                bool due = true;
                if (kind == RuleKind::serverDown) {
                    due = track.raised >= countThreshold(rule->threshold);
                } else if (kind == RuleKind::memory) {
                    due = secondsBetween(*track.aboveSince, now) >= rule->duration;
                }
                if (due) {
                    FiringAlert alert{id, seen->kind, seen->severity, seen->title, now};
                    events.push_back(AlertEvent::fired(alert, shouldNotify(*rule, id, state, now)));
                    track.alert = std::move(alert);
                }
            }
        } else if (level == Level::band) {
            if (track.alert) {
                track.cleared = 0;
            } else {
                track.raised = 0;
                track.aboveSince.reset();
            }
        } else {
            track.raised = 0;
            track.aboveSince.reset();
            if (track.alert) {
                track.cleared += 1;
                const std::int64_t limit = kind == RuleKind::unexpectedChange ? 1 : clearAfter;
                if (track.cleared >= limit) {
                    track.alert.reset();
                    events.push_back(AlertEvent::resolved(id));
                }
            }
        }

        if (track.alert || track.raised != 0) {
            next.tracks_.emplace_hint(next.tracks_.end(), id, std::move(track));
        }
    }

    next.inventory_ = nextInventory(snapshot, state.inventory_);
    next.lastPoll_ = now;
    next.newestAction_ = newestAction(snapshot, state.newestAction_);
    return result;
}

}  // namespace fernhold
