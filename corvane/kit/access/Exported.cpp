#include "corvane/kit/access/Exported.h"

#include <QAccessible>
#include <QObject>
#include <QtGlobal>

#include <typeinfo>

#include "corvane/kit/access/ExportOrder.h"

namespace corvane::access {

void renew(QObject* object) {
    if (factoryRunning()) {
        // Qt is asking for an interface: the one dropped here may be the one assistive
        // technology walks the tree through. A factory that needs a renewal queues it.
#ifndef NDEBUG
        qWarning("access::renew(%s) refused: called while a factory runs",
                 object->metaObject()->className());
#endif
        return;
    }
    QAccessibleInterface* winner = nullptr;
    const QString key = QString::fromLatin1(object->metaObject()->className());
    for (QAccessible::InterfaceFactory factory : installedFactories()) {
        winner = factory(key, object);
        if (winner != nullptr) {
            break;
        }
    }
    if (winner == nullptr) {
        return;
    }
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(object);
    if (existing != nullptr && typeid(*existing) != typeid(*winner)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    delete dynamic_cast<Exported*>(winner);
}

}  // namespace corvane::access
