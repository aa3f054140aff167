/*
 * Appends a control's menus to its ordinary accessible children, with count, lookup by index and
 * reverse lookup all placing the menus after them.
 */
#include "corvane/kit/access/ButtonWithMenus.h"

#include <QList>
#include <QMenu>

#include "corvane/kit/access/MenuAccessibility.h"

namespace corvane::menuaccess {

int ButtonWithMenus::childCount() const {
    return QAccessibleWidget::childCount() + static_cast<int>(menusOf(widget()).size());
}

QAccessibleInterface* ButtonWithMenus::child(int index) const {
    if (index < 0) {
        return nullptr;
    }
    const int own = QAccessibleWidget::childCount();
    if (index < own) {
        return QAccessibleWidget::child(index);
    }
    const QList<QMenu*> menus = menusOf(widget());
    // With 2 children of its own, index 3 is the second menu; an index past the last menu gives
    // null.
    return index - own < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - own))
                                      : nullptr;
}

int ButtonWithMenus::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    // The offset added here must mirror the one child() subtracts, or the two lookups disagree.
    const qsizetype menu = menusOf(widget()).indexOf(qobject_cast<QMenu*>(child->object()));
    return menu >= 0 ? QAccessibleWidget::childCount() + static_cast<int>(menu)
                     : QAccessibleWidget::indexOfChild(child);
}

}  // namespace corvane::menuaccess
