#pragma once

#include <QAccessible>

#include "corvane/kit/access/ExportOrder.h"

namespace corvane::testing {

/// Qt's own interface for `object`, made anew while the application's factories are taken away;
/// they are put back in their order afterwards. (Qt may have made one as the widget was built.)
inline QAccessibleInterface* qtsOwnInterface(QObject* object) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    const auto factories = access::installedFactories();
    for (QAccessible::InterfaceFactory factory : factories) {
        QAccessible::removeFactory(factory);
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    for (auto factory = factories.rbegin(); factory != factories.rend(); ++factory) {
        QAccessible::installFactory(*factory);
    }
    return face;
}

}  // namespace corvane::testing
