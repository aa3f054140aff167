#include "corvane/kit/access/Listening.h"

#include <QAccessible>
#include <QWidget>

namespace corvane::access {

namespace {

// A static inside the function is made at first use, so callers need no start-up order between
// files.
std::function<void(QWidget*)>& standIn() {
    static std::function<void(QWidget*)> heard;
    return heard;
}

}  // namespace

bool listening() {
    return QAccessible::isActive() || standIn();
}

void tellFocus(QWidget* control) {
    if (standIn()) {
        standIn()(control);
        return;
    }
    QAccessibleEvent focus(control, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void listenInstead(std::function<void(QWidget* control)> heard) {
    standIn() = std::move(heard);
}

}  // namespace corvane::access
