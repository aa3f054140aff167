/*
 * Pushes stored values into widgets without waking the handlers that write them back. Each
 * function tests for null first, returns false when there is nothing to do, and otherwise holds a
 * QSignalBlocker until it returns, except setShown, which blocks nothing.
 */
#include "corvane/settings/FormSync.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

#include "corvane/settings/Stepper.h"

namespace corvane::formsync {

bool setChecked(QAbstractButton* button, bool checked) {
    if (button == nullptr || button->isChecked() == checked) {
        return false;
    }
    QSignalBlocker blocker(button);
    button->setChecked(checked);
    return true;
}

bool setValue(Stepper* stepper, double value) {
    if (stepper == nullptr || stepper->value() == value) {
        return false;
    }
    QSignalBlocker blocker(stepper);
    stepper->setValue(value);
    return true;
}

bool setCurrentData(QComboBox* combo, const QVariant& data) {
    if (combo == nullptr) {
        return false;
    }
    // findData gives -1 when nothing matches, so a picker already showing no entry counts as
    // equal, and one showing an entry is cleared.
    const int index = combo->findData(data);
    if (combo->currentIndex() == index) {
        return false;
    }
    QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
    return true;
}

bool setTime(QTimeEdit* edit, const QTime& time) {
    if (edit == nullptr || edit->hasFocus() || edit->time() == time) {
        return false;
    }
    QSignalBlocker blocker(edit);
    edit->setTime(time);
    return true;
}

bool setText(QLineEdit* edit, const QString& text) {
    if (edit == nullptr || edit->hasFocus() || edit->text() == text) {
        return false;
    }
    QSignalBlocker blocker(edit);
    edit->setText(text);
    return true;
}

bool setShown(QWidget* widget, bool shown) {
    // isHidden reads the widget's own flag; isVisible would also be false inside a page not yet
    // shown.
    if (widget == nullptr || widget->isHidden() == !shown) {
        return false;
    }
    widget->setVisible(shown);
    return true;
}

}  // namespace corvane::formsync
