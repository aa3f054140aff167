/*
 * Draws a small time chart by letting Qt Charts paint the series and grid while drawForeground()
 * writes the labels, annotation and legend. plotRect() is the one source of geometry: the chart's
 * plot area, the labels and the pointer's time all derive from it. Full series stay in points_,
 * and refill() hands the line series a version reduced to the pixel columns, again whenever the
 * time span or that column count changes. scale_ drives the value axis, the labels and the rule's
 * height, so code that changes it calls updateValueAxis() and then placeRule(). Pointer moves are
 * only reported through hovered(); the rule moves when the owner calls setHover().
 */
#include "corvane/detail/MetricChart.h"

#include <QAreaSeries>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/Theme.h"

namespace corvane {

namespace {

/// The x value of a time on the chart's axis: milliseconds since 1970.
qreal chartX(fernhold::Instant time) {
    // The division takes the clock's microsecond count to milliseconds: 1,500,000 becomes 1500.
    return static_cast<qreal>(time.time_since_epoch().count()) / 1000.0;
}

QFont chartLabelFont() {
    return Theme::font(9);
}

QColor chartColour(ChartColour colour) {
    switch (colour) {
        case ChartColour::accent:
            return Theme::accent();
        case ChartColour::orange:
            return Theme::orange();
        case ChartColour::info:
            return Theme::info();
    }
    return Theme::accent();
}

QColor chartFaded(QColor colour, qreal opacity) {
    // Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.7 gives
    // 0.35.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QList<QPointF> chartPoints(const std::vector<fernhold::MetricPoint>& points) {
    QList<QPointF> out;
    out.reserve(static_cast<qsizetype>(points.size()));
    for (const auto& p : points) {
        out.append(QPointF(chartX(p.time), p.value));
    }
    return out;
}

/// Room under the plot for the time labels, and above it for the top value label or legend.
constexpr qreal chartTimeLabelRoom = 13;
constexpr qreal chartPercentTop = 6;
constexpr qreal chartLegendTop = 14;

}  // namespace

MetricChart::MetricChart(Style style, QWidget* parent) : QChartView(parent), style_(style) {
    setObjectName(style == Style::percent ? QStringLiteral("percentChart")
                                          : QStringLiteral("pairChart"));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent"));
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setMouseTracking(true);
    // The viewport is the widget that receives the mouse, and without tracking it would report
    // moves only while a button is held.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRubberBand(QChartView::NoRubberBand);
    // Read by the pointer only: no stop of the Tab chain.
    setFocusPolicy(Qt::NoFocus);
    // The pointer is read here; the scene's own hover tests against long series only cost time.
    setInteractive(false);

    QChart* c = chart();
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->setMargins(QMargins(0, 0, 0, 0));
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setBackgroundRoundness(0);
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);

    xAxis_ = new QValueAxis(c);
    yAxis_ = new QValueAxis(c);
    yAxis_->setObjectName(QStringLiteral("chartValueAxis"));
    for (QValueAxis* axis : {xAxis_, yAxis_}) {
        // The axes' own labels are off because drawForeground() writes them; the value axis still
        // supplies the horizontal grid lines.
        axis->setLabelsVisible(false);
        axis->setLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setTitleVisible(false);
    }
    xAxis_->setGridLineVisible(false);
    yAxis_->setGridLineVisible(true);
    c->addAxis(xAxis_, Qt::AlignBottom);
    c->addAxis(yAxis_, Qt::AlignLeft);

    // Qt Charts attaches an axis only when both the axis and the series belong to the chart, hence
    // addAxis() above and addSeries() first in here.
    auto attach = [&](QAbstractSeries* series) {
        c->addSeries(series);
        series->attachAxis(xAxis_);
        series->attachAxis(yAxis_);
    };

