#include "corvane/kit/access/KeyboardUseKept.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include "corvane/kit/access/WidgetTree.h"

namespace corvane {

KeyboardUseKept::KeyboardUseKept(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("keyboardUseKept"));
    qApp->installEventFilter(this);
}

bool KeyboardUseKept::eventFilter(QObject* watched, QEvent* event) {
    QWidget* window = widgettree::windowShownOrHidden(watched, event);
    if (window == nullptr) {
        return false;
    }
    const bool wasUsed = std::find(hidden_.begin(), hidden_.end(), window) != hidden_.end();
    std::erase_if(hidden_, [window](const QPointer<QWidget>& kept) {
        return kept == nullptr || kept == window;
    });
    if (event->type() == QEvent::Hide) {
        if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
            hidden_.emplace_back(window);
        }
    } else if (wasUsed) {
        // Shown again: Qt has forgotten by now. The window paints whole as it shows, the control
        // with the keyboard with its ring.
        window->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    return false;
}

}  // namespace corvane
