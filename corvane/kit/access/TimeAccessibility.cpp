#include "corvane/kit/access/TimeAccessibility.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QTimeEdit>
#include <QVariant>

namespace corvane::timeaccess {

namespace {

// Qt's export of a spin box reads its value and range from these properties, which a time box
// lacks; set here as properties of the box's own.
constexpr const char* valueKey = "value";
constexpr const char* minimumKey = "minimum";
constexpr const char* maximumKey = "maximum";

QVariant secondsOf(const QTime& time) {
    return time.isValid() ? QVariant(time.msecsSinceStartOfDay() / 1000) : QVariant();
}

/// Keeps a time box's value in step with its time, and moves the time to a value set from
/// outside.
class TimeValue final : public QObject {
public:
    explicit TimeValue(QTimeEdit* edit) : QObject(edit), edit_(edit) {
        setObjectName(QStringLiteral("timeValue"));
        show();
        connect(edit, &QDateTimeEdit::timeChanged, this, &TimeValue::show);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || event->type() != QEvent::DynamicPropertyChange || showing_ ||
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() != valueKey) {
            return false;
        }
        const QVariant value = edit_->property(valueKey);
        bool number = false;
        const int seconds = value.toInt(&number);
        if (number && secondsOf(edit_->time()) != value) {
            edit_->setTime(QTime::fromMSecsSinceStartOfDay(seconds * 1000));
        }
        // A value the box cannot take (out of its range, or not a time) gives way to its time.
        show();
        return false;
    }

private:
    void show() {
        showing_ = true;
        edit_->setProperty(valueKey, secondsOf(edit_->time()));
        edit_->setProperty(minimumKey, secondsOf(edit_->minimumTime()));
        edit_->setProperty(maximumKey, secondsOf(edit_->maximumTime()));
        showing_ = false;
    }

    QTimeEdit* edit_;
    bool showing_ = false;
};

}  // namespace

void exportTime(QTimeEdit* edit) {
    if (edit->findChild<TimeValue*>(QStringLiteral("timeValue"), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        new TimeValue(edit);
    }
}

}  // namespace corvane::timeaccess
