#pragma once

#include <QFuture>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AgentLink.h"
#include "corvane/core/Outcome.h"
#include "corvane/core/Project.h"
#include "corvane/core/ServerEnvironment.h"
#include "corvane/core/SettingsPage.h"
#include "fernhold/agent/AgentHistory.h"
#include "fernhold/agent/AgentUptime.h"
#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/engine/UptimeHistory.h"
#include "fernhold/models/ActionSearch.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/models/Volume.h"
#include "fernhold/support/Instant.h"

namespace corvane {

struct ProjectData;

/// What a server page reads of its project's poller at one moment.
struct PolledServer {
    /// The server `server` as `data`, the last poll of the poller numbered `poller` whose token may
    /// do `access`, holds it. Every model's `polled` answers with this, so a field the page takes
    /// from the poll is filled here alone.
    static PolledServer from(std::uint64_t poller, fernhold::TokenAccess access,
                             const ProjectData& data, std::int64_t server);

    /// Which of the project's pollers answers. The monitor may replace a project's poller (a new
    /// token): the new one has another number, and what the old one still delivers is of no
    /// interest.
    std::uint64_t poller = 0;
    /// What the poller's token may do.
    fernhold::TokenAccess access = fernhold::TokenAccess::readOnly;
    /// The end of the poller's last completed poll.
    std::optional<fernhold::Instant> lastUpdated;
    /// The server as the poller's last poll listed it; none when that list lacks it.
    std::optional<fernhold::Server> server;
    /// The project's volumes, sorted by name.
    std::vector<fernhold::Volume> volumes;

    friend bool operator==(const PolledServer&, const PolledServer&) = default;
};

/// What a server page reads of the core and the operations it starts: its project's poller as
/// values (`polled`) and the reads that go through it (metrics, recent actions, firewall names,
/// power history, power actions), the server's agent link, state, uptime record and history, the
/// hours the application recorded for it, the settings it shows and changes, the project's costs,
/// and the clock. The application hands the page an adapter over its monitor
/// (MonitorServerPageModel); tests hand it one over stores of their own.
///
/// One signal, `changed()`, covers every answer; the page compares what it read and updates only
/// what differs. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class ServerPageModel : public QObject {
    Q_OBJECT

public:
    using FirewallNames = std::map<std::int64_t, std::string>;

    using QObject::QObject;

    // ---- The project's poller ----

    /// The project's poller now and the server in its data; none while the project has no poller.
    virtual std::optional<PolledServer> polled(const QUuid& project, std::int64_t server) const = 0;
    /// One server's metrics over the window that ends now, through the project's poller. Errors,
    /// a missing poller among them, are carried in the outcome; nothing is stored.
    virtual QFuture<Outcome<fernhold::ServerMetrics>> history(const QUuid& project,
                                                              std::int64_t server,
                                                              std::chrono::seconds window) = 0;
    /// The server's ten newest actions; on an error, the polled actions that target the server;
    /// empty without a poller.
    virtual QFuture<std::vector<fernhold::ServerAction>> recentActions(const QUuid& project,
                                                                       std::int64_t server) = 0;
    /// The project's firewall number to name; empty on an error or without a poller.
    virtual QFuture<FirewallNames> firewallNames(const QUuid& project) = 0;
    /// The server's actions of the last 31 days; none on any error or without a poller.
    virtual QFuture<std::optional<fernhold::ActionSearch>> powerHistory(const QUuid& project,
                                                                        std::int64_t server) = 0;
    /// Sends a power action for the server through the project's poller; every failure is carried
    /// in the outcome.
    virtual QFuture<Outcome<Done>> power(fernhold::PowerAction action, std::int64_t server,
                                         const QUuid& project) = 0;

    // ---- The server's agent ----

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

    // ---- Settings ----

    /// The alert settings in force for the project, its servers' overrides included.
    virtual fernhold::AlertSettings alertSettings(const Project& project) const = 0;
    /// The server's stored alert override, else global mode without rules.
    virtual fernhold::ServerAlertOverride alertOverride(const QUuid& project,
                                                        std::int64_t server) const = 0;
    /// The user's environment choice for the server; none: automatic (from its labels).
    virtual std::optional<ServerEnvironment> environmentChoice(const QUuid& project,
                                                               std::int64_t server) const = 0;
    /// Stores the user's environment choice for the server; none: automatic.
    virtual void setEnvironment(const std::optional<ServerEnvironment>& environment,
                                const QUuid& project, std::int64_t server) = 0;
    /// Opens the settings window on the page.
    virtual void openSettings(const SettingsPage& page) = 0;

    // ---- Costs ----

    /// The project's cost estimate for this month: none while costs are hidden, without a price
    /// list or a poller, or before the project's resources were read once.
    virtual std::optional<fernhold::CostReport> costReport(const QUuid& project) const = 0;
    /// The estimator of the project's costs: the user's server prices and the list prices.
    virtual fernhold::CostEstimator costEstimator(const QUuid& project) const = 0;

    /// The provider's web console, scheme and host without a trailing "/".
    virtual QString consoleBase() const = 0;
    /// Asks the desktop to open the address with the user's handler for it (a browser, a
    /// terminal for ssh addresses); the answer is true once the desktop took it and false when
    /// it refused it, at once (no opener) or a moment later (the opener failed).
    virtual QFuture<bool> openAddress(const QUrl& address) = 0;

Q_SIGNALS:
    /// Something the answers above read changed: the pollers or a poller's data, an agent's link,
    /// state or uptime record, the application's uptime record, the settings, the price list or
    /// the projects.
    void changed();
};

}  // namespace corvane
