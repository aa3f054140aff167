/*
 * Gives a menu whose parent widget is a button an accessibility interface that names that button
 * as its parent. The factory picks out such menus and wraps them in ButtonMenu; whatever it
 * declines is left to Qt. ButtonMenu hands out one ButtonMenuItem per action, made on first
 * request and then found again in Qt's accessibility cache. Both read the live QMenu and QAction
 * on each call and keep no copy of their state, so a changed action needs no syncing here.
 */
#include "corvane/kit/MenuAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace corvane::menuaccess {

namespace {

QAccessibleInterface* itemOf(QMenu* menu, QAction* action);

/// A menu's text without its mnemonic marks: "&&" is an ampersand, a lone "&" marks a key.
QString withoutMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // Steps over the mark so that the character after it is kept, whatever it is: "Save &&
            // E&xit" becomes "Save & Exit". A lone mark at the very end has nothing after it and
            // is dropped.
            ++i;
            if (i == text.size()) {
                break;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

/// A menu opened from a button, exported as a child of that button.
class ButtonMenu final : public QAccessibleWidget {
public:
    explicit ButtonMenu(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu()->parentWidget());
    }
    int childCount() const override { return static_cast<int>(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? itemOf(menu(), actions.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        // The cast gives null for a child that stands for no action, and null is not in the menu's
        // list, so the answer is then -1.
        return static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    // The point comes in screen coordinates and is mapped to the menu's own before the hit test. A
    // separator counts as a child but is not reported as hit.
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
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

/// One item of such a menu.
class ButtonMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ButtonMenuItem(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    // The menu or the action may be destroyed while assistive technology still holds this item;
    // the guarded pointers then turn null. The other methods use them without testing, so this has
    // to be asked first.
    bool isValid() const override { return menu_ != nullptr && action_ != nullptr; }
    QObject* object() const override { return action_; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_.data());
    }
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
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return withoutMarks(action_->text());
        }
        if (kind == QAccessible::Accelerator && !action_->shortcut().isEmpty()) {
            return action_->shortcut().toString(QKeySequence::NativeText);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        // The geometry is relative to the menu: an item at (0, 24) in a menu whose corner is at
        // (100, 200) on screen is reported at (100, 224).
        const QRect placed = menu_->actionGeometry(action_);
        return placed.translated(menu_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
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

QAccessibleInterface* itemOf(QMenu* menu, QAction* action) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
    if (item == nullptr) {
        // Registering hands the item to Qt's cache, which owns it and deletes it with the action;
        // the next query for the action finds it there. The menu passed in is used only when the
        // item is made.
        item = new ButtonMenuItem(menu, action);
        QAccessible::registerAccessibleInterface(item);
    }
    return item;
}

QAccessibleInterface* menuInterface(const QString&, QObject* object) {
    auto* menu = qobject_cast<QMenu*>(object);
    if (menu == nullptr || qobject_cast<QAbstractButton*>(menu->parentWidget()) == nullptr) {
        // Null makes Qt go on to its other factories and then to its own interface for the object.
        return nullptr;
    }
    return new ButtonMenu(menu);
}

}  // namespace

void install() {
    // Qt keeps the interface a menu was first given, so the factory has to be in place before the
    // menu is first queried.
    static const bool installed = [] {
        QAccessible::installFactory(menuInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace corvane::menuaccess
