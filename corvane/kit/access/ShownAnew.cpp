#include "corvane/kit/access/ShownAnew.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "corvane/kit/access/ExportOrder.h"
#include "corvane/kit/access/Listening.h"

namespace corvane {

ShownAnew::ShownAnew(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("shownAnew"));
    qApp->installEventFilter(this);
}

bool ShownAnew::eventFilter(QObject* watched, QEvent* event) {
    // Sent to a widget its own show made visible to its parent, once Qt has shown it.
    if (event->type() != QEvent::ShowToParent || !watched->isWidgetType() || !access::listening() ||
        access::factoryRunning()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) {
        return false;
    }
    // The next question makes a new element of it and of each part it holds (a screen reader may
    // keep the parts it found under the old one), whose states are read as they are now.
    QList<QWidget*> shown{widget};
    for (QWidget* part : widget->findChildren<QWidget*>()) {
        bool inWindow = true;
        for (QWidget* up = part; up != widget && inWindow; up = up->parentWidget()) {
            inWindow = !up->isWindow();
        }
        if (inWindow) {
            shown << part;
        }
    }
    for (QWidget* part : shown) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(part);
        // An answer keeps its element: Qt has just told that it shows, and the screen reader
        // speaks it as it reads that event, asking the element the event names.
        if (element != nullptr && element->role() != QAccessible::Notification) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
        }
    }
    return false;
}

}  // namespace corvane
