/*
 * Answers the Alerts page from the monitor's project store and notifier, passing each call
 * straight on to them.
 */
#include "corvane/settings/AlertsModel.h"

#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"

namespace corvane {

MonitorAlertsModel::MonitorAlertsModel(Monitor& monitor, QObject* parent)
    : MonitorAlertsModel(monitor.store(), monitor.notifier(), parent) {}

// Takes the two parts directly, so the adapter can be built without a whole Monitor; the
// constructor above delegates here.
MonitorAlertsModel::MonitorAlertsModel(ProjectStore& store, Notifier& notifier, QObject* parent)
    : AlertsModel(parent), store_(store), notifier_(notifier) {}

std::vector<Project> MonitorAlertsModel::scope() const {
    return store_.scope();
}

void MonitorAlertsModel::preview(fernhold::RuleKind kind, const QUuid& project,
                                 const QString& projectName) {
    notifier_.preview(kind, project, projectName);
}

}  // namespace corvane
