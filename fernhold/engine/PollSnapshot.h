#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "fernhold/engine/AgentReport.h"
#include "fernhold/engine/UsageForecast.h"
#include "fernhold/models/Firewall.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/models/StorageBox.h"
#include "fernhold/models/Volume.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// Everything one poll of a project brought back, as the rule engine reads it. Absent and empty
/// differ throughout: an absent list was not read on this poll (the engine keeps what it knew), an
/// empty one was read and holds nothing.
struct PollSnapshot {
    /// The time of the poll; the engine's current time in every comparison.
    Instant time{};
    /// Every server of the project.
    std::vector<Server> servers;
    /// The last hour of metrics per server number; a server without an entry has no readings.
    std::map<std::int64_t, ServerMetrics> metrics;
    /// Median disk operations per second over 7 days per server number; a missing entry or a
    /// value of 0 or less means no baseline.
    std::map<std::int64_t, double> iopsBaseline;
    /// The project's recent server actions.
    std::vector<ServerAction> actions;
    std::optional<std::vector<Volume>> volumes;
    std::optional<std::vector<Firewall>> firewalls;
    /// The storage-box rule is judged only when present.
    std::optional<std::vector<StorageBox>> storageBoxes;
    /// The fill forecast per storage box number.
    std::map<std::int64_t, UsageForecast> storageForecasts;
    /// The project's cost forecast for the current month; the budget rule is judged only when
    /// present.
    std::optional<Decimal> costForecast;
    /// One report per server with a paired agent; other servers have no entry.
    std::map<std::int64_t, AgentReport> agents;
};

}  // namespace fernhold
