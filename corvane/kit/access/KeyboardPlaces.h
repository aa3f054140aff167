#pragma once

#include <QEvent>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvane::keyboardplaces {

/// The property that marks a control whose press destroys or removes something.
inline constexpr const char* destructiveProperty = "destructive";

/// The window that `event`, sent to `watched`, shows or hides; none for any other event.
inline QWidget* windowShownOrHidden(QObject* watched, const QEvent* event) {
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) ||
        !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) {
        return nullptr;
    }
    return static_cast<QWidget*>(watched);
}

/// The rectangle of `widget` in its window's coordinates.
inline QRect inWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

/// How far apart two rectangles lie: nought when they touch or overlap.
inline double gap(const QRect& a, const QRect& b) {
    const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

/// Whether `inner` is `outer` or lies inside it.
inline bool within(const QWidget* inner, const QWidget* outer) {
    return inner != nullptr && outer != nullptr && (inner == outer || outer->isAncestorOf(inner));
}

/// Whether the keyboard may land on `widget` by itself: a control of `window` that shows, takes
/// Tab, is enabled and destroys nothing.
inline bool canTake(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           widget->focusProxy() == nullptr && !widget->property(destructiveProperty).toBool();
}

/// How deep the innermost widget holding both `a` and `b` lies; nought without `b`.
inline int sharedDepth(const QWidget* a, const QWidget* b) {
    if (b == nullptr) {
        return 0;
    }
    for (const QWidget* around = a; around != nullptr; around = around->parentWidget()) {
        if (within(b, around)) {
            int depth = 0;
            for (const QWidget* up = around; up != nullptr; up = up->parentWidget()) {
                ++depth;
            }
            return depth;
        }
    }
    return 0;
}

}  // namespace corvane::keyboardplaces
