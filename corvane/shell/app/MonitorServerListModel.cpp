/*
 * Feeds the server list from the monitor's project store, settings, pollers and agent store,
 * holding no state but the reference to the monitor. Each signal it connects is passed on as
 * changed() without saying what changed, so a listener has to read again whatever it shows. A
 * project may have no poller, and the per-project getters that depend on one turn that into null,
 * false or an empty list.
 */
#include "corvane/shell/app/MonitorServerListModel.h"

#include <utility>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"

namespace corvane {

// This listens to the store's general changed signal and not to its narrower ones, because
// collapsing a section has to redraw the list.
MonitorServerListModel::MonitorServerListModel(Monitor& monitor, QObject* parent)
    : ServerListModel(parent), monitor_(monitor) {
    // The scope and the collapsed projects, the settings, which projects have a poller or wait
    // for their token, the pollers' data and problems, and the agents.
    connect(&monitor_.store(), &ProjectStore::changed, this, &ServerListModel::changed);
    connect(&monitor_.settings(), &SettingsStore::changed, this, &ServerListModel::changed);
    connect(&monitor_, &Monitor::pollersChanged, this, &ServerListModel::changed);
    connect(&monitor_, &Monitor::pollerChanged, this, &ServerListModel::changed);
    connect(&monitor_.agents(), &AgentStore::statesChanged, this, &ServerListModel::changed);
}

std::vector<Project> MonitorServerListModel::scope() const {
    return monitor_.store().scope();
}

std::set<QUuid> MonitorServerListModel::collapsed() const {
    return monitor_.store().collapsed();
}

void MonitorServerListModel::setCollapsed(std::set<QUuid> collapsed) {
    monitor_.store().setCollapsed(std::move(collapsed));
}

AppSettings MonitorServerListModel::settings() const {
    return monitor_.settings().value();
}

// Null means there is no poller. The pointer refers to the poller's own data, so read it and let
// it go rather than storing it.
const ProjectData* MonitorServerListModel::data(const QUuid& project) const {
    const ProjectPoller* poller = monitor_.poller(project);
    return poller == nullptr ? nullptr : &poller->data();
}

// False also when there is no poller, so it does not prove that the project is being polled;
// awaitingToken() is a separate question to the monitor.
bool MonitorServerListModel::hasProblem(const QUuid& project) const {
    const ProjectPoller* poller = monitor_.poller(project);
    return poller != nullptr && poller->problem().has_value();
}

bool MonitorServerListModel::awaitingToken(const QUuid& project) const {
    return monitor_.awaitingToken(project);
}

std::vector<fernhold::FiringAlert> MonitorServerListModel::visibleAlerts(
    const QUuid& project) const {
    const ProjectPoller* poller = monitor_.poller(project);
    return poller == nullptr ? std::vector<fernhold::FiringAlert>{} : poller->visibleAlerts();
}

// The states are keyed by project and server together. Null covers two cases, no entry for the key
// and an entry that has no snapshot yet to show. The result points into the entry, so it must not
// outlive it.
const fernhold::AgentSnapshot* MonitorServerListModel::agent(const QUuid& project,
                                                             std::int64_t server) const {
    const auto& states = monitor_.agents().states();
    auto found = states.find(AgentStore::serverKey(project, server));
    if (found == states.end() || !found->second.snapshot) {
        return nullptr;
    }
    return &*found->second.snapshot;
}

}  // namespace corvane
