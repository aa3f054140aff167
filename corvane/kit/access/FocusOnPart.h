#pragma once

#include <functional>

class QAccessibleInterface;
class QWidget;

namespace corvane::access {

/// Tells assistive technology that the keyboard, on `control`, is on one of its parts (a chosen
/// segment, a list's current row): Qt tells of the control alone as it takes the keyboard, and a
/// screen reader would not say where in it the user is. `part` gives the part's interface from the
/// control's. Nothing while no assistive technology listens, when the control has not the keyboard
/// or when there is no such part.
void tellFocusOn(QWidget* control,
                 const std::function<QAccessibleInterface*(QAccessibleInterface* control)>& part);

}  // namespace corvane::access
