#pragma once

#include <QAccessible>

#include <QList>
#include <QObject>

class QAccessibleInterface;
class QMenu;
class QString;
class QWidget;

namespace corvane::menuaccess {

/// Exports every menu that a button opens (a tool button's menu, a menu popped up from a button)
/// under that button, where Qt puts it under the application: a popup is a window of its own to
/// Qt, and the ancestors of a window are the application's. A screen reader says the ancestors of
/// the control the keyboard moves to that it did not share with the control before; with the menu
/// under the application, closing it by Escape made Orca read the whole page around the button
/// before the button ("node-1 panel. CPX21 … Power push button."). Under its button, the menu's
/// items share the button and everything around it, and only the button is heard. The menu and
/// its items are otherwise exported as Qt does: a popup menu of menu items (and separators), each
/// named by its text, focused while current, pressed through assistive technology as by a click.
/// The button lists its menus as its children, after its own, whether they show or not (a menu
/// that does not show is exported as invisible): the tree is the same walked down from the window
/// or up from an item (`buttonFactory`, or `declaredaccess` for a button that declared a role).
/// Installed by `access::install`.
QAccessible::InterfaceFactory factory();

/// Gives the interface of a button with menus that declared no role or state of its own
/// (`declaredaccess` exports one that did): as Qt exports the button, with its menus listed after
/// its own children. Nothing for any other object. Installed by `access::install`.
QAccessible::InterfaceFactory buttonFactory();

/// Has the button a menu opens from list it as the menu shows: the button's interface, made as
/// the button was built and before it had a menu, gives way to one that lists it. Installed on
/// the application by `access::install`.
class MenuShowing final : public QObject {
public:
    explicit MenuShowing(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// The menus exported under `button`: its own menus, when it is a button; none otherwise.
QList<QMenu*> menusOf(const QWidget* button);

}  // namespace corvane::menuaccess
