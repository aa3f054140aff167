#include "corvane/kit/access/WindowsOverWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include "corvane/kit/access/WidgetTree.h"

namespace corvane {

WindowsOverWindows::WindowsOverWindows(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("windowsOverWindows"));
    qApp->installEventFilter(this);
}

bool WindowsOverWindows::eventFilter(QObject* watched, QEvent* event) {
    QWidget* window = widgettree::windowShownOrHidden(watched, event);
    if (window == nullptr) {
        return false;
    }
    if (event->type() == QEvent::Show) {
        shown(window);
    } else {
        hidden(window);
    }
    return false;
}

void WindowsOverWindows::shown(QWidget* window) {
    const Qt::WindowType type = window->windowType();
    QWidget* below = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    // Menus, tips and the like hand the keyboard back by themselves.
    if (below == nullptr ||
        (type != Qt::Dialog && type != Qt::Sheet && type != Qt::Drawer && type != Qt::Window)) {
        return;
    }
    std::erase_if(openers_, [window](const Opened& entry) {
        return entry.window == nullptr || entry.window == window;
    });
    if (QWidget* opener = below->focusWidget()) {
        openers_.push_back({window, opener, below});
    }
}

void WindowsOverWindows::hidden(QWidget* window) {
    const auto entry = std::find_if(openers_.begin(), openers_.end(),
                                    [window](const Opened& e) { return e.window == window; });
    if (entry == openers_.end()) {
        return;
    }
    QPointer<QWidget> opener = entry->opener;
    QPointer<QWidget> below = entry->below;
    openers_.erase(entry);
    // Once the window is gone: a window manager may have made another window active meanwhile.
    QMetaObject::invokeMethod(
        this,
        [opener, below] {
            if (below == nullptr || !below->isVisible()) {
                return;
            }
            QWidget* active = QApplication::activeWindow();
            if (active != nullptr && active != below && active->isVisible()) {
                return;
            }
            below->activateWindow();
            // A control that went or was turned off meanwhile left the keyboard on another, which
            // the window gives it to as it becomes active.
            if (opener != nullptr && opener->window() == below && opener->isVisible() &&
                opener->isEnabled()) {
                opener->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace corvane
