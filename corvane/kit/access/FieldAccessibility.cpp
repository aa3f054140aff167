#include "corvane/kit/access/FieldAccessibility.h"

#include "corvane/kit/access/Exported.h"
#include "corvane/kit/access/LineEditText.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace corvane::fieldaccess {

namespace {

/// A line edit's text as assistive technology reads and edits it.
class FieldInterface final : public QAccessibleWidget,
                             public access::LineEditText,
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

protected:
    QLineEdit* textLine() const override { return field(); }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
};

/// Whether `field` is the text of a spin, time or date box: the line edit the box holds as its
/// own child.
bool insideSpinBox(const QLineEdit* field) {
    const auto* box = qobject_cast<const QAbstractSpinBox*>(field->parentWidget());
    return box != nullptr &&
           box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly) == field;
}

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    // The field inside a spin, time or date box is left out, as Qt leaves it: the box is the text
    // assistive technology reads, and lists no child of its own.
    if (field == nullptr || insideSpinBox(field)) {
        return nullptr;
    }
    return new FieldInterface(field);
}

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

}  // namespace corvane::fieldaccess
