#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

#include "fernhold/client/RateLimit.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class Monitor;
class ProjectPoller;
class SettingsStore;

/// What the panel reads of the monitor and asks of it: the lock, the projects' pollers, the
/// aggregates of the projects in view, and the polls it may start. The application hands the
/// panel an adapter over its one monitor; tests hand it a stand-in with chosen states.
/// Main thread only.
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
