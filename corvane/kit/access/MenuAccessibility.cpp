/*
 * Exports each menu whose parent widget is a button as a child of that button, so that assistive
 * technology can walk from the button to the menu and on to its items. One factory claims such
 * menus, another the buttons that hold them; item interfaces are made on demand in `itemOf` and
 * kept in Qt's cache. A button may have been exported before it got its menu, so its interface is
 * renewed twice over: queued when the menu's interface is made, and at once when the menu shows.
 */
#include "corvane/kit/access/MenuAccessibility.h"

#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/ButtonWithMenus.h"
#include "corvane/kit/access/Exported.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace corvane::menuaccess {

namespace {

// Declared ahead: `ButtonMenu` hands out items, whose class is defined after it.
QAccessibleInterface* itemOf(QMenu* menu, QAction* action);

/// A menu opened from a button, exported as a child of that button.
class ButtonMenu final : public QAccessibleWidget, public access::Exported {
public:
    explicit ButtonMenu(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu()->parentWidget());
    }
    // Counts every action, separators and hidden ones too, and `child` and `indexOfChild` use the
    // same numbering: with Open, a separator and Quit, Quit is child 2. The three must stay in
    // step, or a walk by index lands on the wrong item.
    int childCount() const override { return static_cast<int>(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? itemOf(menu(), actions.at(index)) : nullptr;
    }
    // An item's object is its action, which is what is looked up; an interface of anything else
    // casts to null, is not found and gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        return static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    // The point comes in screen coordinates, while `actionAt` wants the menu's own. A separator
    // counts as a child but is not reported under the pointer.
    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action != nullptr && !action->isSeparator() ? itemOf(menu(), action) : nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Name) {
            text = menu()->windowTitle();
        }
        return text;
    }

private:
    // The cast holds because the constructor takes nothing but a `QMenu`.
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

/// One item of such a menu.
class ButtonMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ButtonMenuItem(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    // Qt's cache keeps the item, which can outlive its menu or its action; both pointers turn null
    // by themselves then. The other methods use them unchecked, so this has to hold before they
    // are called.
    bool isValid() const override { return menu_ != nullptr && action_ != nullptr; }
    QObject* object() const override { return action_; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_.data());
    }
    // The only child an item can have is its submenu. A submenu whose parent is another menu, not
    // a button, is not claimed by `interfaceFor`, so its interface comes from elsewhere.
    int childCount() const override { return action_->menu() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu() != nullptr
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && action_->menu() != nullptr && child->object() == action_->menu()
                   ? 0
                   : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* sub = child(0);
        return sub != nullptr && sub->rect().contains(x, y) ? sub : nullptr;
    }
    // For the key, a shortcut wins over the mnemonic: "&Save" with Ctrl+S set gives Ctrl+S, and
    // without a shortcut Alt+S, where the platform has mnemonics.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return access::withoutMnemonics(action_->text());
        }
        if (kind == QAccessible::Accelerator) {
            // Its shortcut, else the key its text marks, as Qt's own item says.
            const QKeySequence key = action_->shortcut().isEmpty()
                                         ? QKeySequence::mnemonic(action_->text())
                                         : action_->shortcut();
            return key.toString(QKeySequence::NativeText);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The action's place is relative to the menu: an item at (0, 24) in a menu whose corner is at
    // (300, 200) on screen lies at (300, 224).
    QRect rect() const override {
        const QRect placed = menu_->actionGeometry(action_);
        return placed.translated(menu_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    // Items can be walked while the menu is closed, so each is invisible until the menu itself
    // shows, even when its action is visible. A separator is always disabled.
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        state.focused = menu_->activeAction() == action_;
        state.disabled = action_->isSeparator() || !action_->isEnabled();
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // An item with a submenu offers to show it instead of a press, and a separator offers nothing.
    QStringList actionNames() const override {
        if (action_->isSeparator()) {
            return {};
        }
        return {action_->menu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action_->isEnabled()) {
            return;
        }
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction()) {
            menu_->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

/// A button that opens a menu and declared nothing of its own, exported as Qt exports the button
/// (its role, name, description, key, states and actions) with its menus after its own children.
class MenuButton final : public ButtonWithMenus, public access::Exported {
public:
    explicit MenuButton(QAbstractButton* button) : ButtonWithMenus(button) {}

    // A menu of its own decides before checkability does: a checkable tool button with an instant
    // menu is a `ButtonMenu`. Delayed popup is set apart because there a plain press clicks and
    // only holding opens the menu. A menu that is merely a child of the button does not count
    // here, so such a button is a radio button, check box or plain button.
    QAccessible::Role role() const override {
        const QMenu* own = ownMenu();
        const auto* tool = qobject_cast<const QToolButton*>(button());
        if (own != nullptr) {
            return tool != nullptr && tool->popupMode() == QToolButton::DelayedPopup
                       ? QAccessible::ButtonDropDown
                       : QAccessible::ButtonMenu;
        }
        if (button()->isCheckable()) {
            return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        }
        return QAccessible::Button;
    }

    // The name Qt finds for the widget comes first, then the button's text, then its tooltip,
    // which gives a button with only an icon a name.
    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            text = access::withoutMnemonics(button()->text());
            if (text.isEmpty()) {
                text = button()->toolTip();
            }
        } else if (kind == QAccessible::Accelerator && text.isEmpty()) {
            text = access::keyOf(button());
        }
        return text;
    }

    // Starts from the state Qt gives any widget and adds what only a button knows. `hasPopup`
    // follows the button's own menu; one merely parented to it is still listed as a child.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        if (const auto* push = qobject_cast<const QPushButton*>(button())) {
            state.defaultButton = push->isDefault();
        }
        if (ownMenu() != nullptr) {
            state.hasPopup = true;
        }
        return state;
    }

    // A disabled button offers nothing, not even what any widget offers. With an instant menu a
    // click would only open the menu, so showing it is the single action; otherwise the widget's
    // general actions follow.
    QStringList actionNames() const override {
        QStringList names;
        if (!widget()->isEnabled()) {
            return names;
        }
        const auto* tool = qobject_cast<const QToolButton*>(button());
        if (ownMenu() != nullptr) {
            names << showMenuAction();
            if (tool != nullptr && tool->popupMode() == QToolButton::InstantPopup) {
                return names;
            }
        } else {
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) {
            return;
        }
        // Press and toggle are one call, since `click` flips a checkable button itself and sends
        // the signals a mouse click would. The handlers it runs may delete the button, so nothing
        // is touched after it.
        if (action == pressAction() || action == toggleAction()) {
            button()->click();
        } else if (action == showMenuAction()) {
            // `QAbstractButton` has no `showMenu`, so each kind that has one is tried in turn; any
            // other button does nothing.
            if (auto* tool = qobject_cast<QToolButton*>(button())) {
                tool->showMenu();
            } else if (auto* push = qobject_cast<QPushButton*>(button())) {
                push->showMenu();
            }
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    /// The menu the button itself opens (a tool or push button's menu), not one popped up from it.
    QMenu* ownMenu() const {
        if (const auto* tool = qobject_cast<const QToolButton*>(button())) {
            return tool->menu();
        }
        if (const auto* push = qobject_cast<const QPushButton*>(button())) {
            return push->menu();
        }
        return nullptr;
    }
};

// Looks in Qt's cache first, so an action keeps one interface however often the menu is walked.
// Registering a new one hands its ownership to Qt and lets the next query find it by its action;
// without that, each walk would make another.
QAccessibleInterface* itemOf(QMenu* menu, QAction* action) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
    if (item == nullptr) {
        item = new ButtonMenuItem(menu, action);
        QAccessible::registerAccessibleInterface(item);
    }
    return item;
}

}  // namespace