    if (style_ == Style::percent) {
        // The area fills under the line without an outline of its own; the line draws on top.
        // The area's edge is the line's highest sample per pixel column: a fill of the line's
        // every turn costs many times more and looks the same under the line.
        lines_[0] = new QLineSeries(c);
        lines_[0]->setObjectName(QStringLiteral("chartLine0"));
        areaEdge_ = new QLineSeries(c);
        area_ = new QAreaSeries(areaEdge_);
        area_->setObjectName(QStringLiteral("chartArea"));
        attach(area_);
        attach(lines_[0]);
        scale_ = {0, 100, 50, {0, 50, 100}};
    } else {
        lines_[0] = new QLineSeries(c);
        lines_[1] = new QLineSeries(c);
        lines_[0]->setObjectName(QStringLiteral("chartLine0"));
        lines_[1]->setObjectName(QStringLiteral("chartLine1"));
        attach(lines_[0]);
        attach(lines_[1]);
        scale_ = chartmath::niceScale(0, 0, 2);
    }
    rule_ = new QLineSeries(c);
    rule_->setObjectName(QStringLiteral("chartRule"));
    attach(rule_);
    if (style_ == Style::percent) {
        point_ = new QScatterSeries(c);
        point_->setObjectName(QStringLiteral("chartPoint"));
        point_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        point_->setMarkerSize(6);
        attach(point_);
        threshold_ = new QLineSeries(c);
        threshold_->setObjectName(QStringLiteral("chartThreshold"));
        attach(threshold_);
    }
    // Must be set before updateValueAxis() below: laying out the plot measures the value labels,
    // which call format_ in pair style, and an empty std::function would throw.
    format_ = [](std::optional<double> v) { return v ? QString::number(*v) : QStringLiteral("-"); };

    // Any span until the owner sets one.
    domain_ = {fernhold::Instant{}, fernhold::Instant{} + std::chrono::hours(1)};
    xAxis_->setRange(chartX(domain_.lower), chartX(domain_.upper));
    updateValueAxis();
    applyColours();
    followAppearance(this, [this] {
        applyColours();
        viewport()->update();
    });
}

MetricChart::~MetricChart() = default;

void MetricChart::setDomain(const chartmath::Domain& domain, MetricRange range) {
    const bool spanChanged = !(domain == domain_);
    domain_ = domain;
    // Stored even when the span is unchanged, because the range alone can alter the time labels;
    // the repaint at the end covers that case.
    range_ = range;
    if (spanChanged) {
        xAxis_->setRange(chartX(domain_.lower), chartX(domain_.upper));
        // The reduction depends on where the columns fall.
        refill(0);
        if (style_ == Style::pair) {
            refill(1);
        }
        placeRule();
        // The alert line runs between the ends of the domain, so it has to be laid again when they
        // move.
        placeThreshold();
    }
    viewport()->update();
}

// The series index must be 0 or 1, as it goes straight into the arrays. In pair style new points
// can change the shared value scale, so the axis is updated next, and the rule last because it
// spans that scale from bottom to top.
void MetricChart::setPoints(int series, const std::vector<fernhold::MetricPoint>& points) {
    points_[static_cast<std::size_t>(series)] = points;
    refill(series);
    if (style_ == Style::pair) {
        updateValueAxis();
        placeRule();
    }
}

void MetricChart::refill(int series) {
    QLineSeries* line = lines_[static_cast<std::size_t>(series)];
    // Percent style has no second line, so points given for series 1 are kept but not drawn.
    if (!line) {
        return;
    }
    // Remembered so that layoutPlot() can tell when the plot has gained or lost pixel columns.
    columns_ = plotColumns();
    const auto& points = points_[static_cast<std::size_t>(series)];
    line->replace(chartPoints(chartmath::columnReduced(points, domain_, columns_)));
    if (series == 0 && areaEdge_) {
        areaEdge_->replace(chartPoints(chartmath::columnPeaks(points, domain_, columns_)));
    }
}

int MetricChart::plotColumns() const {
    // Counts device pixels, rounded up: a plot 240.5 wide at a ratio of 1.5 gives 360.75, so 361
    // columns. The floor of 1 on the width keeps the count above zero, so the first layout, which
    // finds columns_ at 0, fills the series.
    const qreal width = std::max<qreal>(plotRect().width(), 1) * devicePixelRatioF();
    return static_cast<int>(std::ceil(width));
}

void MetricChart::setColour(int series, ChartColour colour) {
    if (colours_[static_cast<std::size_t>(series)] != colour) {
        colours_[static_cast<std::size_t>(series)] = colour;
        applyColours();
    }
}

void MetricChart::setAreaOpacity(qreal opacity) {
    areaOpacity_ = opacity;
    applyColours();
}

