#pragma once

#include <QFuture>
#include <QObject>
#include <QUuid>

#include <cstdint>
#include <optional>

#include "corvane/core/AgentLink.h"
#include "corvane/core/Blocking.h"
#include "corvane/core/Projects.h"
#include "fernhold/agent/AgentHistory.h"
#include "fernhold/agent/AgentUptime.h"
#include "fernhold/client/PowerAction.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/UptimeHistory.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class ProjectPoller;
class SettingsStore;

/// What a server page reads of the core besides its project's poller data, and the one agent read
/// it starts: the project's current poller, the server's agent link, state and uptime record, the
/// hours the application recorded for it, the project's costs, and the clock. The application
/// hands the page an adapter over its monitor (MonitorServerPageModel); tests hand it one over
/// stores of their own.
///
/// The page's cloud reads (metrics, recent actions, firewall names, power history) go through the
/// poller that `poller()` gives. Main thread only.
class ServerPageModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The project's poller now; null when it has none. The monitor may replace a project's poller
    /// (a new token): `pollersChanged()` then tells the page to look again.
    virtual ProjectPoller* poller(const QUuid& project) const = 0;

    virtual std::optional<AgentLink> agentLink(const QUuid& project, std::int64_t server) const = 0;
    virtual std::optional<AgentState> agentState(const QUuid& project,
                                                 std::int64_t server) const = 0;
    /// The agent's per-hour running minutes of the server; none before it delivered any.
    virtual std::optional<fernhold::AgentUptime> agentUptime(const QUuid& project,
                                                             std::int64_t server) const = 0;
    /// The agent's samples since the date; none on any failure (no link, no key, no answer).
    virtual QFuture<std::optional<fernhold::AgentHistory>> agentHistory(
        const QUuid& project, std::int64_t server, fernhold::Instant since) = 0;

    /// The hours the application itself recorded for the server; empty when none.
    virtual fernhold::UptimeHistory::Hours recordedHours(std::int64_t server) const = 0;

    virtual fernhold::Instant now() const = 0;

    /// The alert settings in force for the project, its servers' overrides included.
    virtual fernhold::AlertSettings alertSettings(const Project& project) const = 0;

    /// The application's settings: the server's environment choice and alert override, and the
    /// settings page to open next.
    virtual SettingsStore& settings() const = 0;
    /// The project's cost estimate for this month: none while costs are hidden, without a price
    /// list or a poller, or before the project's resources were read once.
    virtual std::optional<fernhold::CostReport> costReport(const QUuid& project) const = 0;
    /// The estimator of the project's costs: the user's server prices and the list prices.
    virtual fernhold::CostEstimator costEstimator(const QUuid& project) const = 0;

    /// The provider's web console, scheme and host without a trailing "/".
    virtual QString consoleBase() const = 0;
    /// Sends a power action for the server through the project's poller; every failure is carried
    /// in the outcome.
    virtual QFuture<Outcome<Done>> power(fernhold::PowerAction action, std::int64_t server,
                                         const QUuid& project) = 0;

Q_SIGNALS:
    /// A project's poller may have been added, replaced or removed.
    void pollersChanged();
    /// A link, an agent state or an agent uptime record changed.
    void agentsChanged();
    /// The application's own uptime record changed.
    void recordedHoursChanged();
    /// The application's settings changed; alert settings may read differently.
    void settingsChanged();
    /// The project's cost report or estimator may read differently: a poll, the price list, the
    /// settings.
    void costsChanged();
};

}  // namespace corvane
