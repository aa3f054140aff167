#pragma once

#include <QChartView>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "corvane/core/MetricRange.h"
#include "corvane/detail/ChartMath.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/support/Instant.h"

class QAreaSeries;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace corvane {

/// The colour of a chart's series, taken from the theme whenever the chart paints.
enum class ChartColour { accent, orange, info };

/// The plot of one small time chart on Qt Charts, without background or margins:
/// - percent style: one series from 0 to 100 as a line over a light area, grid lines and labels
///   at 0, 50 and 100 %, an optional dashed alert line with its annotation and an optional
///   hovered point;
/// - pair style: two lines over an automatic value axis with about two labelled grid lines, and
///   a legend at the top right.
/// Both draw three time labels under the plot and a vertical rule at the hovered time. Long
/// series are drawn reduced to what the plot's width can show; the owner keeps the full series
/// for the header texts and the hover. Moving the pointer over the chart reports the time under
/// it, leaving it reports none. Its chart's parts by object name: "chartRule", "chartValueAxis"
/// and, in percent style only, "chartArea", "chartPoint" and "chartThreshold".
class MetricChart final : public QChartView {
    Q_OBJECT

public:
    enum class Style { percent, pair };

    explicit MetricChart(Style style, QWidget* parent = nullptr);
    ~MetricChart() override;

    /// The time span and the range whose format labels it.
    void setDomain(const chartmath::Domain& domain, MetricRange range);
    const chartmath::Domain& domain() const { return domain_; }

    /// Refills series 0 (percent style) or 0 and 1 (pair style) in place.
    void setPoints(int series, const std::vector<fernhold::MetricPoint>& points);
    void setColour(int series, ChartColour colour);
    /// The opacity of the percent style's area under its line.
    void setAreaOpacity(qreal opacity);
    /// The pair style's legend names.
    void setLegend(const QString& first, const QString& second);
    /// How the pair style, or a chart with a fixed value scale, writes its axis values.
    void setValueFormat(chartmath::ValueFormat format);
    /// A fixed value axis in place of the percent style's 0 to 100 %; its marks are written with
    /// the value format.
    void setValueScale(const chartmath::NiceScale& scale);

    /// The room left of the plot that the chart's own value labels take.
    qreal labelRoom() const;
    /// Widens the room left of the plot to at least this; none below the labels' own room.
    void setMinimumLabelRoom(qreal room);

    /// The vertical rule at the hovered time, and the point marked there (percent style).
    void setHover(std::optional<fernhold::Instant> rule,
                  std::optional<fernhold::MetricPoint> point = std::nullopt);
    /// The dashed alert line at a percentage (percent style); none removes it.
    void setThreshold(std::optional<double> threshold);

    // ---- For tests and the benchmark ----
    /// The texts and positions of the labels as last laid out, time labels first.
    QStringList timeLabels() const;
    QStringList valueLabels() const;
    /// The rectangle of the plot inside the widget.
    QRectF plotRect() const;
    /// The plot's x coordinate (in the widget) of a time.
    qreal xOf(fernhold::Instant time) const;
    /// The colour a series draws in now.
    QColor seriesColour(int series) const;

Q_SIGNALS:
    /// The pointer moved to this time, or left the chart.
    void hovered(std::optional<fernhold::Instant> time);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void applyColours();
    void layoutPlot();
    void refill(int series);
    void updateValueAxis();
    void placeRule();
    void placeThreshold();
    int plotColumns() const;
    /// The note painted over the alert line's trailing end; none while there is no line.
    std::optional<QString> annotation() const;

    Style style_;
    MetricRange range_ = MetricRange::hour;
    chartmath::Domain domain_;
    std::array<std::vector<fernhold::MetricPoint>, 2> points_;
    std::array<ChartColour, 2> colours_{ChartColour::accent, ChartColour::orange};
    std::array<QString, 2> legend_;
    qreal areaOpacity_ = 0.15;
    /// The pixel columns the drawn series were last reduced to.
    int columns_ = 0;
    chartmath::ValueFormat format_;
    chartmath::NiceScale scale_;
    /// The owner fixed the value scale.
    bool fixedScale_ = false;
    qreal minimumLabelRoom_ = 0;
    std::optional<fernhold::Instant> ruleAt_;
    std::optional<double> thresholdAt_;

    std::array<QLineSeries*, 2> lines_{nullptr, nullptr};
    QAreaSeries* area_ = nullptr;
    /// The upper edge of the area (percent style), not drawn itself.
    QLineSeries* areaEdge_ = nullptr;
    QLineSeries* rule_ = nullptr;
    QLineSeries* threshold_ = nullptr;
    QScatterSeries* point_ = nullptr;
    QValueAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
};

/// Gives the charts stacked on one page one left edge for their plots, so that a time sits at the
/// same x in each: the widest value labels among the charts shown within `page` set it, for all
/// of them. Call it again whenever their value labels change or one of them shows or hides.
void alignPlotEdges(const QWidget& page, std::initializer_list<MetricChart*> charts);

}  // namespace corvane
