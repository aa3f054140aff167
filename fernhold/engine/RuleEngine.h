#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/engine/AgentReport.h"
#include "fernhold/engine/AlertEvent.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/AlertState.h"
#include "fernhold/engine/PollSnapshot.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/Severity.h"
#include "fernhold/models/Firewall.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/support/Calendar.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// Turns one poll of a project into fired and resolved alerts. A pure value: it keeps nothing
/// between calls; what it remembers travels in the AlertState handed in and returned. Build one
/// per poll with the project's alert settings and the user's calendar, then call evaluate().
///
/// The work falls in two halves: the observations judge every rule in force for this poll (one
/// verdict per alert identifier), and evaluate() follows each identifier across polls, raising,
/// holding and clearing its alert.
class RuleEngine {
public:
    /// Where a watched value stands against its rule: above the limit, in the band just under it
    /// (neither raises nor clears), or below.
    enum class Level { above, band, below };

    /// One rule's verdict on one alert identifier for one poll. Never stored.
    struct Observation {
        std::string id;
        RuleKind kind = RuleKind::serverDown;
        /// Absent for the storage-box, budget and unexpected-change rules.
        std::optional<std::int64_t> serverID;
        Level level = Level::below;
        /// The severity of an alert raised from this observation.
        Severity severity = Severity::info;
        /// The title of an alert raised from this observation.
        std::string title;

        friend bool operator==(const Observation&, const Observation&) = default;
    };

    /// The outcome of one poll: the state to keep in place of the old one, and what changed.
    struct Evaluation {
        AlertState state;
        std::vector<AlertEvent> events;
    };

    /// The action commands by which a user stops a server.
    static constexpr std::array<std::string_view, 2> userStopCommands{"shutdown_server",
                                                                      "stop_server"};

    RuleEngine(AlertSettings settings, Calendar calendar);

    const AlertSettings& settings() const { return settings_; }
    /// Used only to read the quiet hours.
    const Calendar& calendar() const { return calendar_; }

    /// One poll: observes the snapshot, moves every alert identifier's track, and returns the next
    /// state with this poll's events: first the resolutions of alerts whose rule is no longer in
    /// force, then at most one event per identifier in ascending text order of the identifiers.
    /// The given state is not changed.
    Evaluation evaluate(const PollSnapshot& snapshot, const AlertState& state) const;

    // The steps below are the engine's own; they are public so that each can be checked alone.

    /// Every observation of the poll: per server (in list order) server down, CPU, disk I/O and
    /// traffic; then the agent rules of each server with an agent report; the storage boxes; the
    /// budget; the unexpected changes. The first observation of an identifier is the one judged.
    std::vector<Observation> observe(const PollSnapshot& snapshot,
                                     const AlertState& previous) const;

    /// The observations of the agent rules of one server, from its agent report.
    std::vector<Observation> observeAgent(const AgentReport& report, const Server& server,
                                          Instant now) const;

    /// The unexpected changes since the previous poll's inventory and newest action; nothing
    /// without a previous inventory.
    std::vector<Observation> changes(const PollSnapshot& snapshot,
                                     const AlertState& previous) const;

    /// The inventory to remember after this poll: its servers, and its volumes and firewalls when
    /// it read them (otherwise the previous ones).
    static AlertState::Inventory nextInventory(
        const PollSnapshot& snapshot, const std::optional<AlertState::Inventory>& previous);

    /// A text that changes exactly when the firewall's rules or attachments change, whatever the
    /// order in which the provider lists them; names and descriptions do not take part.
    static std::string fingerprint(const Firewall& firewall);

    /// The points later than now - last and not later than now, when they cover at least 90 % of
    /// the window (span plus one mean step); absent otherwise or with fewer than two points.
    static std::optional<std::vector<MetricPoint>> window(const std::vector<MetricPoint>& points,
                                                          double last, Instant now);

    /// True when the newest action on the server (the first listed among equally new ones) is a
    /// user's stop, whatever its status.
    static bool stoppedByUser(const Server& server, const std::vector<ServerAction>& actions);

    /// A number as titles write it: truncated toward zero, in decimal without grouping. Values
    /// beyond the 64-bit range saturate; not a number gives "0".
    static std::string wholeNumber(double value);

private:
    struct Poll;
    /// Moves one identifier's track by its observation (null: none on this poll); a null
    /// previous track means that nothing followed the identifier.
    void judge(const std::string& id, const Observation* seen, const AlertState::Track* previous,
               Poll& poll) const;
    /// observeAgent, appending to a list.
    void observeAgent(const AgentReport& report, const Server& server, Instant now,
                      std::vector<Observation>& observations) const;
    /// The latest `started` among the snapshot's actions and the remembered newest action.
    static std::optional<Instant> newestAction(const PollSnapshot& snapshot,
                                               const std::optional<Instant>& previous);
    /// Whether a newly fired alert is posted as a notification.
    bool shouldNotify(const RuleConfig& rule, const std::string& id, const AlertState& state,
                      Instant now) const;

    AlertSettings settings_;
    Calendar calendar_;
};

}  // namespace fernhold
