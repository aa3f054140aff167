#include "corvane/kit/PendingRefresh.h"

#include <QEvent>

namespace corvane {

ShownRefresh::ShownRefresh(QWidget* view, std::function<void()> refresh)
    : QObject(view), view_(view), refresh_(std::move(refresh)) {
    view_->installEventFilter(this);
}

void ShownRefresh::request() {
    if (!view_->isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    refresh_();
}

bool ShownRefresh::eventFilter(QObject* watched, QEvent* event) {
    // A widget hears of its showing before its window is mapped: the read lands in the first
    // paint.
    if (watched == view_ && event->type() == QEvent::Show && stale_) {
        stale_ = false;
        refresh_();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
