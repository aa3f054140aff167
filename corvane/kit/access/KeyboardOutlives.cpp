#include "corvane/kit/access/KeyboardOutlives.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <limits>
#include <utility>

#include "corvane/kit/access/KeyboardPlaces.h"

namespace corvane {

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
        keyboardplaces::within(QApplication::focusWidget(), widget)) {
        leaving(widget);
    }
    return false;
}

void KeyboardOutlives::focusChanged(QWidget* old, QWidget* now) {
    if (now != nullptr) {
        if (old != nullptr && old->window() == now->window() && !old->isEnabled() &&
            (old->parentWidget() == nullptr || old->parentWidget()->isEnabled()) &&
            !keyboardplaces::within(now, old)) {
            // The control itself was turned off and Qt moved on along the Tab chain: the keyboard
            // goes to the nearest control instead (the question's other button, say).
            moveNearest(now->window(), keyboardplaces::inWindow(old), old);
            return;
        }
        last_ = now;
        lastWindow_ = now->window();
        lastRect_ = keyboardplaces::inWindow(now);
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
    pendingRect_ = keyboardplaces::inWindow(focus);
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
        if (keyboardplaces::within(widget, going) || !keyboardplaces::canTake(widget, window)) {
            continue;
        }
        const std::pair<int, double> nearness{
            keyboardplaces::sharedDepth(widget, going),
            -keyboardplaces::gap(from, keyboardplaces::inWindow(widget))};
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
