#include "corvane/kit/access/MenuOnFirstItem.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>

#include <algorithm>

namespace corvane {

MenuOnFirstItem::MenuOnFirstItem(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("menuOnFirstItem"));
    qApp->installEventFilter(this);
}

bool MenuOnFirstItem::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            byKey_ = true;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            byKey_ = false;
            return false;
        case QEvent::Show:
            break;
        default:
            return false;
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!byKey_ || menu == nullptr) {
        return false;
    }
    // Once the menu is up: Qt chooses no item while it places and shows the menu. Making an item
    // current tells assistive technology of the menu's focus on it.
    QMetaObject::invokeMethod(
        menu,
        [menu] {
            if (!menu->isVisible() || menu->activeAction() != nullptr) {
                return;
            }
            const QList<QAction*> actions = menu->actions();
            const auto first = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
                return action->isVisible() && action->isEnabled() && !action->isSeparator();
            });
            if (first != actions.end()) {
                menu->setActiveAction(*first);
            }
        },
        Qt::QueuedConnection);
    return false;
}

}  // namespace corvane
