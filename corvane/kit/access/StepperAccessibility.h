#pragma once

#include <QAccessible>

#include <QString>

class QAccessibleInterface;
class QObject;

namespace corvane::stepperaccess {

/// A control that moves a number over a closed range one step at a time and shows it as a text,
/// as assistive technology reads and moves it. A widget that is one (a stepper) is exported as one
/// spin box named by the text it shows (its parts are not elements of their own; its accessible
/// name, when set, names it), with its value and range, that the increase and decrease actions
/// move as the arrow keys do.
class Stepped {
public:
    virtual ~Stepped() = default;

    virtual double value() const = 0;
    virtual double minimum() const = 0;
    virtual double maximum() const = 0;
    virtual double step() const = 0;
    /// How many of the units the text shows one of the value makes (100 for a percentage).
    virtual double shownPerUnit() const = 0;
    /// Moves towards `target` as presses of the arrows do.
    virtual void moveTowards(double target) = 0;
    virtual QString text() const = 0;
};

/// Gives the interface of a widget that is `Stepped`; nothing for any other object. Installed by
/// `access::install`.
QAccessible::InterfaceFactory factory();

}  // namespace corvane::stepperaccess
