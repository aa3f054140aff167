#include "corvane/settings/Stepper.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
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
        setFocusPolicy(Qt::NoFocus);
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

/// The stepper as assistive technology sees it: one spin box named by the text it shows (its
/// parts are not elements of their own), with its value and range, that the increase and decrease
/// actions move as the arrow keys do.
class StepperAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit StepperAccessible(Stepper* stepper)
        : QAccessibleWidget(stepper, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name || kind == QAccessible::Value) {
            const QString own = widget()->accessibleName();
            return kind == QAccessible::Name && !own.isEmpty() ? own : stepper()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // In the units the text shows.
    QVariant currentValue() const override { return shown(stepper()->value()); }
    void setCurrentValue(const QVariant& value) override {
        stepper()->moveTowards(value.toDouble() / stepper()->shownPerUnit());
    }
    QVariant maximumValue() const override { return shown(stepper()->maximum()); }
    QVariant minimumValue() const override { return shown(stepper()->minimum()); }
    QVariant minimumStepSize() const override { return shown(stepper()->step()); }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            names << increaseAction() << decreaseAction();
        }
        return names;
    }
    void doAction(const QString& action) override {
        if (action == increaseAction()) {
            press(Qt::Key_Up);
        } else if (action == decreaseAction()) {
            press(Qt::Key_Down);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    Stepper* stepper() const { return static_cast<Stepper*>(widget()); }
    /// `value` in the units the text shows, without the binary fraction's noise (85, not
    /// 85.00000000000001).
    double shown(double value) const {
        const double per = stepper()->shownPerUnit();
        return per == 1 ? value : std::round(value * per * 1000) / 1000;
    }
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &event);
    }
};

QAccessibleInterface* stepperAccessible(const QString&, QObject* object) {
    auto* stepper = qobject_cast<Stepper*>(object);
    return stepper != nullptr ? new StepperAccessible(stepper) : nullptr;
}

/// Grid points per unit of a fraction step (20 for 0.05), or 0 for a whole step.
double stepperScale(double step) {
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
    static const bool exported = [] {
        QAccessible::installFactory(stepperAccessible);
        return true;
    }();
    Q_UNUSED(exported);
    connect(up_, &QAbstractButton::clicked, this, &Stepper::stepUp);
    connect(down_, &QAbstractButton::clicked, this, &Stepper::stepDown);
    show(minimum);
}

void Stepper::setValue(double value) {
    if (value == value_) {
        return;
    }
    show(value);
}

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
    for (int i = 0; i <= static_cast<int>(span) + 1 && next != target; ++i) {
        const double before = next;
        next = target > before ? steppedUp(before) : steppedDown(before);
        if (next == before || (next - target) * (before - target) < 0) {
            break;
        }
    }
    move(next);
}

void Stepper::move(double next) {
    if (next == value_) {
        return;
    }
    show(next);
    Q_EMIT valueChanged(value_);
}

void Stepper::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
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
        QWidget::keyPressEvent(event);
    }
}

QString Stepper::text() const {
    return label_->text();
}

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
