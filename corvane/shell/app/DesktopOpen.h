#pragma once

#include <QUrl>

namespace corvane {

/// Asks the desktop to open the address with the user's handler for it (a browser, a terminal
/// for ssh addresses); false when the desktop refuses it. What the adapters answer the pages'
/// `openAddress` with.
bool openOnDesktop(const QUrl& address);

}  // namespace corvane
