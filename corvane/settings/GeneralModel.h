#pragma once

#include <QObject>

namespace corvane {

/// What the General page needs besides the settings: the size of the largest project, for the
/// request estimate; the login item; and the desktop's notification settings. (The poll loop
/// follows a new interval in the settings by itself.) The application hands the page an adapter
/// over its monitor and platform; tests hand it a stand-in. Main thread only. Pages read the core
/// this way (the read pattern): docs/architecture.md.
class GeneralModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The largest number of servers in any project's last poll; 0 without a poller.
    virtual int largestServerCount() const = 0;
    /// Whether the application starts at login, as the system reports it now.
    virtual bool launchesAtLogin() const = 0;
    /// Registers or unregisters the login item; a failure is dropped.
    virtual void setLaunchesAtLogin(bool on) = 0;
    /// Opens the desktop's notification settings, when it has any; false when none could be
    /// opened (a desktop the application does not know, or its settings program missing).
    virtual bool openNotificationSettings() = 0;

Q_SIGNALS:
    /// `largestServerCount()` changed.
    void changed();
};

}  // namespace corvane
