#include "corvane/kit/access/DeclaredAccessibility.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/ButtonWithMenus.h"
#include "corvane/kit/access/Exported.h"
#include "corvane/kit/access/InViewAccessibility.h"
#include "corvane/kit/access/Listening.h"
#include "corvane/kit/access/MenuAccessibility.h"

namespace corvane::declaredaccess {

namespace {

// The control's export lives in dynamic properties, read each time assistive technology asks, so
// a change needs no new interface.
constexpr const char* roleKey = "corvaneAccessibleRole";
constexpr const char* checkedKey = "corvaneAccessibleChecked";
constexpr const char* selectedKey = "corvaneAccessibleSelected";
constexpr const char* expandedKey = "corvaneAccessibleExpanded";
constexpr const char* combinedKey = "corvaneAccessibleCombined";
constexpr const char* hiddenKey = "corvaneAccessibleHidden";
constexpr const char* nameKey = "corvaneAccessibleName";
/// The last name given with `setName` that a screen reader was told of.
constexpr const char* toldNameKey = "corvaneAccessibleToldName";

std::optional<bool> flag(const QObject* object, const char* key) {
    const QVariant value = object->property(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toBool();
}

bool marked(const QObject* object, const char* key) {
    return flag(object, key).value_or(false);
}

/// A painted control as assistive technology sees it: the widget's own name, description,
/// geometry and focus, with the role and state the control declared.
class StopInterface final : public menuaccess::ButtonWithMenus, public access::Exported {
public:
    explicit StopInterface(QWidget* control) : ButtonWithMenus(control, QAccessible::Client) {}

    QAccessible::Role role() const override {
        if (hidden()) {
            return QAccessible::NoRole;
        }
        const QVariant value = widget()->property(roleKey);
        if (value.isValid()) {
            return static_cast<QAccessible::Role>(value.toInt());
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
            return button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
        }
        return QAccessibleWidget::role();
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (hidden()) {
            state = QAccessible::State();
            state.invisible = true;
            return state;
        }
        if (const auto checked = flag(widget(), checkedKey)) {
            state.checkable = true;
            state.checked = *checked;
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget());
                   button != nullptr && button->isCheckable() &&
                   !widget()->property(selectedKey).isValid()) {
            // A checkable button says whether it is checked, unless it is a tab that is selected.
            state.checkable = true;
            state.checked = button->isChecked();
        }
        if (const auto selected = flag(widget(), selectedKey)) {
            state.selectable = true;
            state.selected = *selected;
            // A selected part that takes no keyboard itself (a segment) is where the keyboard of
            // the control around it is, while that control has it.
            const QWidget* around = widget()->parentWidget();
            if (*selected && widget()->focusPolicy() == Qt::NoFocus && around != nullptr &&
                around->hasFocus()) {
                state.focused = true;
            }
        }
        // A line of text is read-only, as Qt exports a label.
        if (qobject_cast<const QLabel*>(widget()) != nullptr && role() == QAccessible::StaticText) {
            state.readOnly = true;
        }
        if (const auto expanded = flag(widget(), expandedKey)) {
            state.expandable = true;
            state.expanded = *expanded;
            state.collapsed = !*expanded;
        }
        if (!menuaccess::menusOf(widget()).isEmpty()) {
            state.hasPopup = true;
        }
        // Also shown only in view (an answer under a long list): not showing while out of it.
        if (!state.invisible && inviewaccess::outOfView(widget())) {
            state.offscreen = true;
        }
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (hidden()) {
            return {};
        }
        QString text = kind == QAccessible::Name && widget()->property(nameKey).isValid()
                           ? widget()->property(nameKey).toString()
                           : QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
                text = access::withoutMnemonics(button->text());
            } else if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                text = access::shownText(label);
            }
            if (text.isEmpty()) {
                text = widget()->toolTip();
            }
        }
        if (kind == QAccessible::Accelerator && text.isEmpty()) {
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
                text = access::keyOf(button);
            }
        }
        if (kind == QAccessible::Description && !text.isEmpty() &&
            text == this->text(QAccessible::Name)) {
            // A tip that only repeats the name (a colour circle's "Red") would be heard twice.
            return {};
        }
        return text;
    }

    // A button's menus follow its other children, unless its children are not exported at all.
    int childCount() const override { return childrenHidden() ? 0 : ButtonWithMenus::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return childrenHidden() ? nullptr : ButtonWithMenus::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return childrenHidden() ? -1 : ButtonWithMenus::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return childrenHidden() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (!hidden() && widget()->isEnabled() && pressable()) {
            names.prepend(toggles() ? toggleAction() : pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override {
        if ((action != pressAction() && action != toggleAction()) || hidden() ||
            !widget()->isEnabled() || !pressable()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // A button is clicked, as Qt's own export of a button does; anything else gets what
        // Return does on it: its own key handling or the keyboard stop's.
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
            button->click();
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &release);
    }

private:
    bool hidden() const { return marked(widget(), hiddenKey); }
    /// A page or a list holds controls, a line of text words; neither is a control to press.
    bool pressable() const {
        const QAccessible::Role role = this->role();
        return role != QAccessible::Pane && role != QAccessible::List &&
               role != QAccessible::Grouping && role != QAccessible::PropertyPage &&
               role != QAccessible::StaticText;
    }
    /// A checkable button heard as a check box or a radio button is toggled, as Qt offers it.
    bool toggles() const {
        const auto* button = qobject_cast<const QAbstractButton*>(widget());
        const QAccessible::Role role = this->role();
        return button != nullptr && button->isCheckable() &&
               (role == QAccessible::CheckBox || role == QAccessible::RadioButton);
    }
    bool childrenHidden() const { return hidden() || marked(widget(), combinedKey); }
};

void tellNameChanged(QWidget* control) {
    control->setProperty(toldNameKey, control->property(nameKey));
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

/// Tells a control's name that changed while the keyboard was elsewhere as the control takes it:
/// the filter sees the focus before Qt tells it.
class NameToldAtFocus final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn &&
            watched->property(toldNameKey) != watched->property(nameKey)) {
            tellNameChanged(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

void tellStateChanged(QWidget* control, const QAccessible::State& changed) {
    if (!access::listening()) {
        return;
    }
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    bool declared = false;
    for (const char* key :
         {roleKey, checkedKey, selectedKey, expandedKey, combinedKey, hiddenKey, nameKey}) {
        declared = declared || widget->property(key).isValid();
    }
    return declared ? new StopInterface(widget) : nullptr;
}

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

void setRole(QWidget* control, QAccessible::Role role) {
    control->setProperty(roleKey, static_cast<int>(role));
    // A label or a button that set its text while assistive technology listened has an interface
    // from before it declared itself.
    access::renew(control);
}

void setDefaultRole(QWidget* control, QAccessible::Role role) {
    if (!control->property(roleKey).isValid()) {
        setRole(control, role);
    }
}

std::optional<QAccessible::Role> role(const QWidget* control) {
    const QVariant value = control->property(roleKey);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return static_cast<QAccessible::Role>(value.toInt());
}

void setState(QWidget* control, const DeclaredState& state) {
    QAccessible::State changed;
    const auto apply = [control](const char* key, std::optional<bool> value) {
        const QVariant before = control->property(key);
        const QVariant after = value ? QVariant(*value) : QVariant();
        if (before == after) {
            return false;
        }
        control->setProperty(key, after);
        return true;
    };
    changed.checked = apply(checkedKey, state.checked);
    changed.selected = apply(selectedKey, state.selected);
    const bool expansion = apply(expandedKey, state.expanded);
    changed.expanded = expansion;
    changed.collapsed = expansion;
    if (changed.checked || changed.selected || expansion) {
        access::renew(control);
        tellStateChanged(control, changed);
    }
}

void setName(QWidget* control, const QString& name) {
    const QVariant before = control->property(nameKey);
    if (before.isValid() && before.toString() == name) {
        return;
    }
    control->setProperty(nameKey, name);
    if (!before.isValid()) {
        // The first name: nobody read another before it.
        control->setProperty(toldNameKey, name);
        control->installEventFilter(new NameToldAtFocus(control));
        access::renew(control);
    }
    if (control->hasFocus()) {
        tellNameChanged(control);
    }
}

QString name(const QWidget* control) {
    const QVariant named = control->property(nameKey);
    return named.isValid() ? named.toString() : control->accessibleName();
}

void combineChildren(QWidget* control) {
    control->setProperty(combinedKey, true);
    access::renew(control);
}

void hide(QWidget* control) {
    control->setProperty(hiddenKey, true);
    access::renew(control);
}

}  // namespace corvane::declaredaccess
