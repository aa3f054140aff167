/*
 * Works out a whole-pixel frame for the panel from the usable screen area, an anchor and a wanted
 * height. The placement narrows area and anchor to a known bar, applies the height override, and
 * only then picks a direction and fits height and x, so each step builds on the one before. The
 * anchor helpers give rectangles of zero size for when no icon rectangle is known, and nothing is
 * kept between calls.
 */
#include "corvane/shell/panel/PanelPlacement.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace corvane {

PanelPlacement PanelPlacement::place(const QRectF& available, const QRectF& given, double wanted,
                                     std::optional<double> screenHeightOverride,
                                     std::optional<QRectF> bar) {
    QRectF usable = available;
    QRectF anchor = given;
    const QPointF centre = given.center();
    if (bar && bar->width() > bar->height() && centre.y() >= bar->top() &&
        centre.y() <= bar->top() + bar->height()) {
        // The anchor stands for the whole height of its bar, and the bar is no usable area.
        anchor = QRectF(centre.x(), bar->top(), 0, bar->height());
        const double barMiddle = bar->center().y();
        if (barMiddle > usable.center().y()) {
            // `min` here and `max` below only ever shrink the area: a bar already outside it, such
            // as one from 1040 to 1080 under an area ending at 1040, changes nothing.
            usable.setBottom(std::min(usable.bottom(), bar->top()));
        } else {
            usable.setTop(std::max(usable.top(), bar->top() + bar->height()));
        }
    }
    if (screenHeightOverride) {
        usable.setHeight(*screenHeightOverride);
    }
    const double areaTop = usable.top();
    const double areaBottom = usable.top() + usable.height();
    const double anchorTop = anchor.top();
    const double anchorBottom = anchor.top() + anchor.height();
    const bool upwards = anchor.center().y() > areaTop + usable.height() / 2;

    double height = 0;
    double y = 0;
    if (upwards) {
        const double bottom = std::min(areaBottom, anchorTop - gap);
        // With the area 0 to 1040, that bar and 600 wanted: bottom is 1035, the limit 1027, so the
        // height is 600 and y is 435.
        height = std::round(std::min(bottom - areaTop - margin, wanted));
        y = bottom - height;
    } else {
        const double top = std::max(areaTop, anchorBottom + gap);
        height = std::round(std::min(areaBottom - top - margin, wanted));
        y = top;
    }
    double x = std::max(anchor.center().x() - width / 2.0, usable.left() + margin);
    // The right limit comes last, so it wins when the area is narrower than 406 px. In an area
    // 1920 wide, an anchor at 1919 gives 1724, cut to 1522.
    x = std::round(std::min(x, usable.left() + usable.width() - width - margin));

    PanelPlacement result;
    result.frame = QRect(static_cast<int>(x), static_cast<int>(std::round(y)), width,
                         static_cast<int>(std::max(0.0, height)));
    result.screenHeight = usable.height();
    return result;
}

QRectF PanelPlacement::trayBarAnchor(const QRectF& bar) {
    // A point just inside the bar, so that the bar holds it.
    if (bar.width() >= bar.height()) {
        return QRectF(bar.left() + bar.width() - 1, bar.center().y(), 0, 0);
    }
    return QRectF(bar.center().x(), bar.top() + bar.height() - 1, 0, 0);
}

QRectF PanelPlacement::edgeAnchor(const QRectF& available, const QRectF& screen) {
    const bool top = available.top() > screen.top();
    const bool bottom = available.top() + available.height() < screen.top() + screen.height();
    // With room kept at both edges, or at neither, the top right corner is used.
    if (bottom && !top) {
        return QRectF(available.left() + available.width(), available.top() + available.height(), 0,
                      0);
    }
    return topRightAnchor(available);
}

std::optional<double> PanelPlacement::parseScreenHeight(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> PanelPlacement::screenHeightFromEnvironment() {
    if (!qEnvironmentVariableIsSet("CORVANE_SCREEN_HEIGHT")) {
        return std::nullopt;
    }
    return parseScreenHeight(qEnvironmentVariable("CORVANE_SCREEN_HEIGHT"));
}

}  // namespace corvane
