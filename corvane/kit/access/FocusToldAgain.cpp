#include "corvane/kit/access/FocusToldAgain.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include "corvane/kit/access/FocusBeforeCaret.h"

namespace corvane {

FocusToldAgain::FocusToldAgain(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("focusToldAgain"));
    qApp->installEventFilter(this);
    // Emitted as Qt moves the keyboard, after the control's focus event.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { told_ = now; });
}

bool FocusToldAgain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn || !QAccessible::isActive() || !watched->isWidgetType() ||
        watched != told_ || FocusBeforeCaret::handing(watched)) {
        return false;
    }
    auto* control = static_cast<QWidget*>(watched);
    if (!control->hasFocus() || qobject_cast<QMenu*>(control) != nullptr ||
        qobject_cast<QMenuBar*>(control) != nullptr) {
        return false;
    }
    QAccessibleEvent focus(control, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    return false;
}

}  // namespace corvane