void MetricChart::setLegend(const QString& first, const QString& second) {
    legend_ = {first, second};
    viewport()->update();
}

void MetricChart::setValueFormat(chartmath::ValueFormat format) {
    format_ = std::move(format);
    viewport()->update();
}

void MetricChart::setValueScale(const chartmath::NiceScale& scale) {
    // Set before updateValueAxis(), which would otherwise compute a pair chart's scale from its
    // points again. The flag is not cleared afterwards, so later points leave the scale alone.
    fixedScale_ = true;
    scale_ = scale;
    updateValueAxis();
    placeRule();
}

void MetricChart::setHover(std::optional<fernhold::Instant> rule,
                           std::optional<fernhold::MetricPoint> point) {
    ruleAt_ = rule;
    placeRule();
    // Pair style has no marker series, so a point passed there is ignored and only the rule moves.
    if (point_) {
        if (point) {
            point_->replace(QList<QPointF>{QPointF(chartX(point->time), point->value)});
        } else {
            point_->clear();
        }
    }
}

void MetricChart::setThreshold(std::optional<double> threshold) {
    thresholdAt_ = threshold;
    placeThreshold();
    viewport()->update();
}

void MetricChart::placeRule() {
    if (ruleAt_) {
        const qreal x = chartX(*ruleAt_);
        rule_->replace(QList<QPointF>{QPointF(x, scale_.lower), QPointF(x, scale_.upper)});
    } else {
        rule_->clear();
    }
}

void MetricChart::placeThreshold() {
    // In pair style the value is stored but there is no line to place.
    if (!threshold_) {
        return;
    }
    if (thresholdAt_) {
        threshold_->replace(QList<QPointF>{QPointF(chartX(domain_.lower), *thresholdAt_),
                                           QPointF(chartX(domain_.upper), *thresholdAt_)});
    } else {
        threshold_->clear();
    }
}

void MetricChart::updateValueAxis() {
    if (style_ == Style::pair && !fixedScale_) {
        // Both bounds start at zero, so the range passed on includes it: values from 3 to 8 give 0
        // to 8, values from -2 to 5 give -2 to 5, and no points give 0 to 0.
        double high = 0;
        double low = 0;
        for (const auto& series : points_) {
            for (const auto& p : series) {
                high = std::max(high, p.value);
                low = std::min(low, p.value);
            }
        }
        scale_ = chartmath::niceScale(low, high, 2);
    }
    if (fixedScale_) {
        // A fixed scale need not end on a mark: grid lines go at the marks' step from zero. The
        // axis lays out its lines after each change: a larger step goes in before the range and a
        // smaller one after it, so that it never holds more lines than the old or the new scale
        // (the old step over the new range can be billions).
        const bool stepGrows = scale_.step >= yAxis_->tickInterval();
        yAxis_->setTickType(QValueAxis::TicksDynamic);
        yAxis_->setTickAnchor(0);
        if (stepGrows) {
            yAxis_->setTickInterval(scale_.step);
        }
        yAxis_->setRange(scale_.lower, scale_.upper);
        if (!stepGrows) {
            yAxis_->setTickInterval(scale_.step);
        }
    } else {
        yAxis_->setRange(scale_.lower, scale_.upper);
        // A tick count spreads the lines evenly from lower to upper, so they meet the labels only
        // if the marks are evenly spaced and include both ends, as 0, 50 and 100 do.
        yAxis_->setTickCount(static_cast<int>(scale_.marks.size()));
    }
    // New marks can have wider or narrower labels, which moves the plot's left edge.
    layoutPlot();
    viewport()->update();
}

// Pens and brushes hold fixed colours, so this runs again after a change of appearance, of a
// series' colour or of the area's opacity.
void MetricChart::applyColours() {
    const QColor first = chartColour(colours_[0]);
    const qreal lineWidth = 1.5;
    if (style_ == Style::percent) {
        QPen pen(first, lineWidth);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        lines_[0]->setPen(pen);
        area_->setPen(Qt::NoPen);
        area_->setBrush(chartFaded(first, areaOpacity_));
        point_->setColor(first);
        point_->setBorderColor(first);
        QPen dashed(chartFaded(Theme::orange(), 0.7), 1);
        // Dash lengths are multiples of the pen's width, here 1, so this is 3 on and 3 off.
        dashed.setDashPattern({3, 3});
        threshold_->setPen(dashed);
    } else {
        for (int i = 0; i < 2; ++i) {
            QPen pen(chartColour(colours_[static_cast<std::size_t>(i)]), lineWidth);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::BevelJoin);
            lines_[static_cast<std::size_t>(i)]->setPen(pen);
        }
    }
    rule_->setPen(QPen(chartFaded(Theme::secondary(), 0.5), 1));
    yAxis_->setGridLinePen(QPen(Theme::divider(), 1));
}

