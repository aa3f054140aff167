#include "fernhold/engine/RuleEngine.h"

#include <algorithm>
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

std::string serverIdentifier(RuleKind kind, std::int64_t server) {
    return joined({rawValue(kind), ":", std::to_string(server)});
}

std::string namedIdentifier(RuleKind kind, std::string_view name, std::int64_t server) {
    return joined({rawValue(kind), ":", name, ":", std::to_string(server)});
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
        const std::size_t hash = std::hash<std::string_view>{}(id);
        std::size_t slot = hash & mask_;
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

/// What one evaluation works on: the poll, the state handed in, and what it builds.
struct RuleEngine::Poll {
    const PollSnapshot& snapshot;
    const AlertState& given;
    AlertState& next;
    std::vector<AlertEvent>& events;
    std::int64_t clearAfter;
};

RuleEngine::Evaluation RuleEngine::evaluate(const PollSnapshot& snapshot,
                                            const AlertState& state) const {
    Evaluation result;
    AlertState& next = result.state;
    next.snoozed_ = state.snoozed_;
    Poll poll{snapshot, state, next, result.events,
              settings_.clearAfter < 1 ? 1 : settings_.clearAfter};

    // The first observation of an identifier counts; later ones are dropped.
    const std::vector<Observation> observations = observe(snapshot, state);
    const FirstObservations first(observations);

    // Tracks whose rule is no longer in force go first, with a resolution when they fired. The
    // others meet their observation, if any.
    struct Followed {
        const std::string* id;
        const AlertState::Track* track;
        const Observation* observation;
    };
    std::vector<Followed> followed;
    followed.reserve(state.tracks_.size());
    std::vector<bool> met(observations.size(), false);
    for (const auto& [id, track] : state.tracks_) {
        if (!settings_.rule(track.kind, track.serverID)) {
            if (track.alert) {
                result.events.push_back(AlertEvent::resolved(id));
            }
            continue;
        }
        const Observation* observation = nullptr;
        if (auto index = first.find(id)) {
            met[*index] = true;
            observation = &observations[*index];
        }
        followed.push_back({&id, &track, observation});
    }

    // An observation that meets no track matters only when it is above: a band or below verdict
    // on an identifier that nothing follows changes nothing.
    std::vector<const Observation*> newcomers;
    for (std::size_t index = 0; index < observations.size(); ++index) {
        if (!met[index] && first.isFirst(index) && observations[index].level == Level::above) {
            newcomers.push_back(&observations[index]);
        }
    }
    std::sort(newcomers.begin(), newcomers.end(),
              [](const Observation* a, const Observation* b) { return a->id < b->id; });

    // Both lists are in identifier order: walking them together gives the events in that order
    // and builds the next tracks in key order.
    auto newcomer = newcomers.begin();
    auto tracked = followed.begin();
    while (newcomer != newcomers.end() || tracked != followed.end()) {
        if (tracked == followed.end() ||
            (newcomer != newcomers.end() && (*newcomer)->id < *tracked->id)) {
            judge((*newcomer)->id, *newcomer, nullptr, poll);
            ++newcomer;
        } else {
            judge(*tracked->id, tracked->observation, tracked->track, poll);
            ++tracked;
        }
    }

    next.inventory_ = nextInventory(snapshot, state.inventory_);
    next.lastPoll_ = snapshot.time;
    next.newestAction_ = newestAction(snapshot, state.newestAction_);
    return result;
}

void RuleEngine::judge(const std::string& id, const Observation* seen,
                       const AlertState::Track* previous, Poll& poll) const {
    const Instant now = poll.snapshot.time;
    const RuleKind kind = seen ? seen->kind : previous->kind;
    const std::optional<std::int64_t> server = seen ? seen->serverID : previous->serverID;
    auto keepUnchanged = [&] {
        if (previous) {
            poll.next.tracks_.emplace_hint(poll.next.tracks_.end(), id, *previous);
        }
    };

    if (!seen && !isEvaluated(kind, poll.snapshot)) {
        keepUnchanged();
        return;
    }
    const std::optional<RuleConfig> rule = settings_.rule(kind, server);
    if (!rule) {
        keepUnchanged();
        return;
    }
    if (!seen && readsAgentSnapshot(kind) && agentSnapshotMissing(poll.snapshot, server)) {
        keepUnchanged();
        return;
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
                poll.events.push_back(
                    AlertEvent::fired(alert, shouldNotify(*rule, id, poll.given, now)));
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
            const std::int64_t limit = kind == RuleKind::unexpectedChange ? 1 : poll.clearAfter;
            if (track.cleared >= limit) {
                track.alert.reset();
                poll.events.push_back(AlertEvent::resolved(id));
            }
        }
    }

    if (track.alert || track.raised != 0) {
        poll.next.tracks_.emplace_hint(poll.next.tracks_.end(), id, std::move(track));
    }
}

}  // namespace fernhold
