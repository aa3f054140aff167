#pragma once

#include <QFuture>
#include <QUrl>

#include <chrono>

namespace corvane {

/// How long the desktop's opener may run before its address counts as opened: some openers stay
/// until the program they started (a browser) ends.
inline constexpr std::chrono::milliseconds desktopOpenPatience{3000};

/// The patience an opening gets when the caller names none: `desktopOpenPatience` unless set
/// otherwise. Set by tests, whose stand-in openers know whether they end by themselves. Main
/// thread only.
std::chrono::milliseconds defaultDesktopOpenPatience();
void setDefaultDesktopOpenPatience(std::chrono::milliseconds patience);

/// Asks the desktop to open the address with the user's handler for it (a browser, a terminal
/// for ssh addresses): `xdg-open` from the PATH, given the address as its one argument, no shell
/// between. Answers true once the desktop took the address and false when it refused it: at once
/// when there is no opener or the address is no absolute link; a moment later when the opener
/// fails to start, ends with an error (no handler for the address) or crashes; an opener still
/// running after `patience` took it. Never waits; main thread only. An opener that outlives its
/// answer runs on to its end, unwatched. What the adapters answer the pages' `openAddress` with.
QFuture<bool> openOnDesktop(const QUrl& address,
                            std::chrono::milliseconds patience = defaultDesktopOpenPatience());

}  // namespace corvane
