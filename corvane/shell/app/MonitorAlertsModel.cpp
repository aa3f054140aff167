/*
 * Connects the Alerts page to the project store and the notifier. Three store signals are
 * forwarded as the single `changed`, after which a view can read `scope` afresh, since nothing is
 * cached here. Previews go straight to the notifier.
 */
#include "corvane/shell/app/MonitorAlertsModel.h"

#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/Projects.h"

namespace corvane {

// Keeps references to the monitor's store and notifier, so the monitor must outlive this model.
MonitorAlertsModel::MonitorAlertsModel(Monitor& monitor, QObject* parent)
    : MonitorAlertsModel(monitor.store(), monitor.notifier(), parent) {}

MonitorAlertsModel::MonitorAlertsModel(ProjectStore& store, Notifier& notifier, QObject* parent)
    : AlertsModel(parent), store_(store), notifier_(notifier) {
    // The scope: the projects, the one selected, and whether all are shown.
    connect(&store_, &ProjectStore::projectsChanged, this, &AlertsModel::changed);
    connect(&store_, &ProjectStore::selectedIDChanged, this, &AlertsModel::changed);
    connect(&store_, &ProjectStore::showsAllChanged, this, &AlertsModel::changed);
}

std::vector<Project> MonitorAlertsModel::scope() const {
    return store_.scope();
}

void MonitorAlertsModel::preview(fernhold::RuleKind kind, const QUuid& project,
                                 const QString& projectName) {
    notifier_.preview(kind, project, projectName);
}

}  // namespace corvane
