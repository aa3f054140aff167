/*
 * Works out which program shows the tray item and sets the traits that go with it. identify tries
 * the watcher's process name first and the desktop's name second; either lookup may find nothing,
 * and the kind is then unknown. of turns the kind into a filled TrayHost, starting from the
 * header's defaults and changing just what differs.
 */
#include "corvane/shell/tray/TrayHost.h"

#include <QStringList>

namespace corvane {

namespace {

std::optional<TrayHost::Kind> trayHostByProcess(const QString& process) {
    // Compared in lower case and without surrounding space, so a name read with a trailing newline
    // still matches.
    const QString name = process.trimmed().toLower();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    if (name == QLatin1String("gnome-shell")) {
        return TrayHost::Kind::gnome;
    }
    // The prefix takes in names with a version number, such as kded5 and kded6.
    if (name == QLatin1String("plasmashell") || name.startsWith(QLatin1String("kded"))) {
        return TrayHost::Kind::kde;
    }
    // xfce4-panel runs its plugins in processes of their own, named after the panel's plugin.
    if (name == QLatin1String("xfce4-panel") || name.startsWith(QLatin1String("wrapper-")) ||
        (name.startsWith(QLatin1String("panel-")) &&
         (name.contains(QLatin1String("systray")) || name.contains(QLatin1String("status"))))) {
        return TrayHost::Kind::xfce;
    }
    if (name == QLatin1String("lxqt-panel")) {
        return TrayHost::Kind::lxqt;
    }
    if (name == QLatin1String("waybar")) {
        return TrayHost::Kind::waybar;
    }
    return std::nullopt;
}

std::optional<TrayHost::Kind> trayHostByDesktop(const QString& desktop) {
    // The first part that is known decides: "ubuntu:GNOME" passes over "ubuntu" and gives gnome.
    // Waybar is not a desktop and is found by its process alone.
    for (const QString& part : desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        if (name == QLatin1String("gnome")) {
            return TrayHost::Kind::gnome;
        }
        if (name == QLatin1String("kde")) {
            return TrayHost::Kind::kde;
        }
        if (name == QLatin1String("xfce")) {
            return TrayHost::Kind::xfce;
        }
        if (name == QLatin1String("lxqt")) {
            return TrayHost::Kind::lxqt;
        }
    }
    return std::nullopt;
}

}  // namespace

TrayHost TrayHost::of(Kind kind) {
    TrayHost host;
    host.kind = kind;
    // Without a default case, a compiler can warn when a new kind is not handled here.
    switch (kind) {
        case Kind::gnome:
            host.drawsLabel = true;
            host.menuOnPrimary = true;
            host.registersByPath = true;
            // The top bar is dark in the light look and in the dark one.
            host.usualPanel = Appearance::dark;
            break;
        case Kind::waybar:
            host.trustsPosition = false;
            host.styledBar = true;
            break;
        // These keep the defaults: no label, presses reach us, and the position is taken as screen
        // coordinates.
        case Kind::kde:
        case Kind::xfce:
        case Kind::lxqt:
        case Kind::unknown:
            break;
    }
    return host;
}

TrayHost TrayHost::identify(const QString& desktop, const QString& watcherProcess) {
    // With "plasmashell" as the process and "GNOME" as the desktop, the result is kde; the desktop
    // is not looked at.
    if (const std::optional<Kind> kind = trayHostByProcess(watcherProcess)) {
        return of(*kind);
    }
    return of(trayHostByDesktop(desktop).value_or(Kind::unknown));
}

}  // namespace corvane
