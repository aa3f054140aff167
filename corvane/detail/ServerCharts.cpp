/*
 * Builds the four metric charts once and then keeps them in step with the page's state through its
 * signals. Updates run as a chain: reload() refills the samples and ends in updateThreshold(),
 * which works out the CPU colour and ends in updateHover(), which writes the headers and hover
 * marks. A signal enters the chain at the first step it affects, so a hover change doesn't refill
 * a series. The sample vectors kept here are what the later steps read, so they must be current
 * before those steps run.
 */
#include "corvane/detail/ServerCharts.h"

#include <QLabel>
#include <QVBoxLayout>

#include "corvane/detail/ChartBlock.h"
#include "corvane/detail/ChartMath.h"
#include "corvane/detail/MetricChart.h"
#include "corvane/detail/ServerPageModel.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Format.h"

namespace corvane {

namespace {

/// Refills a chart's series only when its samples differ: a poll that brings the same data
/// redraws nothing.
void serverChartsFill(MetricChart* chart, int series, std::vector<fernhold::MetricPoint>& kept,
                      std::vector<fernhold::MetricPoint> points) {
    // `points` is empty of use after the move, so the chart is given `kept`, which is also what
    // the next call compares against.
    if (points != kept) {
        kept = std::move(points);
        chart->setPoints(series, kept);
    }
}

}  // namespace

// The blocks are created and laid out before the signals are connected, and the first fill comes
// last, because updateAgent() and reload() use every chart and block without a null check.
ServerCharts::ServerCharts(ServerPageState& state, QLabel* note, QWidget* parent)
    : QWidget(parent), state_(state), note_(note) {
    setObjectName(QStringLiteral("serverCharts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    cpu_ = new ChartBlock(QStringLiteral("CPU"), std::nullopt, 76, this);
    cpuChart_ = new MetricChart(MetricChart::Style::percent);
    cpuChart_->setAreaOpacity(0.15);
    cpu_->setPlot(cpuChart_);
    memory_ = new ChartBlock(QStringLiteral("Memory"), std::nullopt, 60, this);
    memoryChart_ = new MetricChart(MetricChart::Style::percent);
    memoryChart_->setColour(0, ChartColour::info);
    memoryChart_->setAreaOpacity(0.12);
    memory_->setPlot(memoryChart_);
    disk_ = new ChartBlock(QStringLiteral("Disk IOPS"), QStringLiteral("read / write"), 60, this);
    diskChart_ = new MetricChart(MetricChart::Style::pair);
    diskChart_->setLegend(QStringLiteral("Read"), QStringLiteral("Write"));
    // The same formatter goes to the header in updateHover(); the two must change together, or the
    // chart and its header would write one value in two ways. The network chart below is paired in
    // the same way.
    diskChart_->setValueFormat([](std::optional<double> v) { return Format::iops(v); });
    disk_->setPlot(diskChart_);
    network_ = new ChartBlock(QStringLiteral("Network"), QStringLiteral("in / out"), 60, this);
    networkChart_ = new MetricChart(MetricChart::Style::pair);
    networkChart_->setLegend(QStringLiteral("In"), QStringLiteral("Out"));
    networkChart_->setValueFormat([](std::optional<double> v) { return Format::rate(v); });
    network_->setPlot(networkChart_);
    cpu_->setObjectName(QStringLiteral("cpuBlock"));
    memory_->setObjectName(QStringLiteral("memoryBlock"));
    disk_->setObjectName(QStringLiteral("diskBlock"));
    network_->setObjectName(QStringLiteral("networkBlock"));
    cpuChart_->setObjectName(QStringLiteral("cpuChart"));
    memoryChart_->setObjectName(QStringLiteral("memoryChart"));
    diskChart_->setObjectName(QStringLiteral("diskChart"));
    networkChart_->setObjectName(QStringLiteral("networkChart"));
    for (ChartBlock* block : {cpu_, memory_, disk_, network_}) {
        column->addWidget(block);
    }

    // A chart under the pointer only reports the time to the shared state. The marks are set when
    // hoverChanged leads back to updateHover(), which treats all four charts alike.
    for (MetricChart* chart : {cpuChart_, memoryChart_, diskChart_, networkChart_}) {
        connect(chart, &MetricChart::hovered, this,
                [this](std::optional<fernhold::Instant> time) { state_.setHover(time); });
    }
    connect(&state_, &ServerPageState::metricsChanged, this, &ServerCharts::reload);
    connect(&state_, &ServerPageState::memoryChanged, this, &ServerCharts::reload);
    connect(&state_, &ServerPageState::rangeChanged, this, &ServerCharts::reload);
    connect(&state_, &ServerPageState::serverChanged, this, &ServerCharts::reload);
    connect(&state_, &ServerPageState::agentChanged, this, &ServerCharts::updateAgent);
    connect(&state_, &ServerPageState::hoverChanged, this, &ServerCharts::updateHover);
    connect(&state_, &ServerPageState::settingsChanged, this, &ServerCharts::updateThreshold);

    // The signals tell only of later changes, so the state as it stands now is read once by hand.
    updateAgent();
    reload();
}

// Takes everything from the state afresh, so it doesn't matter which of the connected signals
// called it or in what order they arrive.
void ServerCharts::reload() {
    const auto& metrics = state_.metrics();
    const fernhold::Server& server = state_.server();
    const MetricRange range = state_.range();
    const fernhold::Instant now = state_.model().now();
    const chartmath::Domain domain = chartmath::domain(metrics, range, server.created, now);
    // All charts get the same domain, even one without samples, which keeps a given time at the
    // same place in each.
    for (MetricChart* chart : {cpuChart_, memoryChart_, diskChart_, networkChart_}) {
        chart->setDomain(domain, range);
    }

    // Before any metrics are loaded each series is an empty vector, which clears a chart that
    // still held samples.
    auto series = [&](std::string_view name) {
        return metrics ? metrics->points(name) : std::vector<fernhold::MetricPoint>{};
    };
    serverChartsFill(cpuChart_, 0, cpuPoints_,
                     metrics ? metrics->cpuPercent(server.serverType.cores)
                             : std::vector<fernhold::MetricPoint>{});
    // Memory comes from the state's own samples and not from `metrics`, which is why memoryChanged
    // is connected to reload() as well.
    serverChartsFill(memoryChart_, 0, memoryPoints_, state_.memory());
    serverChartsFill(diskChart_, 0, readPoints_, series(fernhold::MetricSeries::diskIOPSRead));
    serverChartsFill(diskChart_, 1, writePoints_, series(fernhold::MetricSeries::diskIOPSWrite));
    serverChartsFill(networkChart_, 0, inPoints_,
                     series(fernhold::MetricSeries::networkBandwidthIn));
    serverChartsFill(networkChart_, 1, outPoints_,
                     series(fernhold::MetricSeries::networkBandwidthOut));

    const QString placeholder =
        chartmath::placeholder(state_.failed(), metrics.has_value(), server.status);
    cpu_->setEmpty(cpuPoints_.empty(), placeholder);
    memory_->setEmpty(memoryPoints_.empty(), placeholder);
    // A paired chart counts as empty only when both series are: with 0 read samples and 5 write
    // samples the plot stays and shows the writes.
    disk_->setEmpty(readPoints_.empty() && writePoints_.empty(), placeholder);
    network_->setEmpty(inPoints_.empty() && outPoints_.empty(), placeholder);
    alignPlots();

    const std::optional<QString> note = chartmath::newerThanRangeNote(metrics, server.created, now);
    note_->setText(note.value_or(QString()));
    // The visibility is set on the label's parent, so the label must already sit in a box of its
    // own when this runs; the constructor gets here through reload().
    note_->parentWidget()->setVisible(note.has_value());

    updateThreshold();
}

// Must run after the CPU samples are refilled, since `over_` is judged from them. It runs on a
// settings change too, because a moved limit can change the colour without any new sample.
void ServerCharts::updateThreshold() {
    threshold_ =
        chartmath::cpuThreshold(state_.model().alertSettings(state_.project()), state_.server().id);
    over_ = chartmath::over(cpuPoints_, threshold_);
    cpuChart_->setThreshold(threshold_);
    cpuChart_->setColour(0, over_ ? ChartColour::orange : ChartColour::accent);
    // The CPU header's colour depends on `over_`, so the header is written again after each change
    // here.
    updateHover();
}

void ServerCharts::updateHover() {
    const std::optional<fernhold::Instant> hover = state_.hover();
    const MetricRange range = state_.range();

    // The result is an index into this chart's own samples, or nothing. Series may be sampled at
    // different times, so each chart looks up its own nearest sample instead of sharing an index.
    const auto cpuAt = chartmath::nearest(cpuPoints_, hover);
    cpuChart_->setHover(cpuAt ? std::optional(cpuPoints_[*cpuAt].time) : std::nullopt,
                        cpuAt ? std::optional(cpuPoints_[*cpuAt]) : std::nullopt);
    cpu_->setValue(chartmath::percentValue(cpuPoints_, hover, range, chartmath::Summary::average),
                   over_ ? ThemeColor::orange : ThemeColor::text);

    const auto memoryAt = chartmath::nearest(memoryPoints_, hover);
    memoryChart_->setHover(memoryAt ? std::optional(memoryPoints_[*memoryAt].time) : std::nullopt);
    memory_->setValue(
        chartmath::percentValue(memoryPoints_, hover, range, chartmath::Summary::peak));

    // Both series of a pair share one hover time, so the chart has a single rule, while the header
    // text is made from both series.
    auto pair = [&](MetricChart* chart, ChartBlock* block,
                    const std::vector<fernhold::MetricPoint>& first,
                    const std::vector<fernhold::MetricPoint>& second,
                    const chartmath::ValueFormat& format) {
        chart->setHover(chartmath::pairHover(first, second, hover).time);
        block->setValue(chartmath::pairValue(first, second, hover, range, format));
    };
    pair(diskChart_, disk_, readPoints_, writePoints_,
         [](std::optional<double> v) { return Format::iops(v); });
    pair(networkChart_, network_, inPoints_, outPoints_,
         [](std::optional<double> v) { return Format::rate(v); });
}

void ServerCharts::updateAgent() {
    memory_->setVisible(state_.paired());
    // Showing or hiding the memory chart changes which plots have to line up, so the edges are set
    // again after it.
    alignPlots();
}

void ServerCharts::alignPlots() {
    alignPlotEdges(*this, {cpuChart_, memoryChart_, diskChart_, networkChart_});
}

}  // namespace corvane
