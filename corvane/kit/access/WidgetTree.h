#pragma once

// Where a widget stands among the others: inside another, or a window an event shows or hides.
// The keyboard's filters ask these as windows and pages come and go.

#include <QEvent>
#include <QWidget>

namespace corvane::widgettree {

/// The window that `event`, sent to `watched`, shows or hides; none for any other event.
inline QWidget* windowShownOrHidden(QObject* watched, const QEvent* event) {
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) ||
        !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) {
        return nullptr;
    }
    return static_cast<QWidget*>(watched);
}

/// Whether `inner` is `outer` or lies inside it.
inline bool within(const QWidget* inner, const QWidget* outer) {
    return inner != nullptr && outer != nullptr && (inner == outer || outer->isAncestorOf(inner));
}

}  // namespace corvane::widgettree
