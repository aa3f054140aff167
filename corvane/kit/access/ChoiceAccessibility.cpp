#include "corvane/kit/access/ChoiceAccessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QVariant>

#include "corvane/kit/access/Exported.h"
#include "corvane/kit/access/Listening.h"

namespace corvane::choiceaccess {

namespace {

constexpr const char* exportedKey = "corvaneChoiceExported";
/// Where the text's caret is told to be: it moves between the first two places at each change.
constexpr const char* caretKey = "corvaneChoiceCaret";

/// A combo box whose value is its text.
class ChoiceInterface final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public access::Exported {
public:
    explicit ChoiceInterface(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name: {
                const QString name = combo()->accessibleName();
                return name.isEmpty() ? combo()->currentText() : name;
            }
            case QAccessible::Value:
                return combo()->currentText();
            case QAccessible::Description: {
                // The value once the user changed it: what a screen reader says of the change.
                // Else its description or its tip, as Qt has it.
                const QString description = combo()->accessibleDescription();
                if (description.isEmpty() && combo()->property(exportedKey).toInt() > 1) {
                    return combo()->currentText();
                }
                return QAccessibleWidget::text(kind);
            }
            default:
                return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view() != nullptr && combo()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    // The list the entries open in, as Qt's own export has it.
    int childCount() const override { return combo()->view() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && combo()->view() != nullptr
                   ? QAccessible::queryAccessibleInterface(combo()->view())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        // Qt's own combo box offers these two alone.
        return QStringList{showMenuAction(), pressAction()};
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (combo()->view() != nullptr && combo()->view()->isVisible()) {
                combo()->hidePopup();
            } else {
                combo()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // The value as a text that can be read but not edited.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return combo()->property(caretKey).toInt(); }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString value = combo()->currentText();
        if (start < 0 || end < start || start > value.size()) {
            return {};
        }
        return value.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(combo()->currentText().size()); }
    QRect characterRect(int offset) const override {
        const QString value = combo()->currentText();
        if (offset < 0 || offset >= value.size()) {
            return {};
        }
        const QFontMetrics metrics(combo()->font());
        const QPoint origin = combo()->mapToGlobal(QPoint(0, 0));
        return QRect(origin.x() + metrics.horizontalAdvance(value.left(offset)), origin.y(),
                     metrics.horizontalAdvance(value.at(offset)), combo()->height());
    }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

/// Ends the telling of a change as the keyboard leaves the combo box: a later visit hears the
/// label, the role and the value once, not the value again as a description. A popup of the
/// combo box's own takes the keyboard without the user leaving.
class ChoiceLeft final : public QObject {
public:
    explicit ChoiceLeft(QComboBox* combo) : QObject(combo) { combo->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            watched->property(exportedKey).toInt() > 1) {
            watched->setProperty(exportedKey, 1);
        }
        return false;
    }
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* combo = qobject_cast<QComboBox*>(object);
    if (combo == nullptr || !combo->property(exportedKey).isValid() || combo->isEditable()) {
        return nullptr;
    }
    return new ChoiceInterface(combo);
}

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

void exportChoice(QComboBox* combo) {
    if (combo->property(exportedKey).isValid()) {
        return;
    }
    combo->setProperty(exportedKey, 1);
    // An interface made before (the combo box was read already) gives way to this one.
    access::renew(combo);
    new ChoiceLeft(combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
        // A change while the keyboard is on the combo box is the user's, by keys: until the
        // keyboard leaves, the description tells the value, and the change is told.
        if (!combo->hasFocus()) {
            return;
        }
        combo->setProperty(exportedKey, 2);
        // Qt's bridge hands a description's change on without its words, and Orca takes a combo
        // box's change of name or selection for noise; it reads the line of a text whose caret
        // moved after Up or Down, and only when the caret's place changed: the caret moves
        // between the text's first two places, so that every change is news.
        const int caret = combo->property(caretKey).toInt() == 0 ? 1 : 0;
        combo->setProperty(caretKey, caret);
        if (access::listening()) {
            QAccessibleEvent changed(combo, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
            QAccessibleTextCursorEvent moved(combo, caret);
            QAccessible::updateAccessibility(&moved);
        }
    });
}

}  // namespace corvane::choiceaccess
