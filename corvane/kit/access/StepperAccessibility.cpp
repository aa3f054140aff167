/*
 * Exports a widget that is also a `Stepped` as a spin box with a value and no children.
 * `interfaceFor` makes the interface, whose numbers are converted by `shownPerUnit`, multiplied on
 * the way out and divided on the way in. A value set from outside goes to `moveTowards`, while the
 * increase and decrease actions are sent to the widget as arrow key presses.
 */
#include "corvane/kit/access/StepperAccessibility.h"

#include "corvane/kit/access/Exported.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>

namespace corvane::stepperaccess {

namespace {

class SteppedInterface final : public QAccessibleWidget,
                               public QAccessibleValueInterface,
                               public access::Exported {
public:
    SteppedInterface(QWidget* widget, Stepped* stepped)
        : QAccessibleWidget(widget, QAccessible::SpinBox), stepped_(stepped) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result is a `void*`, so the cast must pick the value base here: with several bases,
        // a plain `this` would point at another one.
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        // A widget with an accessible name gives that as its name and the stepped text as its
        // value; one without gives the stepped text for both.
        if (kind == QAccessible::Name || kind == QAccessible::Value) {
            const QString own = widget()->accessibleName();
            return kind == QAccessible::Name && !own.isEmpty() ? own : stepped_->text();
        }
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // In the units the text shows.
    QVariant currentValue() const override { return shown(stepped_->value()); }
    void setCurrentValue(const QVariant& value) override {
        // With 100 shown per unit, a request for 85 becomes `moveTowards(0.85)`.
        stepped_->moveTowards(value.toDouble() / stepped_->shownPerUnit());
    }
    QVariant maximumValue() const override { return shown(stepped_->maximum()); }
    QVariant minimumValue() const override { return shown(stepped_->minimum()); }
    QVariant minimumStepSize() const override { return shown(stepped_->step()); }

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
    /// `value` in the units the text shows, without the binary fraction's noise (85, not
    /// 85.00000000000001).
    double shown(double value) const {
        const double per = stepped_->shownPerUnit();
        // Rounded to three decimals: at 100 per unit, 0.123456 becomes 12345.6, then 12346, then
        // 12.346. At 1 per unit the value passes unrounded.
        return per == 1 ? value : std::round(value * per * 1000) / 1000;
    }
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // `sendEvent` delivers before it returns, so the event can live on the stack.
        QCoreApplication::sendEvent(widget(), &event);
    }

    // Not owned: it is the same object as `widget()`, seen through its other base.
    Stepped* stepped_;
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    auto* stepped = dynamic_cast<Stepped*>(object);
    // Null for an object that is not both leaves it to the other factories Qt asks.
    return widget != nullptr && stepped != nullptr ? new SteppedInterface(widget, stepped)
                                                   : nullptr;
}

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

}  // namespace corvane::stepperaccess
