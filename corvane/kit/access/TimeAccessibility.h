#pragma once

#include <QAccessible>

class QTimeEdit;

namespace corvane::timeaccess {

/// Exports a time box with its time of day as the value assistive technology reads and sets, in
/// seconds since midnight, within its range. Qt exports a time box as a spin box whose value is
/// always none: a screen reader that says a spin box as its value changes (Orca) took the first
/// change by an arrow for a change and every later one for none, and said nothing of it. With a
/// value of its own, each change is heard as the time the box then shows; a value set from outside
/// moves the time. Otherwise it is exported as Qt exports a spin box: its name, role and states,
/// its text as its value, and the text, caret and selection of the field inside it, whose moves a
/// screen reader follows as Tab goes from part to part.
void exportTime(QTimeEdit* edit);

/// Gives the interface of a time box exported with `exportTime`; nothing for any other object.
/// Installed by `access::install`.
QAccessible::InterfaceFactory factory();

}  // namespace corvane::timeaccess
