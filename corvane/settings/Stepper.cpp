/*
 * Turns arrow clicks, the Up and Down keys and a requested target into moves of one number along
 * its steps. These paths work out the next value with steppedUp or steppedDown and hand it to
 * move, which displays it through show and then emits valueChanged. setValue goes straight to
 * show, so a value written from outside raises no signal. After construction value_ changes in
 * show alone, which keeps the label and both arrows in line with it.
 */
#include "corvane/settings/Stepper.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Theme.h"
#include "corvane/settings/SettingsForm.h"

namespace corvane {

namespace {

/// One half of the stepper's button pair: a small chevron pointing up or down on the card colour.
class StepperArrow final : public QAbstractButton {
public:
    StepperArrow(bool up, QWidget* parent) : QAbstractButton(parent), up_(up) {
        // The arrows stay out of the Tab chain, so the stepper as a whole is one stop and receives
        // the keys itself.
        setFocusPolicy(Qt::NoFocus);
        // While an arrow is held, each repeat emits clicked again, so valueChanged comes once per
        // step and not once at release.
        setAutoRepeat(true);
        setAutoRepeatDelay(400);
        setAutoRepeatInterval(120);
        setFixedSize(18, 12);
        setAccessibleName(up ? QStringLiteral("Increment") : QStringLiteral("Decrement"));
        followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            painter.fillRect(rect(), Theme::card());
        }
        QColor ink = isEnabled() ? Theme::text() : Theme::secondary();
        if (!isEnabled()) {
            ink.setAlphaF(ink.alphaF() * 0.5f);
        }
        const QPointF centre = QRectF(rect()).center();
        const qreal half = 3.5;
        // y grows downwards, so a positive lift puts the tip on top: in the 18 by 12 button the up
        // chevron runs (5.5, 7.5), (9, 4.5), (12.5, 7.5).
        const qreal lift = up_ ? 1.5 : -1.5;
        QPainterPath chevron;
        chevron.moveTo(centre.x() - half, centre.y() + lift);
        chevron.lineTo(centre.x(), centre.y() - lift);
        chevron.lineTo(centre.x() + half, centre.y() + lift);
        painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
    }

private:
    bool up_;
};

/// The rounded frame around the two arrows.
class StepperFrame final : public QWidget {
public:
    explicit StepperFrame(QWidget* parent) : QWidget(parent) {
        followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the
        // antialiased border sharp and inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::divider(), 1));
        painter.setBrush(Theme::card());
        painter.drawRoundedRect(box, 5, 5);
        painter.drawLine(QPointF(box.left() + 3, box.center().y()),
                         QPointF(box.right() - 3, box.center().y()));
        // The stepper's keys move the value: its ring goes round the arrows they press.
        if (focusring::shown(parentWidget())) {
            focusring::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 4);
        }
    }
};

/// Grid points per unit of a fraction step (20 for 0.05), or 0 for a whole step.
double stepperScale(double step) {
    // Rounding gives a whole scale even where 1 / step is slightly off in doubles. Grid points are
    // then whole numbers divided by the scale, so errors do not add up over many steps.
    return step < 1 ? std::round(1 / step) : 0;
}

}  // namespace

