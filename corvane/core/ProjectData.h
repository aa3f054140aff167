#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/engine/AlertState.h"
#include "fernhold/models/Firewall.h"
#include "fernhold/models/FloatingIP.h"
#include "fernhold/models/LoadBalancer.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/PrimaryIP.h"
#include "fernhold/models/RateLimit.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/models/Volume.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// Everything one poller knows about its project. Timestamps are poll times, not clock readings.
struct ProjectData {
    /// The whole server list of the last successful poll, sorted by name.
    std::vector<fernhold::Server> servers;
    /// The last hour of CPU, disk and network series per running server whose read succeeded.
    std::map<std::int64_t, fernhold::ServerMetrics> metrics;
    std::optional<fernhold::Instant> lastUpdated;
    /// The read-only client's latest rate-limit reading at the end of the last poll.
    std::optional<fernhold::RateLimit> rateLimit;
    fernhold::AlertState alerts;
    /// The newest page of actions of all servers, newest first.
    std::vector<fernhold::ServerAction> actions;
    std::optional<fernhold::Instant> actionsFetched;
    /// Sorted by name.
    std::vector<fernhold::Volume> volumes;
    /// Volume number to the start of its newest detach among the newest volume actions.
    std::map<std::int64_t, fernhold::Instant> detachedSince;
    std::vector<fernhold::PrimaryIP> primaryIPs;
    std::vector<fernhold::FloatingIP> floatingIPs;
    std::vector<fernhold::LoadBalancer> loadBalancers;
    std::optional<fernhold::Instant> resourcesFetched;
    std::vector<fernhold::Firewall> firewalls;
    /// Firewall number to name; absent until a firewall list was read, empty when there is none.
    std::optional<std::map<std::int64_t, std::string>> firewallNames;
    /// Median summed read and write disk operations per second over seven days, per server.
    std::map<std::int64_t, double> iopsBaseline;
    std::optional<fernhold::Instant> baselineFetched;

    friend bool operator==(const ProjectData&, const ProjectData&) = default;
};

}  // namespace corvane
