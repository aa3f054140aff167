/*
 * Backs the server page by passing each question to the part of the monitor that holds the answer:
 * the project's poller, the agent store, the uptime store, the settings or the cost functions.
 * Nothing is cached, and changes in those parts are relayed as a plain changed(). Poller questions
 * first look the poller up by project and have a ready answer when there is none. Slow requests
 * return futures, so the page must expect some to be finished on arrival and others to finish
 * later.
 */
#include "corvane/shell/app/MonitorServerPageModel.h"

#include "corvane/CorvaneConfig.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/core/UptimeStore.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/DesktopOpen.h"
#include "fernhold/client/HetznerError.h"

namespace corvane {

// The clock is moved into place and now() dereferences it without a test, so it must not be null.
MonitorServerPageModel::MonitorServerPageModel(Monitor& monitor, AppActions& actions,
                                               std::shared_ptr<Clock> clock, QObject* parent)
    : ServerPageModel(parent), monitor_(monitor), actions_(actions), clock_(std::move(clock)) {
    // The pollers and their data; the inputs of the monitor's cost estimates besides: the
    // projects, the settings and the price list.
    connect(&monitor_, &Monitor::pollersChanged, this, &ServerPageModel::changed);
    connect(&monitor_, &Monitor::pollerChanged, this, &ServerPageModel::changed);
    connect(&monitor_, &Monitor::pricingChanged, this, &ServerPageModel::changed);
    connect(&monitor_.store(), &ProjectStore::projectsChanged, this, &ServerPageModel::changed);
    connect(&monitor_.settings(), &SettingsStore::changed, this, &ServerPageModel::changed);
    // The agent store has a signal for each kind of data the page reads from it: links, states and
    // uptime.
    AgentStore& agents = monitor_.agents();
    connect(&agents, &AgentStore::linksChanged, this, &ServerPageModel::changed);
    connect(&agents, &AgentStore::statesChanged, this, &ServerPageModel::changed);
    connect(&agents, &AgentStore::uptimeChanged, this, &ServerPageModel::changed);
    connect(&monitor_.uptime(), &UptimeStore::changed, this, &ServerPageModel::changed);
}

// ---- The project's poller ----

std::optional<PolledServer> MonitorServerPageModel::polled(const QUuid& project,
                                                           std::int64_t server) const {
    ProjectPoller* poller = monitor_.poller(project);
    if (poller == nullptr) {
        return std::nullopt;
    }
    // The serial and access are taken in the same call as the data, so the result describes one
    // moment of one poller.
    return PolledServer::from(poller->serial(), poller->access(), poller->data(), server);
}

// Without a poller this is a failure, unlike the empty answers of the requests below, so the page
// can tell it from a server that merely has no measurements.
QFuture<Outcome<fernhold::ServerMetrics>> MonitorServerPageModel::history(
    const QUuid& project, std::int64_t server, std::chrono::seconds window) {
    if (ProjectPoller* poller = monitor_.poller(project)) {
        return poller->history(server, window);
    }
    // The error travels inside the Outcome. The future itself finishes normally with a value, so
    // callers check the Outcome and need not catch anything from the future.
    return QtFuture::makeReadyFuture(Outcome<fernhold::ServerMetrics>(
        std::make_exception_ptr(fernhold::HetznerError::invalidResponse())));
}

QFuture<std::vector<fernhold::ServerAction>> MonitorServerPageModel::recentActions(
    const QUuid& project, std::int64_t server) {
    if (ProjectPoller* poller = monitor_.poller(project)) {
        return poller->recentActions(server);
    }
    // An empty list stands both for no poller and for a server without actions; the caller cannot
    // tell them apart.
    return QtFuture::makeReadyFuture(std::vector<fernhold::ServerAction>{});
}

QFuture<ServerPageModel::FirewallNames> MonitorServerPageModel::firewallNames(
    const QUuid& project) {
    if (ProjectPoller* poller = monitor_.poller(project)) {
        return poller->firewallNames();
    }
    // Already finished, so a caller waiting for the names is not left hanging when the project has
    // no poller.
    return QtFuture::makeReadyFuture(FirewallNames{});
}

QFuture<std::optional<fernhold::ActionSearch>> MonitorServerPageModel::powerHistory(
    const QUuid& project, std::int64_t server) {
    if (ProjectPoller* poller = monitor_.poller(project)) {
        return poller->powerHistory(server);
    }
    // The empty optional says that no search took place, which differs from a search that ran and
    // found nothing.
    return QtFuture::makeReadyFuture(std::optional<fernhold::ActionSearch>{});
}

// Power commands go through the monitor and not the poller, so there is no poller lookup or
// fallback here; whatever the monitor reports is the outcome.
QFuture<Outcome<Done>> MonitorServerPageModel::power(fernhold::PowerAction action,
                                                     std::int64_t server, const QUuid& project) {
    return monitor_.power(action, server, project);
}

// ---- The server's agent ----

std::optional<AgentLink> MonitorServerPageModel::agentLink(const QUuid& project,
                                                           std::int64_t server) const {
    // Agent answers come from the agent store by project and server, and do not depend on the
    // project having a poller.
    return monitor_.agents().link(project, server);
}

std::optional<AgentState> MonitorServerPageModel::agentState(const QUuid& project,
                                                             std::int64_t server) const {
    return monitor_.agents().state(project, server);
}

std::optional<fernhold::AgentUptime> MonitorServerPageModel::agentUptime(
    const QUuid& project, std::int64_t server) const {
    return monitor_.agents().uptime(project, server);
}

QFuture<std::optional<fernhold::AgentHistory>> MonitorServerPageModel::agentHistory(
    const QUuid& project, std::int64_t server, fernhold::Instant since) {
    return monitor_.agents().history(project, server, since);
}

// The uptime record is looked up by server number alone, unlike the agent calls, which also need
// the project.
fernhold::UptimeHistory::Hours MonitorServerPageModel::recordedHours(std::int64_t server) const {
    return monitor_.uptime().history().series(server);
}

fernhold::Instant MonitorServerPageModel::now() const {
    // Read through the injected clock, so a caller can control the page's idea of time by
    // supplying another one.
    return clock_->now();
}

// ---- Settings ----

fernhold::AlertSettings MonitorServerPageModel::alertSettings(const Project& project) const {
    // The project's budget is passed along with its id because it is kept on the Project, not in
    // the settings; an outdated copy of the project would give limits based on its old budget.
    return monitor_.settings().value().alertSettings(project.id, project.budget);
}

fernhold::ServerAlertOverride MonitorServerPageModel::alertOverride(const QUuid& project,
                                                                    std::int64_t server) const {
    return monitor_.settings().override(project, server);
}

std::optional<ServerEnvironment> MonitorServerPageModel::environmentChoice(
    const QUuid& project, std::int64_t server) const {
    return monitor_.settings().environmentChoice(project, server);
}

// The environment may be empty, and is handed to the settings as it is; the page learns of the
// result through the settings' changed signal.
void MonitorServerPageModel::setEnvironment(const std::optional<ServerEnvironment>& environment,
                                            const QUuid& project, std::int64_t server) {
    monitor_.settings().setEnvironment(environment, project, server);
}

void MonitorServerPageModel::openSettings(const SettingsPage& page) {
    // The window reads the request when it shows.
    monitor_.settings().setRequestedPage(page);
    // This must stay after setRequestedPage(), or the window could open on an earlier request.
    actions_.showSettings();
}

// ---- Costs ----

std::optional<fernhold::CostReport> MonitorServerPageModel::costReport(const QUuid& project) const {
    // Report and estimator are asked for anew each time. That is why the constructor also listens
    // to the price list, the projects and the settings.
    return monitor_.costReport(project);
}

fernhold::CostEstimator MonitorServerPageModel::costEstimator(const QUuid& project) const {
    return monitor_.costEstimator(project);
}

QString MonitorServerPageModel::consoleBase() const {
    return QString::fromUtf8(config::consoleBase);
}

QFuture<bool> MonitorServerPageModel::openAddress(const QUrl& address) {
    // The future's bool comes from the desktop helper; this class does not act on it.
    return openOnDesktop(address);
}

}  // namespace corvane
