#pragma once

// The words a figure shown in a view is heard in.

#include <QString>

namespace corvane::access {

/// The mark a view shows for a value not known yet.
inline const QString missingMark = QStringLiteral("-");

/// The words a shown figure is heard in: the mark of a value not known (`missingMark`), which a
/// screen reader says as "dash", as "no data"; any other figure as it shows.
inline QString heardValue(const QString& shown) {
    return shown == missingMark ? QStringLiteral("no data") : shown;
}

}  // namespace corvane::access
