#include "corvane/kit/Compositing.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

class AlwaysComposited final : public Compositing {
public:
    bool active() const override { return true; }
};

Compositing*& compositingSlot() {
    static Compositing* set = nullptr;
    return set;
}

}  // namespace

Compositing& Compositing::current() {
    if (Compositing* set = compositingSlot()) {
        return *set;
    }
    static AlwaysComposited always;
    return always;
}

void Compositing::setCurrent(Compositing* compositing) {
    compositingSlot() = compositing;
}

QRegion Compositing::shapeOf(const QPainterPath& outline) {
    // Row by row through the pixels' centres: each row keeps the spans between the outline's
    // crossings of that row (the outline is closed and does not cross itself).
    const QList<QPolygonF> polygons = outline.toFillPolygons();
    const QRectF bounds = outline.boundingRect();
    std::vector<QRect> rows;
    const int top = int(std::floor(bounds.top()));
    const int bottom = int(std::ceil(bounds.bottom()));
    std::vector<qreal> crossings;
    for (int y = top; y < bottom; ++y) {
        const qreal cy = y + 0.5;
        crossings.clear();
        for (const QPolygonF& polygon : polygons) {
            for (qsizetype i = 0; i < polygon.size(); ++i) {
                const QPointF a = polygon[i];
                const QPointF b = polygon[(i + 1) % polygon.size()];
                if ((a.y() <= cy) != (b.y() <= cy)) {
                    crossings.push_back(a.x() + (cy - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
                }
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies within [left, right].
            const int left = int(std::ceil(crossings[i] - 0.5));
            const int right = int(std::floor(crossings[i + 1] - 0.5));
            if (right >= left) {
                rows.emplace_back(left, y, right - left + 1, 1);
            }
        }
    }
    QRegion shape;
    // Row by row, left to right: the banded order the region keeps its rectangles in.
    shape.setRects(rows.data(), int(rows.size()));
    return shape;
}

}  // namespace corvane
