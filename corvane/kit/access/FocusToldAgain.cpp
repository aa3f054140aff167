/*
 * An application event filter compares the widget taking the focus with the one `focusChanged`
 * last reported, and tells of the focus again when they match.
 */
#include "corvane/kit/access/FocusToldAgain.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include "corvane/kit/access/FocusBeforeCaret.h"
#include "corvane/kit/access/Listening.h"

namespace corvane {

FocusToldAgain::FocusToldAgain(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("focusToldAgain"));
    qApp->installEventFilter(this);
    // Emitted as Qt moves the keyboard, after the control's focus event.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { told_ = now; });
}

bool FocusToldAgain::eventFilter(QObject* watched, QEvent* event) {
    // On a real move `told_` still holds the previous widget, or null, so the comparison fails and
    // Qt's own telling stands alone.
    if (event->type() != QEvent::FocusIn || !access::listening() || !watched->isWidgetType() ||
        watched != told_ || FocusBeforeCaret::handing(watched)) {
        return false;
    }
    auto* control = static_cast<QWidget*>(watched);
    if (!control->hasFocus() || qobject_cast<QMenu*>(control) != nullptr ||
        qobject_cast<QMenuBar*>(control) != nullptr) {
        return false;
    }
    access::tellFocus(control);
    // The event passes on, so the control still handles its focus, after the telling.
    return false;
}

}  // namespace corvane
