#pragma once

#include <QByteArray>

namespace corvane {

/// The Qt platform for a session, chosen before the application starts. In a Wayland session
/// that also offers XWayland the interface runs through X11: there the panel can be placed under
/// the tray item and float above the tiles of a tiling compositor, which a Wayland client cannot
/// ask for. Returns an empty value where Qt's own choice stands: a platform the user set, an X11
/// session, or Wayland without XWayland (the panel is then an ordinary window that the compositor
/// places).
QByteArray sessionPlatform(const QByteArray& userChoice, const QByteArray& waylandDisplay,
                           const QByteArray& x11Display);

/// Applies `sessionPlatform` to this process's environment; called first thing in main.
void chooseSessionPlatform();

}  // namespace corvane
