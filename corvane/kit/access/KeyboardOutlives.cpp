#include "corvane/kit/access/KeyboardOutlives.h"

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "corvane/kit/access/AppKeyboard.h"
#include "corvane/kit/access/WidgetTree.h"

namespace corvane {

namespace {

using widgettree::within;

/// The rectangle of `widget` in its window's coordinates.
QRect inWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

/// How far apart two rectangles lie: nought when they touch or overlap.
double gap(const QRect& a, const QRect& b) {
    const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

/// Whether the keyboard may land on `widget` by itself: a control of `window` that shows, takes
/// Tab, is enabled and destroys nothing.
bool canTake(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           widget->focusProxy() == nullptr && !AppKeyboard::isDestructive(widget);
}

/// How deep the innermost widget holding both `a` and `b` lies; nought without `b`.
int sharedDepth(const QWidget* a, const QWidget* b) {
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

}  // namespace

KeyboardOutlives::KeyboardOutlives(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("keyboardOutlives"));
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &KeyboardOutlives::focusChanged);
}

bool KeyboardOutlives::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() && widget->window()->isVisible() &&
        within(QApplication::focusWidget(), widget)) {
        leaving(widget);
    }
    return false;
}

void KeyboardOutlives::focusChanged(QWidget* old, QWidget* now) {
    if (now != nullptr) {
        if (old != nullptr && old->window() == now->window() && !old->isEnabled() &&
            (old->parentWidget() == nullptr || old->parentWidget()->isEnabled()) &&
            !within(now, old)) {
            // The control itself was turned off and Qt moved on along the Tab chain: the keyboard
            // goes to the nearest control instead (the question's other button, say).
            moveNearest(now->window(), inWindow(old), old);
            return;
        }
        last_ = now;
        lastWindow_ = now->window();
        lastRect_ = inWindow(now);
        return;
    }
    if (old == nullptr) {
        return;
    }
    // The focus was cleared: its control is on its way out (hidden or deleted). Once the view has
    // done what it does meanwhile (a page that shows instead, a focus it places itself), a window
    // that still shows and was left without a focus takes the nearest control.
    QPointer<QWidget> window;
    QRect from;
    QPointer<QWidget> going;
    if (pendingWindow_ != nullptr && pendingWindow_ == old->window()) {
        window = pendingWindow_;
        from = pendingRect_;
        going = pendingGoing_;
        pendingWindow_.clear();
        pendingGoing_.clear();
    } else if (last_ == old) {
        window = lastWindow_;
        from = lastRect_;
    } else {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, window, from, going, gone = QPointer<QWidget>(old)] {
            if (window == nullptr || !window->isVisible() || !window->isActiveWindow() ||
                window->focusWidget() != nullptr || QApplication::focusWidget() != nullptr) {
                return;
            }
            // A control still there lost the focus for a reason of its own (its page was turned
            // off, say), which is left as it is.
            if (gone != nullptr && gone->isVisible() && gone->isEnabled()) {
                return;
            }
            moveNearest(window, from, going.data());
        },
        Qt::QueuedConnection);
}

void KeyboardOutlives::leaving(QWidget* going) {
    // Qt would move on along the Tab chain at once, to whatever comes next (a destructive link,
    // say) before the view has shown what replaces the control: the focus is let go instead, and
    // placed once the view settled.
    QWidget* focus = QApplication::focusWidget();
    pendingWindow_ = going->window();
    pendingRect_ = inWindow(focus);
    pendingGoing_ = going;
    focus->clearFocus();
}

void KeyboardOutlives::moveNearest(QWidget* window, const QRect& from, const QWidget* going) {
    // Nearest is first the control in the smallest group around the one that went (the other
    // button of its row), then the one closest on screen.
    QWidget* best = nullptr;
    std::pair<int, double> bestNearness{std::numeric_limits<int>::min(), 0};
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (within(widget, going) || !canTake(widget, window)) {
            continue;
        }
        const std::pair<int, double> nearness{sharedDepth(widget, going),
                                              -gap(from, inWindow(widget))};
        if (best == nullptr || nearness > bestNearness) {
            best = widget;
            bestNearness = nearness;
        }
    }
    if (best == nullptr) {
        // No control stays: the page around the control that went, when it takes the focus.
        for (QWidget* page = going != nullptr ? going->parentWidget() : window; page != nullptr;
             page = page->parentWidget()) {
            if (page->isVisible() && page->isEnabled() && page->focusPolicy() != Qt::NoFocus) {
                best = page;
                break;
            }
        }
    }
    if (best != nullptr) {
        best->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace corvane
