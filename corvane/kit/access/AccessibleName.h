#pragma once

#include <QString>
#include <QWidget>

namespace corvane::access {

/// Gives `widget` the accessible name `name` only when it differs from the one it has: Qt tells
/// assistive technology of every name set, the same or not, and a refresh that sets many unchanged
/// names floods a screen reader with news of nothing.
inline void setNameIfChanged(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

}  // namespace corvane::access
