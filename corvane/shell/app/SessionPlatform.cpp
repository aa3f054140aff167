/*
 * Chooses xcb when both displays are offered and the user set no platform. Qt reads the variable
 * when the application object is created, so the choice must be made before.
 */
#include "corvane/shell/app/SessionPlatform.h"

#include <QtGlobal>

namespace corvane {

QByteArray sessionPlatform(const QByteArray& userChoice, const QByteArray& waylandDisplay,
                           const QByteArray& x11Display) {
    if (!userChoice.isEmpty() || waylandDisplay.isEmpty() || x11Display.isEmpty()) {
        return {};
    }
    return QByteArrayLiteral("xcb");
}

void chooseSessionPlatform() {
    const QByteArray platform =
        sessionPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    // Writing an empty value would erase a platform the user set.
    if (!platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform);
    }
}

}  // namespace corvane
