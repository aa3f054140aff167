#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/core/Project.h"
#include "fernhold/models/RateLimit.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// What the panel reads of the core and asks of it: the lock, the projects and which of them are
/// in view, the aggregates of the projects in view, the servers each project's last poll found,
/// the settings it follows, and the few things it changes (the projects in view, the compact
/// rows, a poll). The application hands the panel an adapter over its monitor and stores; tests
/// hand it a stand-in with chosen states. Main thread only.
///
/// How a view reads the core (every page and large view does it this way):
/// - The view's folder holds a small abstract `QObject`, `<View>Model`: the values the view
///   shows, as const functions returning plain values or records, the few operations the view
///   asks for, and one `changed()` signal that covers every answer. No core object (poller,
///   store, monitor), client, file, keyring or platform type appears in it.
/// - The view takes the model by reference in `bind` (or its constructor), subscribes to that one
///   signal, folds bursts with `PendingRefresh` where a refresh is costly, and re-reads; where it
///   rebuilds something costly it compares with what it read last time.
/// - `Monitor<View>Model` in corvane/shell/app implements it over the monitor and the stores; it
///   listens to the pieces it reads (never to everything the monitor announces) and emits
///   `changed()` only when one of them changed. Only `CorvaneApp` builds one, and it owns it for
///   as long as any view may read it.
/// - Tests hand the view a fake in tests/support/ui (or beside the test) with chosen values and a
///   public way to emit `changed()`.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class PanelModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The panel shows only its lock page while this is true.
    virtual bool locked() const = 0;

    /// Every project, in the stored order.
    virtual std::vector<Project> projects() const = 0;
    /// The projects in view: all of them when `showsAll()`, else the selected one alone, or none.
    virtual std::vector<Project> scope() const = 0;
    virtual std::optional<QUuid> selectedID() const = 0;
    virtual bool showsAll() const = 0;

    /// The problem to show for the projects in view, if any.
    virtual std::optional<QString> problem() const = 0;
    /// The earliest last update among the projects in view that have been polled.
    virtual std::optional<fernhold::Instant> lastUpdated() const = 0;
    /// The reading of the token in view that used the largest share of its limit.
    virtual std::optional<fernhold::RateLimit> rateLimit() const = 0;
    /// Some project in view is being polled now.
    virtual bool polling() const = 0;
    /// The servers of the project's last poll, in the provider's order; none while the project
    /// has no poller.
    virtual std::vector<fernhold::Server> servers(const QUuid& project) const = 0;

    /// The user's settings now.
    virtual AppSettings settings() const = 0;

    /// Polls every project in view that has a poller, now.
    virtual void refreshNow() = 0;
    /// Polls the projects in view whose data is old.
    virtual void refreshIfStale() = 0;
    /// Puts one project in view and selects it; none puts every project in view.
    virtual void chooseProject(const std::optional<QUuid>& project) = 0;
    /// Shows the server list's compact rows, or the detailed ones.
    virtual void setCompactList(bool compact) = 0;

Q_SIGNALS:
    /// Some answer above changed: the lock, the projects or those in view, a poller's data or
    /// problem, whether a project in view is being polled, the set of pollers, the settings.
    void changed();
};

}  // namespace corvane
