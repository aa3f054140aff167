#pragma once

// One whole poll of a project, as the poller runs it on the I/O pool (ProjectPoll.cpp). Used only
// by ProjectPoller.

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/Blocking.h"
#include "corvane/core/PollContext.h"
#include "corvane/core/ProjectData.h"
#include "fernhold/engine/AlertEvent.h"
#include "fernhold/models/Firewall.h"
#include "fernhold/models/RateLimit.h"

namespace fernhold {
class Calendar;
class HetznerClient;
}  // namespace fernhold

namespace corvane {

/// What one refresh brings back from the I/O pool.
struct RefreshResult {
    /// The new state; null when the server list could not be read.
    std::shared_ptr<ProjectData> data;
    /// Why the server list could not be read.
    std::exception_ptr error;
    /// The client's reading after the failed read.
    std::optional<fernhold::RateLimit> rateLimit;
    std::vector<fernhold::AlertEvent> events;
    /// Whether this poll read the firewall list (and so wrote `firewallNames` itself).
    bool firewallsRead = false;
};

/// One whole poll. Runs as one task on the I/O pool: it reads the server list, starts every read
/// that is due at once, reads the metrics, takes the answers, and runs the rule engine over the
/// state it carried over from `previous`.
RefreshResult refreshOnPool(const std::shared_ptr<fernhold::HetznerClient>& client,
                            std::shared_ptr<const ProjectData> previous, PollContext context,
                            const fernhold::Calendar& calendar);

/// Firewall number to name; the first firewall of a number keeps its name.
std::map<std::int64_t, std::string> firewallNamesOf(
    const std::vector<fernhold::Firewall>& firewalls);

/// The value of a finished read, absent when it failed.
template <class T>
std::optional<T> valueOrNothing(Outcome<T>&& outcome) {
    if (!outcome.ok()) {
        return std::nullopt;
    }
    return std::move(outcome).take();
}

}  // namespace corvane
