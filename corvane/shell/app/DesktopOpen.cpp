/*
 * Passes the address to Qt's desktop services and returns their verdict.
 */
#include "corvane/shell/app/DesktopOpen.h"

#include <QDesktopServices>

namespace corvane {

bool openOnDesktop(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

}  // namespace corvane