MenuShowing::MenuShowing(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("menuShowing"));
    qApp->installEventFilter(this);
}

bool MenuShowing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // Covers a menu nobody asked about before it showed. No factory is running here, so the
        // button is renewed at once instead of queued. The event always goes on to the menu.
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            if (auto* button = qobject_cast<QAbstractButton*>(menu->parentWidget())) {
                access::renew(button);
            }
        }
    }
    return false;
}

// Direct children only, so that a submenu is left to the menu holding it. This matches the test in
// `interfaceFor`, which looks at the menu's parent: both factories agree on which menu belongs to
// which button. Null, or a widget that is no button, gives an empty list.
QList<QMenu*> menusOf(const QWidget* button) {
    if (qobject_cast<const QAbstractButton*>(button) == nullptr) {
        return {};
    }
    return button->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
}

// A button without a menu yet is declined and left to the next factory. Qt keeps whatever
// interface it gets then, and does not ask again when a menu is added, which is why the button has
// to be renewed.
QAccessibleInterface* buttonInterfaceFor(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    return button != nullptr && !menusOf(button).isEmpty() ? new MenuButton(button) : nullptr;
}

QAccessible::InterfaceFactory buttonFactory() {
    return buttonInterfaceFor;
}

// Decides by the object and its parent, not by the class name Qt passes, so subclasses of `QMenu`
// are claimed too. The button is also the context of the queued call, which Qt drops if the button
// is destroyed first.
QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* menu = qobject_cast<QMenu*>(object);
    auto* button = menu != nullptr ? qobject_cast<QAbstractButton*>(menu->parentWidget()) : nullptr;
    if (button == nullptr) {
        return nullptr;
    }
    // The button's own interface was likely made as it was built, before it had a menu: it gives
    // way to one that lists the menu, but not here. Qt asks for the menu's interface while
    // assistive technology may be walking the tree through the button's (up from the menu, down
    // from the window), which dropping it would delete under the walk: it is renewed once control
    // is back in the event loop, and as the menu shows (`MenuShowing`).
    QMetaObject::invokeMethod(
        button, [button] { access::renew(button); }, Qt::QueuedConnection);
    return new ButtonMenu(menu);
}

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

}  // namespace corvane::menuaccess
