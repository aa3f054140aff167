/*
 * Draws the spent amount and the forecast as two runs of text on one baseline. `setTexts` stores
 * the strings, and both `sizeHint` and `paintEvent` measure them with the same font helpers, so
 * the reserved space and the drawing agree.
 */
#include "corvane/shell/costs/CostsFigures.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/DeclaredAccessibility.h"

namespace corvane {

namespace {
QFont costsAmountFont() {
    return Theme::font(30, QFont::Bold);
}
QFont costsForecastFont() {
    return Theme::font(13);
}
/// The forecast as drawn: after an arrow.
QString costsForecastDrawn(const QString& forecast) {
    // Used for measuring and for drawing, so the arrow's width is counted in both; the stored
    // forecast stays free of it for the accessible name.
    return QStringLiteral("\u2192 ") + forecast;
}
}  // namespace

CostsFigures::CostsFigures(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Heard as one text: the amount, then the forecast with its title (the legend's word for it)
    // instead of the arrow it is drawn after.
    declaredaccess::combineChildren(this);
    declaredaccess::setRole(this, QAccessible::StaticText);
}

void CostsFigures::setTexts(const QString& amount, const QString& forecast, bool overBudget) {
    // The same texts again cause no new layout or repaint.
    if (amount == amount_ && forecast == forecast_ && overBudget == overBudget_) {
        return;
    }
    amount_ = amount;
    forecast_ = forecast;
    overBudget_ = overBudget;
    setAccessibleName(amount_ + QStringLiteral(". Forecast, ") + forecast_);
    // The size hint depends on the texts, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize CostsFigures::sizeHint() const {
    QFontMetricsF big(costsAmountFont());
    QFontMetricsF small(costsForecastFont());
    qreal width = big.horizontalAdvance(amount_) + 10 +
                  small.horizontalAdvance(costsForecastDrawn(forecast_));
    // On a shared baseline the large font decides the space above, and the deeper of the two
    // descents the space below.
    qreal height = big.ascent() + std::max(big.descent(), small.descent());
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize CostsFigures::minimumSizeHint() const {
    // No minimum width, so a narrow page can squeeze the widget; the forecast is then elided in
    // `paintEvent`.
    return QSize(0, sizeHint().height());
}

void CostsFigures::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFontMetricsF big(costsAmountFont());
    qreal baseline = big.ascent();
    painter.setFont(costsAmountFont());
    painter.setPen(Theme::text());
    painter.drawText(QPointF(0, baseline), amount_);
    painter.setFont(costsForecastFont());
    painter.setPen(overBudget_ ? surface::statusText(ThemeColor::red, this) : Theme::secondary());
    qreal x = big.horizontalAdvance(amount_) + 10;
    QFontMetricsF small(costsForecastFont());
    // The forecast gets what the amount leaves: at width 300 and an amount 150 wide it starts at
    // 160 and has 140. The lower bound of 0 covers an amount wider than the widget.
    painter.drawText(QPointF(x, baseline),
                     small.elidedText(costsForecastDrawn(forecast_), Qt::ElideRight,
                                      std::max<qreal>(0, width() - x)));
}

}  // namespace corvane
