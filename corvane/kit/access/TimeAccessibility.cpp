#include "corvane/kit/access/TimeAccessibility.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVariant>

#include <cmath>

#include "corvane/kit/access/Exported.h"
#include "corvane/kit/access/LineEditText.h"

namespace corvane::timeaccess {

namespace {

constexpr const char* timeKey = "corvaneExportedTime";

int secondsOf(const QTime& time) {
    return time.msecsSinceStartOfDay() / 1000;
}

/// A time box as Qt exports a spin box (its name, role, states, children, its text as its value
/// and the text and caret of the field inside it, which a screen reader follows from part to
/// part), with its time of day as its value.
class TimeBox final : public QAccessibleWidget,
                      public QAccessibleValueInterface,
                      public access::LineEditText,
                      public access::Exported {
public:
    explicit TimeBox(QTimeEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
            case QAccessible::ValueInterface:
                return static_cast<QAccessibleValueInterface*>(this);
            // Only while the field inside is there to give them (not as the box goes).
            case QAccessible::TextInterface:
                return field() != nullptr ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
            case QAccessible::EditableTextInterface:
                return field() != nullptr ? static_cast<QAccessibleEditableTextInterface*>(this)
                                          : nullptr;
            default:
                return QAccessibleWidget::interface_cast(type);
        }
    }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(kind);
    }

    // The time of day in seconds since midnight, within the box's range.
    QVariant currentValue() const override { return secondsOf(edit()->time()); }
    void setCurrentValue(const QVariant& value) override {
        bool number = false;
        const double seconds = value.toDouble(&number);
        // A value the box cannot take (not a number, or out of its range) leaves its time.
        if (!number || !std::isfinite(seconds)) {
            return;
        }
        const long whole = std::lround(seconds);
        if (whole < secondsOf(edit()->minimumTime()) || whole > secondsOf(edit()->maximumTime())) {
            return;
        }
        edit()->setTime(QTime::fromMSecsSinceStartOfDay(int(whole) * 1000));
    }
    QVariant maximumValue() const override { return secondsOf(edit()->maximumTime()); }
    QVariant minimumValue() const override { return secondsOf(edit()->minimumTime()); }
    /// The smallest part the box shows.
    QVariant minimumStepSize() const override {
        const QDateTimeEdit::Sections shown = edit()->displayedSections();
        if (shown & (QDateTimeEdit::SecondSection | QDateTimeEdit::MSecSection)) {
            return 1;
        }
        return shown.testFlag(QDateTimeEdit::MinuteSection) ? 60 : 3600;
    }

protected:
    /// The text, caret and selection are those of the field inside the box.
    QLineEdit* textLine() const override { return field(); }

private:
    QTimeEdit* edit() const { return static_cast<QTimeEdit*>(widget()); }

    QLineEdit* field() const {
        return edit()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* edit = qobject_cast<QTimeEdit*>(object);
    if (edit == nullptr || !edit->property(timeKey).toBool()) {
        return nullptr;
    }
    return new TimeBox(edit);
}

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

void exportTime(QTimeEdit* edit) {
    edit->setProperty(timeKey, true);
    access::renew(edit);
}

}  // namespace corvane::timeaccess
