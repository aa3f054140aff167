/*
 * Turns the JSON text of a workspace answer into rectangles, leaving out hidden workspaces and
 * entries without a usable size.
 */
#include "corvane/shell/tray/SwayWorkspaces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::swayworkspaces {

std::vector<QRect> parseWorkspaces(const QByteArray& json) {
    std::vector<QRect> areas;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that does not parse, or whose top level is not an array, gives an empty array here and
    // so no areas.
    for (const QJsonValue& value : document.array()) {
        const QJsonObject workspace = value.toObject();
        const QJsonObject rect = workspace.value(QLatin1String("rect")).toObject();
        // A missing or mistyped member reads as 0, and a width or height of 0 makes the rectangle
        // invalid below.
        const QRect area(rect.value(QLatin1String("x")).toInt(),
                         rect.value(QLatin1String("y")).toInt(),
                         rect.value(QLatin1String("width")).toInt(),
                         rect.value(QLatin1String("height")).toInt());
        if (workspace.value(QLatin1String("visible")).toBool() && area.isValid()) {
            areas.push_back(area);
        }
    }
    return areas;
}

}  // namespace corvane::swayworkspaces
