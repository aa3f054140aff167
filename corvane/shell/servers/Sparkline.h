#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

class QPainter;

namespace corvane {

/// The small line chart of a server's recent CPU history: an area and a line over the values,
/// oldest first, scaled so that a quiet server draws a low line rather than a full-height one.
/// Long series are averaged down to 24 points first.
class Sparkline {
public:
    /// Values averaged into 24 buckets when there are 25 or more; fewer are returned as given.
    static std::vector<double> smooth(const std::vector<double>& values);
    /// Where the smoothed values are drawn in a box of the given size, y down from its top. Fewer
    /// than two values give the flat line one point above the bottom edge.
    static std::vector<QPointF> points(const std::vector<double>& smoothed, QSizeF size);
    /// Paints the chart of already smoothed values into the rectangle: with fewer than two values
    /// a flat line at half opacity, else the area at 0.15 opacity and the line over it.
    static void paintSmoothed(QPainter& painter, const QRectF& rect,
                              const std::vector<double>& smoothed, const QColor& color);

    static constexpr int maximumPoints = 24;
    static constexpr qreal lineWidth = 1.5;

private:
    /// The top of the scale for already smoothed values: 1.25 × the largest value, at least 5.
    static double scaleTop(const std::vector<double>& smoothed);
};

}  // namespace corvane