QColor MetricChart::seriesColour(int series) const {
    return chartColour(colours_[static_cast<std::size_t>(series)]);
}

qreal MetricChart::labelRoom() const {
    const QFontMetricsF metrics(chartLabelFont());
    qreal labelWidth = 0;
    for (const QString& label : valueLabels()) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    }
    // The 4 is the gap between labels and plot, which drawForeground() takes off again: a widest
    // label of 27.3 needs 28 + 4 = 32.
    return std::ceil(labelWidth) + 4;
}

void MetricChart::setMinimumLabelRoom(qreal room) {
    if (room != minimumLabelRoom_) {
        minimumLabelRoom_ = room;
        layoutPlot();
        viewport()->update();
    }
}

// Computed afresh from the widget's size and labels. A percent chart 200 by 80 with 32 of label
// room gets a plot at (32, 6), 168 wide and 80 - 6 - 13 = 61 high. Width and height never fall
// below 1, which keeps the division in mouseMoveEvent() defined for a tiny widget.
QRectF MetricChart::plotRect() const {
    const qreal left = std::max(labelRoom(), minimumLabelRoom_);
    const qreal top = style_ == Style::pair ? chartLegendTop : chartPercentTop;
    return QRectF(left, top, std::max<qreal>(width() - left, 1),
                  std::max<qreal>(height() - top - chartTimeLabelRoom, 1));
}

void MetricChart::layoutPlot() {
    const QRectF wanted = plotRect();
    if (chart()->plotArea() != wanted) {
        chart()->setPlotArea(wanted);
    }
    // The series keep their drawing between paints: a moved hover rule repaints only itself.
    for (QGraphicsItem* item : chart()->childItems()) {
        if (item->cacheMode() != QGraphicsItem::DeviceCoordinateCache) {
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
    }
    // The reduction follows the plot's width in pixels.
    if (plotColumns() != columns_) {
        refill(0);
        if (style_ == Style::pair) {
            refill(1);
        }
    }
}

void MetricChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    layoutPlot();
}

// Linear across the domain, with both durations in seconds: a quarter of an hour into an hour, on
// a plot starting at 32 and 168 wide, lands at 32 + 42 = 74. Times outside the domain fall outside
// the plot, and an empty span puts every time at the left edge.
qreal MetricChart::xOf(fernhold::Instant time) const {
    const QRectF plot = plotRect();
    const double span = domain_.span().count();
    const double offset = std::chrono::duration<double>(time - domain_.lower).count();
    return plot.left() + plot.width() * (span > 0 ? offset / span : 0);
}

QStringList MetricChart::timeLabels() const {
    QStringList out;
    for (fernhold::Instant tick : chartmath::ticks(domain_)) {
        out.append(chartmath::axisText(tick, range_));
    }
    return out;
}

// Gives one text per mark in the marks' order; drawForeground() pairs the two by index.
QStringList MetricChart::valueLabels() const {
    QStringList out;
    for (double mark : scale_.marks) {
        out.append(style_ == Style::percent && !fixedScale_ ? chartmath::percentText(mark)
                                                            : format_(mark));
    }
    return out;
}

std::optional<QString> MetricChart::annotation() const {
    if (!threshold_ || !thresholdAt_) {
        return std::nullopt;
    }
    return chartmath::thresholdText(*thresholdAt_);
}

void MetricChart::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    const QRectF plot = plotRect();
    const double fraction =
        std::clamp((event->position().x() - plot.left()) / plot.width(), 0.0, 1.0);
    const auto offset = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(domain_.span().count() * fraction));
    Q_EMIT hovered(domain_.lower + offset);
}

