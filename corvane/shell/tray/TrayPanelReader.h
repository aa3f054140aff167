#pragma once

#include <QColor>
#include <QRect>

#include <optional>

namespace corvane {

/// Reads the colour of the panel that shows the tray item from the screen's pixels, on X11 only
/// (elsewhere a client cannot read the screen and every answer is none). Each call
/// reads the screen once, on the calling thread; callers read on an event (an embedding, a
/// registration, a light/dark switch), never on a timer.
namespace TrayPanelReader {

/// The panel's colour around `icon` (screen coordinates), the place of an embedded icon: the
/// commonest colour of a thin band just outside it. None when the grab, our own icon in it, is of
/// one colour throughout: the screen does not show what is on it (as under some compositing
/// window managers).
std::optional<QColor> around(const QRect& icon);

/// A desktop panel as read from the screen: its dock window's rectangle and the commonest colour
/// of its pixels (none when they could not be read).
struct Panel {
    QRect frame;
    std::optional<QColor> colour;

    bool operator==(const Panel& other) const = default;
};

/// The dock window (a desktop panel) of the process `pid`, or the first dock window when none is
/// that process's; with `at`, the dock window that holds that point comes before either. Dock
/// windows are found in the window manager's list of its clients, and among the top-level
/// windows and two levels under them (window managers that keep a frame and a wrapper round
/// each client, as KWin does, and none at all).
std::optional<Panel> dock(qint64 pid, std::optional<QPoint> at = std::nullopt);

/// The rectangle of the dock window (a desktop panel) that holds `point`, if any.
std::optional<QRect> dockAt(const QPoint& point);

}  // namespace TrayPanelReader

}  // namespace corvane
