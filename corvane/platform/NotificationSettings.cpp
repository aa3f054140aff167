/*
 * Finds and starts the program that shows the running desktop's notification settings. The desktop
 * names are matched against a fixed table to give candidate commands, the finder picks the first
 * one installed, and the starter runs it. The names are fixed at construction, but the search for
 * the program runs again on each open.
 */
#include "corvane/platform/NotificationSettings.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

// Rows of one desktop are tried in table order: on "kde", systemsettings is looked up before
// systemsettings5.
struct NotificationSettingsEntry {
    const char* desktop;  // as XDG_CURRENT_DESKTOP names it, lower case
    const char* program;
    const char* argument;  // none when null
};

// Plasma 6 calls its program systemsettings, Plasma 5 systemsettings5 on some distributions.
constexpr NotificationSettingsEntry notificationSettingsTable[] = {
    {"gnome", "gnome-control-center", "notifications"},
    {"unity", "gnome-control-center", "notifications"},
    {"budgie", "budgie-control-center", "notifications"},
    {"kde", "systemsettings", "kcm_notifications"},
    {"kde", "systemsettings5", "kcm_notifications"},
    {"x-cinnamon", "cinnamon-settings", "notifications"},
    {"cinnamon", "cinnamon-settings", "notifications"},
    {"xfce", "xfce4-notifyd-config", nullptr},
    {"mate", "mate-notification-properties", nullptr},
    {"lxqt", "lxqt-config-notificationd", nullptr},
};

}  // namespace

DesktopNotificationSettings::DesktopNotificationSettings(QString desktops, Finder find,
                                                         Starter start)
    : desktops_(std::move(desktops)), find_(std::move(find)), start_(std::move(start)) {}

std::vector<SettingsCommand> DesktopNotificationSettings::candidates(const QString& desktops) {
    std::vector<SettingsCommand> out;
    for (const QString& name : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toLower();
        for (const NotificationSettingsEntry& entry : notificationSettingsTable) {
            // The scan goes on after a match, because a desktop may have several rows.
            if (desktop != QLatin1String(entry.desktop)) {
                continue;
            }
            SettingsCommand command{QString::fromLatin1(entry.program), {}};
            if (entry.argument != nullptr) {
                command.arguments.append(QString::fromLatin1(entry.argument));
            }
            // Different names can lead to the same command: "Unity:GNOME" matches two rows but
            // gives gnome-control-center once, at the place of its first match.
            if (std::find(out.begin(), out.end(), command) == out.end()) {
                out.push_back(std::move(command));
            }
        }
    }
    return out;
}

std::optional<SettingsCommand> DesktopNotificationSettings::command() const {
    // Each candidate is a copy, so its program can be replaced by the full path while its
    // arguments stay.
    for (SettingsCommand candidate : candidates(desktops_)) {
        // Without a finder, every program counts as not installed.
        const QString path = find_ ? find_(candidate.program) : QString();
        if (!path.isEmpty()) {
            candidate.program = path;
            return candidate;
        }
    }
    return std::nullopt;
}

bool DesktopNotificationSettings::open() {
    const std::optional<SettingsCommand> found = command();
    // An empty starter is caught here, since calling an empty std::function throws.
    if (!found || !start_) {
        return false;
    }
    return start_(found->program, found->arguments);
}

QString DesktopNotificationSettings::currentDesktops() {
    // An unset variable gives an empty string, which yields no candidates, so open then returns
    // false.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP");
}

QString DesktopNotificationSettings::findInPath(const QString& program) {
    return QStandardPaths::findExecutable(program);
}

bool DesktopNotificationSettings::startDetached(const QString& program,
                                                const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace corvane
