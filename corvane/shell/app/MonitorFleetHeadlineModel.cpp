/*
 * Answers the fleet headline's questions by reading the monitor afresh on each call, so no answer
 * is cached here that could go stale. The constructor chains signals of the project store, the
 * settings and the monitor straight to changed(), after which a listener asks again through the
 * getters. Only snooze() goes the other way, handing an alert back to the monitor.
 */
#include "corvane/shell/app/MonitorFleetHeadlineModel.h"

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "fernhold/engine/CostReport.h"

namespace corvane {

MonitorFleetHeadlineModel::MonitorFleetHeadlineModel(Monitor& monitor, QObject* parent)
    : FleetHeadlineModel(parent), monitor_(monitor) {
    // The projects, the scope and the selection (not the collapsed sections), the pollers' data
    // and alerts, and the costs: the settings that hide them and the price list.
    const ProjectStore& store = monitor_.store();
    connect(&store, &ProjectStore::projectsChanged, this, &FleetHeadlineModel::changed);
    connect(&store, &ProjectStore::selectedIDChanged, this, &FleetHeadlineModel::changed);
    connect(&store, &ProjectStore::showsAllChanged, this, &FleetHeadlineModel::changed);
    connect(&monitor_.settings(), &SettingsStore::changed, this, &FleetHeadlineModel::changed);
    connect(&monitor_, &Monitor::pollersChanged, this, &FleetHeadlineModel::changed);
    connect(&monitor_, &Monitor::pollerChanged, this, &FleetHeadlineModel::changed);
    connect(&monitor_, &Monitor::pricingChanged, this, &FleetHeadlineModel::changed);
}

std::vector<Project> MonitorFleetHeadlineModel::scope() const {
    return monitor_.store().scope();
}

std::optional<QUuid> MonitorFleetHeadlineModel::selectedID() const {
    return monitor_.store().selectedID();
}

// Null when the project has no poller. Otherwise the pointer leads to the poller's data itself,
// not to a copy, so it must not be kept beyond the poller.
const ProjectData* MonitorFleetHeadlineModel::data(const QUuid& project) const {
    const ProjectPoller* poller = monitor_.poller(project);
    return poller == nullptr ? nullptr : &poller->data();
}

std::vector<ProjectAlert> MonitorFleetHeadlineModel::alerts() const {
    return monitor_.allAlerts();
}

std::optional<fernhold::Decimal> MonitorFleetHeadlineModel::monthToDate() const {
    const std::vector<Project> scope = monitor_.store().scope();
    // Several projects need the combined figure. With three in scope and no total available the
    // answer is empty, not the first project's cost passed off as the sum.
    if (scope.size() >= 2) {
        if (auto all = monitor_.allProjectsCost()) {
            return all->monthToDate;
        }
        return std::nullopt;
    }
    if (!scope.empty()) {
        if (auto report = monitor_.costReport(scope.front().id)) {
            return report->monthToDate();
        }
    }
    return std::nullopt;
}

QString MonitorFleetHeadlineModel::currency() const {
    // Without a price list the code falls back to EUR.
    return monitor_.pricing() ? QString::fromStdString(monitor_.pricing()->currency)
                              : QStringLiteral("EUR");
}

void MonitorFleetHeadlineModel::snooze(const ProjectAlert& alert) {
    monitor_.snooze(alert);
}

}  // namespace corvane
