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

/// The colour of the dock window (a desktop panel) of the process `pid`, or of the first dock
/// window when none is that process's: the commonest colour of the whole window.
std::optional<QColor> dock(qint64 pid);

/// The rectangle of the dock window (a desktop panel) that holds `point`, if any.
std::optional<QRect> dockAt(const QPoint& point);

}  // namespace TrayPanelReader

}  // namespace corvane
