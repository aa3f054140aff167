/*
 * Holds at most one closed window, through a pointer that clears itself if the window's parent
 * deletes it first.
 */
#include "corvane/kit/access/ClosedWindowKeeper.h"

#include <QWidget>

namespace corvane {

ClosedWindowKeeper::~ClosedWindowKeeper() {
    delete kept_.data();
}

void ClosedWindowKeeper::keep(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    window->hide();
    // Kept again, the window must not be scheduled for deletion.
    if (kept_ == window) {
        return;
    }
    if (QWidget* before = kept_.data()) {
        before->deleteLater();
    }
    kept_ = window;
}

}  // namespace corvane
