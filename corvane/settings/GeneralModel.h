#pragma once

#include <QObject>

#include <functional>

namespace corvane {

class Monitor;

/// What the General page needs besides the settings: the size of the largest project, for the
/// request estimate; restarting the poll loop; the login item; and the desktop's notification
/// settings. The application hands the page an adapter over its monitor and platform; tests hand
/// it a stand-in. Main thread only.
class GeneralModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The largest number of servers in any project's last poll; 0 without a poller.
    virtual int largestServerCount() const = 0;
    /// Starts the poll loop over: every project is polled at once.
    virtual void restartPolling() = 0;
    /// Whether the application starts at login, as the system reports it now.
    virtual bool launchesAtLogin() const = 0;
    /// Registers or unregisters the login item; a failure is dropped.
    virtual void setLaunchesAtLogin(bool on) = 0;
    /// Opens the desktop's notification settings, when it has any.
    virtual void openNotificationSettings() = 0;

Q_SIGNALS:
    /// `largestServerCount()` changed.
    void serversChanged();
};

/// The General page's view of the application: the monitor's pollers and loop, and the login item
/// and notification settings through the operations the application hands in.
class MonitorGeneralModel final : public GeneralModel {
    Q_OBJECT

public:
    struct Desktop {
        std::function<bool()> launchesAtLogin;
        /// False when (un)registering failed.
        std::function<bool(bool on)> setLaunchesAtLogin;
        std::function<void()> openNotificationSettings;
    };

    MonitorGeneralModel(Monitor& monitor, Desktop desktop, QObject* parent = nullptr);

    /// The largest number of servers in the last poll data of the monitor's pollers.
    static int largestServerCount(const Monitor& monitor);

    int largestServerCount() const override { return servers_; }
    void restartPolling() override;
    bool launchesAtLogin() const override;
    void setLaunchesAtLogin(bool on) override;
    void openNotificationSettings() override;

private:
    Monitor& monitor_;
    Desktop desktop_;
    int servers_ = 0;
};

}  // namespace corvane
