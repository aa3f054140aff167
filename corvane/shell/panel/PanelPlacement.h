#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

namespace corvane {

/// Where the drop-down panel goes, in Qt's screen coordinates (y grows downwards).
///
/// The panel hangs 5 px under its anchor (the tray icon's rectangle, or a point such as the
/// cursor position of the click), centred on it, kept 8 px from the left, right and far edges of
/// the usable screen area. When the anchor sits in the lower half of that area (a tray at the
/// bottom of the screen), the panel opens upwards instead, mirrored.
///
/// A host that gives only the point of a press says nothing of the bar it sits in, and a desktop
/// without a window manager leaves its panels inside the usable area. When the bar holding the
/// anchor is known, the panel keeps clear of the whole bar: it opens above a bar in the lower
/// half and below one in the upper half, and its height stays inside the area the bar leaves.
struct PanelPlacement {
    static constexpr int width = 390;
    static constexpr double gap = 5;
    static constexpr double margin = 8;

    QRect frame;          ///< the panel's frame
    double screenHeight;  ///< height of the usable area the panel was fitted into

    /// `available` is the usable area of the anchor's screen; `screenHeightOverride`, when given,
    /// keeps only the top that many pixels of it; `wanted` is the content height asked for;
    /// `bar` is the desktop panel that holds the anchor, when known (a bar that does not hold
    /// it, or stands upright at a side of the screen, is left out).
    static PanelPlacement place(const QRectF& available, const QRectF& anchor, double wanted,
                                std::optional<double> screenHeightOverride = std::nullopt,
                                std::optional<QRectF> bar = std::nullopt);

    /// The anchor used when neither the tray icon's place nor a click position is known: the
    /// top right corner of the usable area.
    static QRectF topRightAnchor(const QRectF& available) {
        return QRectF(available.left() + available.width(), available.top(), 0, 0);
    }
    /// The anchor for a tray known only by the desktop panel (bar) that holds it: the end where
    /// trays sit, the right end of a bar across the screen (the bottom of an upright one).
    static QRectF trayBarAnchor(const QRectF& bar);
    /// The anchor when nothing is known of the tray but the usable area of its screen: the
    /// right end of the edge the desktop keeps for a panel, the bottom one when only the bottom
    /// is kept, else the top right.
    static QRectF edgeAnchor(const QRectF& available, const QRectF& screen);

    /// The screen-height override as the environment gives it: the decimal number in
    /// CORVANE_SCREEN_HEIGHT, or none when it is missing or not a number.
    static std::optional<double> screenHeightFromEnvironment();
    static std::optional<double> parseScreenHeight(const QString& text);
};

}  // namespace corvane
