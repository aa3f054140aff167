#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "corvane/kit/access/StepperAccessibility.h"

class QAbstractButton;

namespace corvane {

class FormText;

/// A number over a closed range that the user changes one step at a time: a label that shows the
/// value, and a pair of small up and down buttons beside it. A press moves the value by the step
/// and keeps it within the range; a fraction step (below 1) moves along its grid instead, so 0.05
/// steps reach 1.0 exactly and a value between two grid points goes to the next one. A button
/// that cannot move the value further is disabled. With the focus, the up and down keys press them.
/// A screen reader hears it as one spin box (`stepperaccess`).
class Stepper final : public QWidget, public stepperaccess::Stepped {
    Q_OBJECT

public:
    using Label = std::function<QString(double)>;

    Stepper(double minimum, double maximum, double step, Label label, QWidget* parent = nullptr);

    double value() const override { return value_; }
    /// The range and the step, as a screen reader offers them.
    double minimum() const override { return minimum_; }
    double maximum() const override { return maximum_; }
    double step() const override { return step_; }
    /// How many of the units the text shows one of the value makes: 100 where it shows a fraction
    /// in percent. A screen reader is given the value, the range and the step in those units, as
    /// the text shows them ("85", not "0.85"). 1 unless set.
    void setShownPerUnit(double shownPerUnit) { shownPerUnit_ = shownPerUnit; }
    double shownPerUnit() const override { return shownPerUnit_; }
    /// Shows a value from outside, unchanged (also outside the range), without signals.
    void setValue(double value);
    /// Moves towards `target` as presses of the arrows do, and reports once where it ends: on the
    /// grid and in the range, the first step past `target` when it lies between two.
    void moveTowards(double target) override;

    QString text() const override;

protected:
    /// Up and down arrow keys press the buttons.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

Q_SIGNALS:
    /// The user moved the value; `value()` already holds it.
    void valueChanged(double value);

private:
    /// The presses of the buttons: move the value and tell valueChanged.
    void stepUp();
    void stepDown();
    /// The value one press up or down gives from `value`, within the range.
    double steppedUp(double value) const;
    double steppedDown(double value) const;
    bool canStepUp() const { return steppedUp(value_) > value_; }
    bool canStepDown() const { return steppedDown(value_) < value_; }
    void show(double value);
    void move(double next);

    double minimum_;
    double maximum_;
    double step_;
    double shownPerUnit_ = 1;
    Label format_;
    double value_;
    FormText* label_;
    /// The frame round the arrows, which shows the focus.
    QWidget* frame_;
    QAbstractButton* up_;
    QAbstractButton* down_;
};

}  // namespace corvane
