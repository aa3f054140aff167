#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <vector>

#include "corvane/core/Projects.h"
#include "fernhold/engine/RuleKind.h"

namespace corvane {

class Monitor;
class Notifier;

/// What the Alerts page needs of the monitor besides the settings: the projects in view, for the
/// name on a test notification, and the sending of that notification. The application hands the
/// page an adapter over its one monitor; tests hand it a stand-in. Main thread only.
class AlertsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The projects the panel shows: all of them, or the selected one alone, or none.
    virtual std::vector<Project> scope() const = 0;
    /// Posts a made-up alert of the kind as a desktop notification for that project.
    virtual void preview(fernhold::RuleKind kind, const QUuid& project,
                         const QString& projectName) = 0;
};

/// The Alerts page's view of the application's monitor: its project store's scope and its
/// notifier.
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
