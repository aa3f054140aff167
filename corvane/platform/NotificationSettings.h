#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

/// Opens the desktop's own notification settings, where the user allows Corvane's notifications.
class NotificationSettings {
public:
    virtual ~NotificationSettings() = default;

    /// Starts the settings; false when this desktop has none that could be started.
    virtual bool open() = 0;
};

/// A program and its fixed arguments.
struct SettingsCommand {
    QString program;
    QStringList arguments;

    friend bool operator==(const SettingsCommand&, const SettingsCommand&) = default;
};

/// The Linux notification settings: the settings program of the running desktop, chosen by
/// XDG_CURRENT_DESKTOP and started on its own (no shell, fixed arguments). A desktop it does not
/// know, or one whose program is not installed, opens nothing.
class DesktopNotificationSettings final : public NotificationSettings {
public:
    /// The full path of an installed program, or empty.
    using Finder = std::function<QString(const QString& program)>;
    /// Starts a program detached; false when it could not be started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    /// `desktops` is XDG_CURRENT_DESKTOP's form: desktop names separated by ":".
    explicit DesktopNotificationSettings(QString desktops = currentDesktops(),
                                         Finder find = findInPath, Starter start = startDetached);

    /// The commands that open the notification settings of the named desktops, in the order of
    /// the names; the names are compared without regard to case.
    static std::vector<SettingsCommand> candidates(const QString& desktops);
    /// The first candidate that is installed, its program as a full path.
    std::optional<SettingsCommand> command() const;

    bool open() override;

    static QString currentDesktops();
    static QString findInPath(const QString& program);
    static bool startDetached(const QString& program, const QStringList& arguments);

private:
    QString desktops_;
    Finder find_;
    Starter start_;
};

}  // namespace corvane
