#pragma once

#include "corvane/settings/AlertsModel.h"

namespace corvane {

class Monitor;
class Notifier;
class ProjectStore;

/// The Alerts page's view of the application's monitor: its project store's scope and its
/// notifier. Changes with the projects, the selection and the choice to show all.
class MonitorAlertsModel final : public AlertsModel {
    Q_OBJECT

public:
    explicit MonitorAlertsModel(Monitor& monitor, QObject* parent = nullptr);
    MonitorAlertsModel(ProjectStore& store, Notifier& notifier, QObject* parent = nullptr);

    std::vector<Project> scope() const override;
    void preview(fernhold::RuleKind kind, const QUuid& project,
                 const QString& projectName) override;

private:
    ProjectStore& store_;
    Notifier& notifier_;
};

}  // namespace corvane
