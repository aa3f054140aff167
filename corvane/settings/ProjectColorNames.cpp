/*
 * Makes a colour's display name by capitalising its raw value, as "red" to "Red"; primary has a
 * fixed text.
 */
#include "corvane/settings/ProjectColorNames.h"

namespace corvane::projectcolornames {

QString colorName(ProjectColor color) {
    if (color == ProjectColor::primary) {
        return QStringLiteral("Black or white");
    }
    QString name = QString::fromUtf8(rawValue(color));
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name;
}

}  // namespace corvane::projectcolornames
