/*
 * Paints the tray picture into images that keep transparency. The shapes are constants in points
 * from the lower-left corner; fromBottomLeft turns each to y down, rack joins the units into one
 * path, and image fills that path and then cuts the ring and lays the dot over it. icon gathers
 * two such renderings into one QIcon. No state is kept between calls.
 */
#include "corvane/shell/tray/StatusIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <array>

namespace corvane {

namespace {

struct RackShape {
    bool oval;
    qreal x, y, width, height, radius;
};

// Bottom, middle and top unit, each followed by its light and its bar; measured from the
// lower-left corner. The units stand 5.5 points apart and the top one runs past the top edge.
constexpr std::array<RackShape, 9> rackShapes = {{
    {false, 1.5, 1.0, 15.0, 4.2, 1.4},
    {true, 3.4, 2.35, 1.5, 1.5, 0},
    {false, 6.6, 2.5, 6.4, 1.2, 0.6},
    {false, 1.5, 6.5, 15.0, 4.2, 1.4},
    {true, 3.4, 7.85, 1.5, 1.5, 0},
    {false, 6.6, 8.0, 6.4, 1.2, 0.6},
    {false, 1.5, 12.0, 15.0, 4.2, 1.4},
    {true, 3.4, 13.35, 1.5, 1.5, 0},
    {false, 6.6, 13.5, 6.4, 1.2, 0.6},
}};

// The dot spans 12.3 to 18.7 across and 0.8 to 7.2 up, so it fits the 20 by 16 picture. The ring
// reaches 20.1 across and 0.6 below the bottom edge, where the image cuts it off.
constexpr qreal dotX = 15.5;
constexpr qreal dotY = 4.0;
constexpr qreal dotRadius = 3.2;
constexpr qreal ringRadius = 4.6;

}  // namespace

QRectF StatusIcon::fromBottomLeft(qreal x, qreal y, qreal width, qreal height) {
    // The bottom unit, y 1.0 and height 4.2, gets its top at 16 - 1.0 - 4.2 = 10.8; the top unit
    // gets -0.2.
    return QRectF(x, size.height() - y - height, width, height);
}

QPainterPath StatusIcon::rack() {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const RackShape& shape : rackShapes) {
        QRectF rect = fromBottomLeft(shape.x, shape.y, shape.width, shape.height);
        if (shape.oval) {
            path.addEllipse(rect);
        } else {
            path.addRoundedRect(rect, shape.radius, shape.radius);
        }
    }
    return path;
}

QRectF StatusIcon::dotRect() {
    return fromBottomLeft(dotX - dotRadius, dotY - dotRadius, 2 * dotRadius, 2 * dotRadius);
}

QRectF StatusIcon::ringRect() {
    return fromBottomLeft(dotX - ringRadius, dotY - ringRadius, 2 * ringRadius, 2 * ringRadius);
}

StatusIconImage StatusIcon::image(std::optional<QColor> dot, qreal scale,
                                  std::optional<QColor> glyph) {
    // Rounded to whole pixels: scale 1.1 gives 22 by 18, from 17.6.
    QSize pixels = (size * scale).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before painting.
    image.fill(Qt::transparent);
    // Set before the painter starts, so that the shapes can be painted in points at every scale.
    image.setDevicePixelRatio(scale);

    QColor glyphColor =
        glyph.value_or(QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));
    glyphColor.setAlpha(255);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(rack(), glyphColor);
    if (dot) {
        QPainterPath ring;
        ring.addEllipse(ringRect());
        // Painting a transparent colour in the normal mode would leave the rack as it is; Clear
        // wipes the pixels under the ring.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(ring, Qt::transparent);
        // Without this the dot would be wiped out as well instead of painted.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath disc;
        disc.addEllipse(dotRect());
        painter.fillPath(disc, *dot);
    }
    painter.end();

    return StatusIconImage{image, !dot.has_value(), QStringLiteral("Corvane")};
}

QIcon StatusIcon::icon(std::optional<QColor> dot, std::optional<QColor> glyph) {
    QIcon icon;
    for (qreal scale : {1.0, 2.0}) {
        // The pixmap carries the image's device pixel ratio, so the 40 by 32 one still counts as
        // 20 by 16 points.
        icon.addPixmap(QPixmap::fromImage(image(dot, scale, glyph).image));
    }
    return icon;
}

}  // namespace corvane
