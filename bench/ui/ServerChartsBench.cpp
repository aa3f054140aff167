// The server page's charts with 30 days of minute samples (43,200 points) at the panel's width on
// the offscreen platform:
// - refill: one chart takes a new series and renders once (through the chart's own refill, which
//   draws the series reduced to the plot's pixel columns; and, for comparison, with every point
//   handed to Qt Charts);
// - repaintUnchanged: the same chart painted again without a change (the series keep their
//   drawing between paints);
// - pointerMove: one pointer move over four such charts: each finds its nearest sample among all
//   43,200, moves its rule, writes its header, and all four render once.
//
// With --render=DIR it instead writes the 30-day chart drawn reduced and drawn from every point,
// one above the other, to DIR/month-reduced-vs-every-point.png for a look by eye.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "corvane/detail/ChartBlock.h"
#include "corvane/detail/ChartMath.h"
#include "corvane/detail/MetricChart.h"

#include "UiBenchMain.h"

namespace {

using namespace corvane;
using fernhold::Instant;
using fernhold::MetricPoint;

constexpr int minutesInMonth = 43'200;
/// The panel's width less the page's insets.
constexpr int plotWidth = 358;

const Instant benchEnd = Instant(std::chrono::seconds(1'800'000'000));

std::vector<MetricPoint> monthOfMinutes(int seed) {
    std::vector<MetricPoint> out;
    out.reserve(minutesInMonth);
    for (int i = 0; i < minutesInMonth; ++i) {
        const double wave =
            40 + 30 * std::sin((i + seed) / 90.0) + 15 * std::sin((i * 7 + seed) / 13.0);
        out.push_back(
            {benchEnd - std::chrono::minutes(minutesInMonth - 1 - i), std::max(0.0, wave)});
    }
    return out;
}

chartmath::Domain monthDomain() {
    return {benchEnd - std::chrono::minutes(minutesInMonth), benchEnd};
}

/// Renders a widget once into an image, as a grab does.
void renderOnce(QWidget& widget, QImage& image) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.render(&painter);
}

void refill(benchmark::State& bench) {
    const bool everyPoint = bench.range(0) != 0;
    MetricChart chart(MetricChart::Style::percent);
    chart.resize(plotWidth, 60);
    chart.setDomain(monthDomain(), MetricRange::month);
    chart.show();
    QApplication::processEvents();
    const std::array<std::vector<MetricPoint>, 2> series{monthOfMinutes(0), monthOfMinutes(500)};
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : bench) {
        const auto& points = series[static_cast<std::size_t>(++round % 2)];
        if (everyPoint) {
            QList<QPointF> all;
            all.reserve(minutesInMonth);
            for (const auto& p : points) {
                all.append(QPointF(static_cast<qreal>(p.time.time_since_epoch().count()) / 1000.0,
                                   p.value));
            }
            chart.chart()->findChild<QLineSeries*>(QStringLiteral("chartLine0"))->replace(all);
        } else {
            chart.setPoints(0, points);
        }
        renderOnce(chart, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    bench.counters["drawn"] =
        chart.chart()->findChild<QLineSeries*>(QStringLiteral("chartLine0"))->count();
}
BENCHMARK(refill)->Arg(0)->Arg(1)->ArgNames({"everyPoint"})->Unit(benchmark::kMillisecond);

void repaintUnchanged(benchmark::State& bench) {
    MetricChart chart(MetricChart::Style::percent);
    chart.resize(plotWidth, 60);
    chart.setDomain(monthDomain(), MetricRange::month);
    chart.show();
    QApplication::processEvents();
    chart.setPoints(0, monthOfMinutes(0));
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        renderOnce(chart, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(repaintUnchanged)->Unit(benchmark::kMillisecond);

void pointerMove(benchmark::State& bench) {
    QWidget page;
    page.resize(plotWidth, 400);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    struct Chart {
        ChartBlock* block;
        MetricChart* plot;
        std::vector<MetricPoint> points;
    };
    std::vector<Chart> charts;
    for (int i = 0; i < 4; ++i) {
        auto* block = new ChartBlock(QStringLiteral("CPU"), std::nullopt, i == 0 ? 76 : 60, &page);
        auto* plot = new MetricChart(MetricChart::Style::percent);
        block->setPlot(plot);
        block->setEmpty(false);
        column->addWidget(block);
        charts.push_back({block, plot, monthOfMinutes(i * 37)});
    }
    column->addStretch(1);
    page.show();
    QApplication::processEvents();
    for (auto& chart : charts) {
        chart.plot->setDomain(monthDomain(), MetricRange::month);
        chart.plot->setPoints(0, chart.points);
    }
    QApplication::processEvents();
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    const chartmath::Domain domain = monthDomain();
    int step = 0;
    for (auto _ : bench) {
        // A new place under the pointer each time, across the whole span.
        const double fraction = ((step++ * 37) % 1000) / 1000.0;
        const Instant hover = domain.lower + std::chrono::duration_cast<std::chrono::microseconds>(
                                                 domain.span() * fraction);
        for (auto& chart : charts) {
            const auto nearest = chartmath::nearest(chart.points, hover);
            chart.plot->setHover(chart.points[*nearest].time, chart.points[*nearest]);
            chart.block->setValue(chartmath::percentValue(chart.points, hover, MetricRange::month,
                                                          chartmath::Summary::average));
        }
        renderOnce(page, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(pointerMove)->Unit(benchmark::kMillisecond);

int render(const QString& folder) {
    QDir().mkpath(folder);
    const auto points = monthOfMinutes(0);
    QImage out(plotWidth, 2 * 60 + 10, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter painter(&out);
    for (int everyPoint = 0; everyPoint < 2; ++everyPoint) {
        MetricChart chart(MetricChart::Style::percent);
        chart.resize(plotWidth, 60);
        chart.setDomain(monthDomain(), MetricRange::month);
        chart.show();
        QApplication::processEvents();
        chart.setPoints(0, points);
        if (everyPoint) {
            QList<QPointF> all;
            for (const auto& p : points) {
                all.append(QPointF(static_cast<qreal>(p.time.time_since_epoch().count()) / 1000.0,
                                   p.value));
            }
            chart.chart()->findChild<QLineSeries*>(QStringLiteral("chartLine0"))->replace(all);
        }
        QApplication::processEvents();
        painter.drawImage(0, everyPoint * 70, chart.grab().toImage());
    }
    painter.end();
    return out.save(QDir(folder).filePath(QStringLiteral("month-reduced-vs-every-point.png"))) ? 0
                                                                                               : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv, &render);
}
