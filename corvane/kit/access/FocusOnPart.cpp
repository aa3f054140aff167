/*
 * Sends the focus event on the control with the part's child index set, so that it points at the
 * part.
 */
#include "corvane/kit/access/FocusOnPart.h"

#include <QAccessible>
#include <QWidget>

#include "corvane/kit/access/Listening.h"

namespace corvane::access {

void tellFocusOn(QWidget* control,
                 const std::function<QAccessibleInterface*(QAccessibleInterface* control)>& part) {
    if (!access::listening() || !control->hasFocus()) {
        return;
    }
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(control);
    QAccessibleInterface* inside = whole != nullptr ? part(whole) : nullptr;
    // Only a direct child has an index: a deeper descendant gives -1, as a null interface or part
    // does, and nothing is told.
    const int index = inside != nullptr ? whole->indexOfChild(inside) : -1;
    if (index < 0) {
        return;
    }
    QAccessibleEvent focus(control, QAccessible::Focus);
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
}

}  // namespace corvane::access
