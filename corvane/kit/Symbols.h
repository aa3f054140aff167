#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace corvane {

/// The one registry of symbol drawings: our own small one-colour drawings on a 24 by 24 grid,
/// kept in the resources under the names the views use ("server.rack", "cpu",
/// "exclamationmark.triangle.fill", ...) and tinted when painted. A name without a drawing gets
/// a neutral dashed square, so a stored project icon that we do not know still shows something.
class Symbols {
public:
    /// True when a drawing of that name exists.
    static bool has(const QString& name);
    /// Every name that has a drawing, sorted.
    static QStringList names();
    /// The resource holding the drawing of that name, or the fallback's.
    static QString resourcePath(const QString& name);

    /// Paints the symbol into `rect` (kept square and centred) in one colour.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name,
                      const QColor& tint);
    /// The symbol as a square picture of `side` points in one colour.
    static QPixmap pixmap(const QString& name, qreal side, const QColor& tint,
                          qreal devicePixelRatio = 1.0);
    /// The symbol at 16, 24 and 32 points (and twice that in pixels), for buttons and menus.
    static QIcon icon(const QString& name, const QColor& tint);
};

}  // namespace corvane
