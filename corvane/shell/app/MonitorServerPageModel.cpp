#include "corvane/shell/app/MonitorServerPageModel.h"

#include "corvane/CorvaneConfig.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/AppSettings.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Projects.h"
#include "corvane/core/UptimeStore.h"

namespace corvane {

MonitorServerPageModel::MonitorServerPageModel(Monitor& monitor, std::shared_ptr<Clock> clock,
                                               QObject* parent)
    : ServerPageModel(parent), monitor_(monitor), clock_(std::move(clock)) {
    // The page compares the poller it holds; a poller's own changes reach it from the poller.
    connect(&monitor_, &Monitor::pollersChanged, this, &ServerPageModel::pollersChanged);
    // The inputs of the monitor's cost estimates: the projects, the settings, the pollers' data
    // and the price list.
    connect(&monitor_.store(), &ProjectStore::projectsChanged, this,
            &ServerPageModel::costsChanged);
    connect(&monitor_.settings(), &SettingsStore::changed, this, &ServerPageModel::costsChanged);
    connect(&monitor_, &Monitor::pollersChanged, this, &ServerPageModel::costsChanged);
    connect(&monitor_, &Monitor::pollerChanged, this, &ServerPageModel::costsChanged);
    connect(&monitor_, &Monitor::pricingChanged, this, &ServerPageModel::costsChanged);
    AgentStore& agents = monitor_.agents();
    connect(&agents, &AgentStore::linksChanged, this, &ServerPageModel::agentsChanged);
    connect(&agents, &AgentStore::statesChanged, this, &ServerPageModel::agentsChanged);
    connect(&agents, &AgentStore::uptimeChanged, this, &ServerPageModel::agentsChanged);
    connect(&monitor_.uptime(), &UptimeStore::changed, this,
            &ServerPageModel::recordedHoursChanged);
    connect(&monitor_.settings(), &SettingsStore::changed, this, &ServerPageModel::settingsChanged);
}

fernhold::AlertSettings MonitorServerPageModel::alertSettings(const Project& project) const {
    return monitor_.settings().value().alertSettings(project.id, project.budget);
}

ProjectPoller* MonitorServerPageModel::poller(const QUuid& project) const {
    return monitor_.poller(project);
}

std::optional<AgentLink> MonitorServerPageModel::agentLink(const QUuid& project,
                                                           std::int64_t server) const {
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

fernhold::UptimeHistory::Hours MonitorServerPageModel::recordedHours(std::int64_t server) const {
    return monitor_.uptime().history().series(server);
}

SettingsStore& MonitorServerPageModel::settings() const {
    return monitor_.settings();
}

std::optional<fernhold::CostReport> MonitorServerPageModel::costReport(const QUuid& project) const {
    return monitor_.costReport(project);
}

fernhold::CostEstimator MonitorServerPageModel::costEstimator(const QUuid& project) const {
    return monitor_.costEstimator(project);
}

QString MonitorServerPageModel::consoleBase() const {
    return QString::fromUtf8(config::consoleBase);
}

QFuture<Outcome<Done>> MonitorServerPageModel::power(fernhold::PowerAction action,
                                                     std::int64_t server, const QUuid& project) {
    return monitor_.power(action, server, project);
}

fernhold::Instant MonitorServerPageModel::now() const {
    return clock_->now();
}

}  // namespace corvane
