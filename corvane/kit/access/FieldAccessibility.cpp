#include "corvane/kit/access/FieldAccessibility.h"

#include "corvane/kit/access/Exported.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace corvane::fieldaccess {

namespace {

/// A line edit's text as assistive technology reads and edits it.
class FieldInterface final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface,
                             public access::Exported {
public:
    explicit FieldInterface(QLineEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        QString text;
        if (kind == QAccessible::Value && field()->echoMode() == QLineEdit::Normal) {
            text = field()->text();
        } else if (kind == QAccessible::Value && field()->echoMode() != QLineEdit::NoEcho) {
            text = QString(field()->text().size(), QLatin1Char('*'));
        }
        if (text.isEmpty()) {
            text = QAccessibleWidget::text(kind);
        }
        return text;
    }
    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        field()->setText(text);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Editable as Qt has it, also when read-only.
        state.editable = true;
        state.readOnly = field()->isReadOnly();
        if (field()->echoMode() != QLineEdit::Normal) {
            state.passwordEdit = true;
        }
        state.selectableText = true;
        return state;
    }

    // ---- the text ----
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    /// A line edit has one look from end to end: the run that holds any character is its text.
    QString attributes(int offset, int* start, int* end) const override {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    QRect characterRect(int offset) const override {
        const QString shown = field()->displayText();
        if (offset < 0 || offset >= shown.size()) {
            return {};
        }
        // Where the text starts when it is not scrolled: enough for a reader's highlight.
        const QFontMetrics metrics(field()->font());
        const QRect inside = field()->contentsRect().marginsRemoved(field()->textMargins());
        const QRect rect(inside.left() + 2 + metrics.horizontalAdvance(shown.left(offset)),
                         inside.center().y() - metrics.height() / 2,
                         metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return rect.translated(field()->mapToGlobal(QPoint(0, 0)));
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint& point) const override {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0) {
            return;
        }
        *start = field()->selectionStart();
        *end = *start + static_cast<int>(field()->selectedText().size());
    }
    QString text(int start, int end) const override {
        if (start > end) {
            return {};
        }
        return field()->displayText().mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        return QAccessibleTextInterface::textBeforeOffset(at(offset), boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        return QAccessibleTextInterface::textAfterOffset(at(offset), boundary, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        return QAccessibleTextInterface::textAtOffset(at(offset), boundary, start, end);
    }
    void removeSelection(int index) override {
        if (index == 0) {
            field()->deselect();
        }
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) {
            field()->setSelection(start, end - start);
        }
    }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    int characterCount() const override { return static_cast<int>(field()->text().size()); }
    void scrollToSubstring(int start, int) override { field()->setCursorPosition(start); }

    // ---- editing ----
    void deleteText(int start, int end) override {
        field()->setText(field()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override {
        field()->setText(field()->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override {
        field()->setText(field()->text().replace(start, end - start, text));
    }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
    /// By convention, offset -2 stands for the caret.
    int at(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    // The field inside a spin, time or date box is left out, as Qt leaves it: the box is the text
    // assistive technology reads, and lists no child of its own.
    if (field == nullptr || field->objectName() == QLatin1String("qt_spinbox_lineedit")) {
        return nullptr;
    }
    return new FieldInterface(field);
}

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

}  // namespace corvane::fieldaccess
