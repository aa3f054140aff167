#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/core/ProjectAlert.h"
#include "corvane/core/ProjectData.h"
#include "fernhold/support/Decimal.h"

namespace corvane {

/// What the fleet headline reads of the core and the one thing it asks of it (a snooze). Built
/// the way `PanelModel` describes. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class FleetHeadlineModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The projects in view, in order.
    virtual std::vector<Project> scope() const = 0;
    virtual std::optional<QUuid> selectedID() const = 0;
    /// What the project's poller holds; null when it has no poller. A pointer into the poller's
    /// live state, good only until control returns to the event loop: the next poll frees it,
    /// before the `changed()` that tells of it reaches a folded refresh. Read through it only in
    /// the refresh that got it.
    virtual const ProjectData* data(const QUuid& project) const = 0;
    /// The visible alerts of every project, most severe first, then newest first.
    virtual std::vector<ProjectAlert> alerts() const = 0;
    /// The month-to-date cost of the projects in view; none while it is not known.
    virtual std::optional<fernhold::Decimal> monthToDate() const = 0;
    /// The currency of the price list ("EUR" before one is known).
    virtual QString currency() const = 0;

    /// Hides the alert for a day.
    virtual void snooze(const ProjectAlert& alert) = 0;

Q_SIGNALS:
    /// Any answer above may have changed.
    void changed();
};

}  // namespace corvane
