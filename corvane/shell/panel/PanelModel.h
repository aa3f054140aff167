#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

#include "fernhold/models/RateLimit.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class Monitor;
class ProjectPoller;
class SettingsStore;

/// What the panel reads of the monitor and asks of it: the lock, the projects' pollers, the
/// aggregates of the projects in view, and the polls it may start. The application hands the
/// panel an adapter over its one monitor; tests hand it a stand-in with chosen states.
/// Main thread only.
///
/// How a view reads the core (every page and large view does it this way):
/// - The view's folder holds a small abstract `QObject`, `<View>Model`: the values the view
///   shows, as const functions returning plain values or records (pointers only into state the
///   core keeps until its next change), the few operations the view asks for, and one
///   `changed()` signal that covers every answer. No client, file, keyring or platform type
///   appears in it.
/// - The view takes the model by reference in `bind` (or its constructor), subscribes to that one
///   signal, folds bursts with `PendingRefresh` where a refresh is costly, and re-reads.
/// - `Monitor<View>Model` in corvane/shell/app implements it over the monitor and the stores; it
///   forwards their change signals into `changed()`. Only `CorvaneApp` builds one, and it owns it
///   for as long as any view may read it.
/// - Tests hand the view a fake in tests/support/ui (or beside the test) with chosen values and a
///   public way to emit `changed()`.
class PanelModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The panel shows only its lock page while this is true.
    virtual bool locked() const = 0;
    /// The problem to show for the projects in view, if any.
    virtual std::optional<QString> problem() const = 0;
    /// The earliest last update among the projects in view that have been polled.
    virtual std::optional<fernhold::Instant> lastUpdated() const = 0;
    /// The reading of the token in view that used the largest share of its limit.
    virtual std::optional<fernhold::RateLimit> rateLimit() const = 0;
    /// The project's poller; null when it has none (its token is missing).
    virtual ProjectPoller* poller(const QUuid& project) const = 0;
    virtual SettingsStore& settings() const = 0;

    /// Polls every project in view that has a poller, now.
    virtual void refreshNow() = 0;
    /// Polls the projects in view whose data is old.
    virtual void refreshIfStale() = 0;
    /// Tells the monitor that projects were added or changed.
    virtual void projectChanged() = 0;

Q_SIGNALS:
    /// Any answer above may have changed: the lock, a poller's data, problem or loading state,
    /// the set of pollers.
    void changed();
};

/// The panel's view of the application's monitor.
class MonitorPanelModel final : public PanelModel {
    Q_OBJECT

public:
    explicit MonitorPanelModel(Monitor& monitor, QObject* parent = nullptr);

    bool locked() const override;
    std::optional<QString> problem() const override;
    std::optional<fernhold::Instant> lastUpdated() const override;
    std::optional<fernhold::RateLimit> rateLimit() const override;
    ProjectPoller* poller(const QUuid& project) const override;
    SettingsStore& settings() const override;
    void refreshNow() override;
    void refreshIfStale() override;
    void projectChanged() override;

private:
    Monitor& monitor_;
};

}  // namespace corvane
