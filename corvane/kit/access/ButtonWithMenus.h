#pragma once

#include <QAccessibleWidget>

namespace corvane::menuaccess {

/// The interface of a control whose menus are exported under it (see `menusOf`): its own children
/// as Qt lists them, then its menus, whether they show or not. The one bookkeeping of those
/// children, for every export of such a control (a button that declared a role, one that did not).
class ButtonWithMenus : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
};

}  // namespace corvane::menuaccess
