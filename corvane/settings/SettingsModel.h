#pragma once

#include <QObject>
#include <QUuid>

#include <vector>

#include "fernhold/models/Server.h"

namespace corvane {

class Monitor;

/// What the settings window needs of the monitor besides the stores: the servers of a project's
/// last poll for its page, and rebuilding the pollers after a project was added, removed or given
/// a new token. The application hands the window an adapter over its monitor; tests hand it a
/// stand-in. Main thread only.
class SettingsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The servers of the project's last poll; none without a poller.
    virtual std::vector<fernhold::Server> servers(const QUuid& project) const = 0;
    /// Brings the pollers in line with the stored projects and polls at once.
    virtual void projectChanged() = 0;
    /// Rebuilds the project's poller from the keyring, after its token was replaced.
    virtual void reload(const QUuid& project) = 0;

Q_SIGNALS:
    /// The servers of some project may have changed.
    void serversChanged();
};

/// The settings window's view of the monitor.
class MonitorSettingsModel final : public SettingsModel {
    Q_OBJECT

public:
    explicit MonitorSettingsModel(Monitor& monitor, QObject* parent = nullptr);

    std::vector<fernhold::Server> servers(const QUuid& project) const override;
    void projectChanged() override;
    void reload(const QUuid& project) override;

private:
    Monitor& monitor_;
};

}  // namespace corvane
