/*
 * Serves the settings from the monitor: two of its signals are passed on as one, servers are read
 * from the project's poller at each call, and project changes and reloads go straight to the
 * monitor.
 */
#include "corvane/settings/SettingsModel.h"

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"

namespace corvane {

MonitorSettingsModel::MonitorSettingsModel(Monitor& monitor, QObject* parent)
    : SettingsModel(parent), monitor_(monitor) {
    connect(&monitor_, &Monitor::pollersChanged, this, &SettingsModel::serversChanged);
    connect(&monitor_, &Monitor::pollerChanged, this, &SettingsModel::serversChanged);
}

std::vector<fernhold::Server> MonitorSettingsModel::servers(const QUuid& project) const {
    // An empty result can mean no poller or a poller without servers.
    if (const ProjectPoller* poller = monitor_.poller(project)) {
        return poller->data().servers;
    }
    return {};
}

void MonitorSettingsModel::projectChanged() {
    monitor_.projectChanged();
}

void MonitorSettingsModel::reload(const QUuid& project) {
    monitor_.reload(project);
}

}  // namespace corvane
