/*
 * Puts the panel's questions and requests straight to the monitor and keeps no copy of an answer,
 * so a view that re-reads on `changed()` gets the monitor's state of that moment.
 */
#include "corvane/shell/panel/PanelModel.h"

#include "corvane/core/Monitor.h"

namespace corvane {

// The monitor is held by reference, not owned: it must outlive every call made on this model.
MonitorPanelModel::MonitorPanelModel(Monitor& monitor, QObject* parent)
    : PanelModel(parent), monitor_(monitor) {
    // Signal joined to signal: each emission is passed on as it comes, with bursts not folded
    // here.
    connect(&monitor_, &Monitor::changed, this, &PanelModel::changed);
    // The header spins while a poller in view polls.
    connect(&monitor_, &Monitor::pollingChanged, this, &PanelModel::changed);
}

bool MonitorPanelModel::locked() const {
    return monitor_.locked();
}

std::optional<QString> MonitorPanelModel::problem() const {
    return monitor_.problem();
}

std::optional<fernhold::Instant> MonitorPanelModel::lastUpdated() const {
    return monitor_.lastUpdated();
}

std::optional<fernhold::RateLimit> MonitorPanelModel::rateLimit() const {
    return monitor_.rateLimit();
}

ProjectPoller* MonitorPanelModel::poller(const QUuid& project) const {
    return monitor_.poller(project);
}

SettingsStore& MonitorPanelModel::settings() const {
    return monitor_.settings();
}

void MonitorPanelModel::refreshNow() {
    monitor_.refreshNow();
}

void MonitorPanelModel::refreshIfStale() {
    monitor_.refreshIfStale();
}

void MonitorPanelModel::projectChanged() {
    monitor_.projectChanged();
}

}  // namespace corvane