Stepper::Stepper(double minimum, double maximum, double step, Label label, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(maximum),
      step_(step),
      format_(std::move(label)),
      value_(minimum),
      label_(new FormText({}, ThemeColor::text, 13, this)) {
    auto* frame = new StepperFrame(this);
    frame_ = frame;
    up_ = new StepperArrow(true, frame);
    up_->setObjectName(QStringLiteral("upButton"));
    down_ = new StepperArrow(false, frame);
    down_->setObjectName(QStringLiteral("downButton"));
    auto* pair = new QVBoxLayout(frame);
    pair->setContentsMargins(1, 1, 1, 1);
    pair->setSpacing(0);
    pair->addWidget(up_);
    pair->addWidget(down_);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(label_, 1);
    line->addWidget(frame, 0, Qt::AlignVCenter);

    setFocusPolicy(Qt::StrongFocus);
    connect(up_, &QAbstractButton::clicked, this, &Stepper::stepUp);
    connect(down_, &QAbstractButton::clicked, this, &Stepper::stepDown);
    // Not setValue: value_ already equals the minimum, so that would return early and leave the
    // label empty and the arrows' state unset. Both arrows must exist by now.
    show(minimum);
}

void Stepper::setValue(double value) {
    if (value == value_) {
        return;
    }
    show(value);
}

// With step 0.05 the scale is 20: 0.87 gives 17.4, floor 17, plus one, so 18 / 20 = 0.9. A value
// below the range comes up to at least the minimum; one at or above the maximum stays as it is,
// which disables the up arrow.
double Stepper::steppedUp(double value) const {
    if (value >= maximum_) {
        return value;
    }
    double next = value + step_;
    if (const double scale = stepperScale(step_); scale > 0) {
        // The next grid point above the value; a hair of tolerance keeps a value that sits on
        // the grid (as far as doubles go) from counting as between two points.
        next = (std::floor(value * scale + 1e-6) + 1) / scale;
    }
    return std::min(std::max(next, minimum_), maximum_);
}

double Stepper::steppedDown(double value) const {
    if (value <= minimum_) {
        return value;
    }
    double next = value - step_;
    if (const double scale = stepperScale(step_); scale > 0) {
        // Mirrors steppedUp: 0.87 gives 17.4, ceiling 18, less one, so 17 / 20 = 0.85. The
        // tolerance is subtracted here, so 0.85 itself goes on to 0.8.
        next = (std::ceil(value * scale - 1e-6) - 1) / scale;
    }
    return std::max(std::min(next, maximum_), minimum_);
}

void Stepper::stepUp() {
    move(steppedUp(value_));
}

void Stepper::stepDown() {
    move(steppedDown(value_));
}

void Stepper::moveTowards(double target) {
    // Step towards the value as the keys do, so that it lands on the grid and in the range, and
    // report the value once where the steps end.
    double next = value_;
    const double span = (maximum_ - minimum_) / step_;
    // The count bounds the loop; the two spare passes allow for a start off the grid or outside
    // the range.
    for (int i = 0; i <= static_cast<int>(span) + 1 && next != target; ++i) {
        const double before = next;
        next = target > before ? steppedUp(before) : steppedDown(before);
        // Stops at the end of the range, or once the target is passed: from 0.8 towards 0.87 the
        // steps are 0.85 and 0.9, and 0.9 is kept.
        if (next == before || (next - target) * (before - target) < 0) {
            break;
        }
    }
    move(next);
}

// A press at the limit changes nothing and emits nothing. The value is shown before the signal, so
// slots already read the new one from value().
void Stepper::move(double next) {
    if (next == value_) {
        return;
    }
    show(next);
    Q_EMIT valueChanged(value_);
}

void Stepper::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The frame paints the ring but gets no focus events of its own, so it is told to repaint here
    // and when the focus leaves.
    frame_->update();
}

void Stepper::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    frame_->update();
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        stepUp();
    } else if (event->key() == Qt::Key_Down) {
        stepDown();
    } else {
        // Other keys go to the base class, which ignores them so that they reach the parent. Up
        // and Down stay accepted even at a limit.
        QWidget::keyPressEvent(event);
    }
}

QString Stepper::text() const {
    return label_->text();
}

// Hides QWidget::show() for calls on a Stepper, as move(double) hides QWidget::move. value_ is set
// first because canStepUp and canStepDown read it.
void Stepper::show(double value) {
    value_ = value;
    label_->setText(format_ ? format_(value) : QString::number(value));
    up_->setEnabled(canStepUp());
    down_->setEnabled(canStepDown());
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, value_);
        QAccessible::updateAccessibility(&changed);
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

}  // namespace corvane
