/*
 * Turns a costs summary into fractions of a bar's width and paints them. `CostsBarLayout::of` does
 * the arithmetic once per summary, `setBarLayout` stores the result, and the rect methods scale it
 * by the current width, so a resize needs no new layout.
 */
#include "corvane/shell/costs/CostsBar.h"

#include <QPainter>

#include <algorithm>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace {

QColor costsBarAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Without a positive scale there is nothing to divide by, so the part gets no width. The clamp
// keeps a part inside the track when its figure is negative or above the scale.
double costsBarFraction(const fernhold::Decimal& figure, const fernhold::Decimal& scale) {
    if (!(scale > fernhold::Decimal(0))) {
        return 0;
    }
    return std::clamp((figure / scale).toDouble(), 0.0, 1.0);
}

}  // namespace

CostsBarLayout CostsBarLayout::of(const CostsSummary& summary) {
    CostsBarLayout layout;
    std::optional<fernhold::Decimal> budget = summary.activeBudget();
    fernhold::Decimal larger = budget.value_or(fernhold::Decimal(0));
    if (summary.forecast > larger) {
        larger = summary.forecast;
    }
    // The factor leaves room to the right of the larger figure. With budget 100, forecast 50 and
    // spend 27 the scale is 108, giving about 0.926, 0.463 and 0.25.
    layout.scale = larger * *fernhold::Decimal::parse("1.08");
    layout.forecast = costsBarFraction(summary.forecast, layout.scale);
    layout.spent = costsBarFraction(summary.monthToDate, layout.scale);
    if (budget) {
        layout.budget = costsBarFraction(*budget, layout.scale);
    }
    return layout;
}

CostsBar::CostsBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(stripHeight);
}

void CostsBar::setBarLayout(const CostsBarLayout& layout) {
    layout_ = layout;
    update();
}

QSize CostsBar::sizeHint() const {
    return QSize(200, stripHeight);
}

QRectF CostsBar::trackRect() const {
    return QRectF(0, (stripHeight - barHeight) / 2.0, width(), barHeight);
}

QRectF CostsBar::forecastRect() const {
    QRectF track = trackRect();
    track.setWidth(track.width() * layout_.forecast);
    return track;
}

QRectF CostsBar::spentRect() const {
    QRectF track = trackRect();
    track.setWidth(track.width() * layout_.spent);
    return track;
}

std::optional<QRectF> CostsBar::budgetRect() const {
    if (!layout_.budget) {
        return std::nullopt;
    }
    // One less than the centre, as the mark is 2 wide: at width 200 and fraction 0.5 it covers 99
    // to 101.
    return QRectF(width() * *layout_.budget - 1.0, 0, 2, stripHeight);
}

void CostsBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = Theme::accent();
    rowpaint::drawCapsule(painter, trackRect(), Theme::divider());
    rowpaint::drawCapsule(painter, forecastRect(), costsBarAlpha(accent, 0.35));
    // Both fills start at the left edge, so the spend has to be painted after the forecast to stay
    // visible on top of it.
    rowpaint::drawCapsule(painter, spentRect(), accent);
    if (std::optional<QRectF> mark = budgetRect()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::text());
        painter.drawRect(*mark);
    }
}

}  // namespace corvane
