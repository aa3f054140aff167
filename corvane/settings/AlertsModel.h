#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <vector>

#include "corvane/core/Project.h"
#include "fernhold/engine/RuleKind.h"

namespace corvane {

/// What the Alerts page needs of the monitor besides the settings: the projects in view, for the
/// name on a test notification, and the sending of that notification. The application hands the
/// page an adapter over its one monitor; tests hand it a stand-in. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class AlertsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The projects the panel shows: all of them, or the selected one alone, or none.
    virtual std::vector<Project> scope() const = 0;
    /// Posts a made-up alert of the kind as a desktop notification for that project.
    virtual void preview(fernhold::RuleKind kind, const QUuid& project,
                         const QString& projectName) = 0;

Q_SIGNALS:
    /// `scope()` may have changed.
    void changed();
};

}  // namespace corvane
