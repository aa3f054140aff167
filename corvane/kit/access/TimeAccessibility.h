#pragma once

class QTimeEdit;

namespace corvane::timeaccess {

/// Gives a time box its time of day as the value assistive technology reads and sets, in seconds
/// since midnight, within its range. Qt exports a time box as a spin box whose value is always
/// none: a screen reader that says a spin box as its value changes (Orca) took the first change by
/// an arrow for a change and every later one for none, and said nothing of it. With a value of its
/// own, each change is heard as the time the box then shows; a value set from outside moves the
/// time. The box must live in the application's thread.
void exportTime(QTimeEdit* edit);

}  // namespace corvane::timeaccess
