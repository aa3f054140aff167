/*
 * Turns a CPU series into a small area-and-line chart in three steps: averaging into buckets,
 * mapping values to positions, painting. Painting takes values that are already averaged and asks
 * for their positions itself, so a caller runs the averaging first and can keep its result between
 * repaints. Nothing is stored here; each step works only on its arguments.
 */
#include "corvane/shell/servers/Sparkline.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstddef>

namespace corvane {

std::vector<double> Sparkline::smooth(const std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n <= static_cast<std::size_t>(maximumPoints)) {
        return values;
    }
    // The step is fractional, so bucket sizes differ by at most one or so: 36 values give 1.5,
    // bucket 0 averages index 0 and bucket 1 averages indexes 1 and 2.
    const double step = static_cast<double>(n) / maximumPoints;
    std::vector<double> out;
    out.reserve(maximumPoints);
    for (int i = 0; i < maximumPoints; ++i) {
        const auto lo = static_cast<std::size_t>(step * i);
        const auto hi = std::min(n, static_cast<std::size_t>(step * (i + 1)));
        double sum = 0;
        for (std::size_t k = lo; k < hi; ++k) {
            sum += values[k];
        }
        const std::size_t count = hi > lo ? hi - lo : 0;
        out.push_back(sum / static_cast<double>(std::max<std::size_t>(count, 1)));
    }
    return out;
}

double Sparkline::scaleTop(const std::vector<double>& smoothed) {
    double largest = 0;
    if (!smoothed.empty()) {
        largest = *std::max_element(smoothed.begin(), smoothed.end());
    }
    // A largest value of 40 gives a top of 50, while 2 gives 2.5 and is raised to 5. The floor
    // also keeps the division in `points` away from zero for an all-zero series.
    return std::max(1.25 * largest, 5.0);
}

std::vector<QPointF> Sparkline::points(const std::vector<double>& smoothed, QSizeF size) {
    const qreal w = size.width();
    const qreal h = size.height();
    const std::size_t n = smoothed.size();
    if (n < 2) {
        return {QPointF(0, h - 1), QPointF(w, h - 1)};
    }
    const double top = scaleTop(smoothed);
    std::vector<QPointF> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const qreal x = w * static_cast<qreal>(i) / static_cast<qreal>(n - 1);
        // Zero lies at h - 1 and the scale's top at 2, which leaves room for the stroke. With h =
        // 23 and a largest value of 40, that value lies at 22 - 20 * 0.8 = 6.
        const qreal y = (h - 1) - (h - 3) * (smoothed[i] / top);
        out.emplace_back(x, y);
    }
    return out;
}

void Sparkline::paintSmoothed(QPainter& painter, const QRectF& rect,
                              const std::vector<double>& smoothed, const QColor& color) {
    const std::vector<QPointF> where = points(smoothed, rect.size());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath line;
    // `points` returns at least two positions even for an empty series, so there is a front.
    line.moveTo(where.front());
    for (std::size_t i = 1; i < where.size(); ++i) {
        line.lineTo(where[i]);
    }
    if (smoothed.size() < 2) {
        QColor faint = color;
        faint.setAlphaF(static_cast<float>(color.alphaF() * 0.5));
        painter.setPen(QPen(faint, lineWidth));
        painter.drawPath(line);
        painter.restore();
        return;
    }

    // The copy is closed along the bottom edge for filling; `line` stays open, so the stroke
    // doesn't run down the sides.
    QPainterPath area = line;
    area.lineTo(rect.width(), rect.height());
    area.lineTo(0, rect.height());
    area.closeSubpath();
    area.setFillRule(Qt::WindingFill);
    QColor fill = color;
    fill.setAlphaF(static_cast<float>(color.alphaF() * 0.15));
    painter.fillPath(area, fill);

    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.restore();
}

}  // namespace corvane