void MetricChart::leaveEvent(QEvent* event) {
    QChartView::leaveEvent(event);
    // An empty time tells the owner that the pointer has gone, so it can clear the hover.
    Q_EMIT hovered(std::nullopt);
}

void MetricChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    const QRectF plot = plotRect();
    const QFont font = chartLabelFont();
    const QFontMetricsF metrics(font);
    painter->save();
    painter->setFont(font);
    painter->setPen(Theme::secondary());

    // Time labels, each centred under its time with its top at the plot's bottom.
    const QStringList times = timeLabels();
    // The same ticks that timeLabels() walks, so the index i picks matching time and text.
    const auto tickTimes = chartmath::ticks(domain_);
    for (int i = 0; i < times.size(); ++i) {
        const qreal x = xOf(tickTimes[static_cast<std::size_t>(i)]);
        const qreal w = metrics.horizontalAdvance(times[i]);
        painter->drawText(QRectF(x - w / 2, plot.bottom() + 2, w + 1, metrics.height()),
                          Qt::AlignCenter, times[i]);
    }

    // Value labels at the leading edge, centred on their grid lines.
    const QStringList values = valueLabels();
    // Used as a divisor below, so a scale set by the owner must have its upper bound above its
    // lower one.
    const double valueSpan = scale_.upper - scale_.lower;
    for (int i = 0; i < values.size(); ++i) {
        const double mark = scale_.marks[static_cast<std::size_t>(i)];
        // Widget y grows downwards, so the value's share is taken off the bottom: with a plot from
        // 6 to 67 and a scale of 0 to 100, the mark 50 sits at 67 - 30.5 = 36.5.
        const qreal y = plot.bottom() - plot.height() * (mark - scale_.lower) / valueSpan;
        painter->drawText(QRectF(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, values[i]);
    }

    // The alert line's annotation above its trailing end.
    if (auto text = annotation()) {
        const qreal y = plot.bottom() - plot.height() * (*thresholdAt_ - scale_.lower) / valueSpan;
        // A threshold beyond the scale gets no note: on that same plot, 120 would give y = -6.2,
        // above the top at 6.
        if (y >= plot.top() && y <= plot.bottom()) {
            const qreal w = metrics.horizontalAdvance(*text);
            painter->drawText(
                QRectF(plot.right() - w - 1, y - 1 - metrics.height(), w + 1, metrics.height()),
                Qt::AlignRight | Qt::AlignBottom, *text);
        }
    }

    // The pair's legend at the top right: a dot in each series' colour before its name.
    if (style_ == Style::pair && !legend_[0].isEmpty()) {
        painter->setRenderHint(QPainter::Antialiasing);
        qreal x = plot.right();
        const qreal y = plot.top() - 2 - metrics.height();
        // Works from right to left, so the second name comes first and ends at the plot's edge.
        // With the edge at 200 and a second name 30 wide, the name starts at 170 and its dot at
        // 161, and the first name ends at 153.
        for (int i = 1; i >= 0; --i) {
            const QString& name = legend_[static_cast<std::size_t>(i)];
            const qreal w = metrics.horizontalAdvance(name);
            x -= w;
            // Set for each name, because the dot of the previous round left the painter without a
            // pen and text would not show.
            painter->setPen(Theme::secondary());
            painter->drawText(QRectF(x, y, w + 1, metrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, name);
            x -= 3 + 6;
            painter->setPen(Qt::NoPen);
            painter->setBrush(seriesColour(i));
            painter->drawEllipse(QRectF(x, y + metrics.height() / 2 - 3, 6, 6));
            x -= 8;
        }
    }
    painter->restore();
}

void alignPlotEdges(const QWidget& page, std::initializer_list<MetricChart*> charts) {
    qreal room = 0;
    for (const MetricChart* chart : charts) {
        // Asks whether the chart would show once the page does, so alignment also works before the
        // page itself is on screen.
        if (chart->isVisibleTo(&page)) {
            // Takes the labels' own need, not the current left edge, so an earlier minimum does
            // not feed back and the room can shrink again.
            room = std::max(room, chart->labelRoom());
        }
    }
    for (MetricChart* chart : charts) {
        // Hidden charts receive the room too, though they did not help to set it: needs of 32 and
        // 41 among the shown ones give 41 to all.
        chart->setMinimumLabelRoom(room);
    }
}

}  // namespace corvane
