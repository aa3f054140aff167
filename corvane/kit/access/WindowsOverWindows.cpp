#include "corvane/kit/access/WindowsOverWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include "corvane/kit/access/KeyboardPlaces.h"

namespace corvane {

WindowsOverWindows::WindowsOverWindows(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("windowsOverWindows"));
    qApp->installEventFilter(this);
}

bool WindowsOverWindows::eventFilter(QObject* watched, QEvent* event) {
    QWidget* window = keyboardplaces::windowShownOrHidden(watched, event);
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
    std::erase_if(openers_, [window](const auto& entry) {
        return entry.first == nullptr || entry.first == window;
    });
    if (QWidget* opener = below->focusWidget()) {
        openers_.emplace_back(window, opener);
    }
}

void WindowsOverWindows::hidden(QWidget* window) {
    const auto entry = std::find_if(openers_.begin(), openers_.end(),
                                    [window](const auto& e) { return e.first == window; });
    if (entry == openers_.end()) {
        return;
    }
    QPointer<QWidget> opener = entry->second;
    openers_.erase(entry);
    // Once the window is gone: a window manager may have made another window active meanwhile.
    QMetaObject::invokeMethod(
        this,
        [opener] {
            if (opener == nullptr || !opener->isVisible() || !opener->isEnabled()) {
                return;
            }
            QWidget* active = QApplication::activeWindow();
            if (active != nullptr && active != opener->window() && active->isVisible()) {
                return;
            }
            opener->window()->activateWindow();
            opener->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

}  // namespace corvane
