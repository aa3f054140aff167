#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace corvane {

/// One rendering of the tray icon.
struct StatusIconImage {
    QImage image;
    /// True exactly when there is no status dot: the picture is one colour and only its shape
    /// matters.
    bool isTemplate = false;
    QString description;
};

/// The tray's picture: a rack of three units and, when the monitor has a state to report, a
/// coloured status dot at its lower right, set in a transparent ring cut out of the rack.
/// Trays on this desktop do not tint icons, so the rack is drawn in the palette's text colour
/// with or without a dot.
class StatusIcon {
public:
    /// Size of the picture in points.
    static constexpr QSizeF size{20.0, 16.0};

    /// A new picture at the given scale (device pixels per point). `glyph` is the rack's colour;
    /// absent means the application palette's window text colour.
    static StatusIconImage image(std::optional<QColor> dot, qreal scale = 1.0,
                                 std::optional<QColor> glyph = std::nullopt);
    /// The picture at scales 1 and 2, for the tray.
    static QIcon icon(std::optional<QColor> dot, std::optional<QColor> glyph = std::nullopt);

    /// The rack outline in points, y down from the picture's top; the lights and bars are holes
    /// (odd-even fill).
    static QPainterPath rack();
    /// The dot and the cleared ring around it, y down.
    static QRectF dotRect();
    static QRectF ringRect();

    /// A rectangle given from the picture's lower-left corner (y up), turned y down.
    static QRectF fromBottomLeft(qreal x, qreal y, qreal width, qreal height);
};

}  // namespace corvane
