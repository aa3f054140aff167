/*
 * Turns a container's history into two stacked charts, CPU and memory, with a header value over
 * each. An update cuts the history to the window ending at the given time, splits it into one
 * point series per figure, and hands each chart its time span, value axis, points and empty text.
 * The point series and the hovered time are kept as state, because a pointer move rebuilds both
 * headers and hover marks from them without a new update. The calculations are free functions that
 * touch no widget.
 */
#include "corvane/detail/ContainerCharts.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "corvane/detail/ChartBlock.h"
#include "corvane/detail/MetricChart.h"
#include "corvane/kit/Format.h"

namespace corvane {

namespace containercharts {

// The window's start is inclusive and its end is not checked, so a sample stamped later than `now`
// stays in. No history gives an empty list, just like a history with nothing in the window; the
// placeholder tells the two apart.
std::vector<fernhold::ContainerHistory::Sample> samples(
    const std::optional<fernhold::ContainerHistory>& history, ContainerRange range,
    fernhold::Instant now) {
    std::vector<fernhold::ContainerHistory::Sample> out;
    if (!history) {
        return out;
    }
    const fernhold::Instant start = now - lookBack(range);
    std::copy_if(history->samples.begin(), history->samples.end(), std::back_inserter(out),
                 [start](const auto& sample) { return sample.t >= start; });
    return out;
}

std::vector<fernhold::MetricPoint> cpuPoints(
    const std::vector<fernhold::ContainerHistory::Sample>& samples) {
    std::vector<fernhold::MetricPoint> out;
    for (const auto& sample : samples) {
        // A sample without a CPU figure is left out, not plotted as 0. The two series can
        // therefore differ in length, and an index into one must not be used on the other.
        if (sample.cpu) {
            out.push_back({sample.t, *sample.cpu});
        }
    }
    return out;
}

std::vector<fernhold::MetricPoint> memoryPoints(
    const std::vector<fernhold::ContainerHistory::Sample>& samples) {
    std::vector<fernhold::MetricPoint> out;
    for (const auto& sample : samples) {
        if (sample.memory) {
            out.push_back({sample.t, static_cast<double>(*sample.memory)});
        }
    }
    return out;
}

QString placeholder(bool failed, bool loaded) {
    // Failure is tested first: a first load that fails leaves nothing loaded and would otherwise
    // read as still loading.
    if (failed) {
        return QStringLiteral("History needs agent 0.1.1 or later.");
    }
    if (!loaded) {
        return QStringLiteral("Loading\u2026");
    }
    return QStringLiteral("No data for this period yet.");
}

chartmath::NiceScale scale(const std::vector<fernhold::MetricPoint>& points) {
    double peak = 0;
    for (const auto& point : points) {
        if (std::isfinite(point.value)) {
            peak = std::max(peak, point.value);
        }
    }
    chartmath::NiceScale out;
    out.lower = 0;
    // The floor of 1 keeps the logarithm below finite for an empty or all-zero series: upper 1,
    // half 0.5, step 0.5, marks 0, 0.5 and 1. A peak of 63 gives upper 72.45, half 36.225,
    // magnitude 10, step 20 and marks 0, 20, 40 and 60.
    out.upper = std::max(1.0, 1.15 * peak);
    // The largest round step (1, 2 or 5 times a power of ten) that fits twice into the span.
    const double half = out.upper / 2;
    const double magnitude = std::pow(10.0, std::floor(std::log10(half)));
    double step = magnitude;
    for (double nice : {2.0, 5.0, 10.0}) {
        // The small tolerance lets in a step that equals the half except for floating-point
        // rounding; the last candidate that fits wins.
        if (nice * magnitude <= half * (1 + 1e-9)) {
            step = nice * magnitude;
        }
    }
    out.step = step;
    // Each mark is a multiple of the step, not a running sum, so rounding errors do not add up
    // along the axis.
    for (long i = 0; static_cast<double>(i) * step <= out.upper * (1 + 1e-9); ++i) {
        out.marks.push_back(static_cast<double>(i) * step);
    }
    return out;
}

std::optional<QString> headerValue(const std::vector<fernhold::MetricPoint>& points,
                                   std::optional<fernhold::Instant> hover,
                                   const chartmath::ValueFormat& format) {
    if (points.empty()) {
        return std::nullopt;
    }
    if (auto index = chartmath::nearest(points, hover)) {
        const auto& point = points[*index];
        // Hours and minutes in every range, the week's included.
        return format(point.value) + QStringLiteral(" at ") +
               chartmath::hoverText(point.time, MetricRange::hour);
    }
    const double peak =
        std::max_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
            return a.value < b.value;
        })->value;
    return format(points.back().value) + QStringLiteral(" now \u00B7 peak ") + format(peak);
}

QString memoryValue(std::optional<double> value) {
    const double bytes = value.value_or(0);
    // This has to come before the cast: NaN passes through a clamp, and converting it to an
    // integer is undefined. The bounds of 9.0e18 lie just inside the signed 64-bit range, which
    // ends near 9.22e18.
    if (!std::isfinite(bytes)) {
        return Format::memory(0);
    }
    return Format::memory(static_cast<std::int64_t>(std::clamp(bytes, -9.0e18, 9.0e18)));
}

}  // namespace containercharts

namespace {

chartmath::ValueFormat containerCpuFormat() {
    return [](std::optional<double> value) { return Format::cpu(value); };
}

chartmath::ValueFormat containerMemoryFormat() {
    return [](std::optional<double> value) { return containercharts::memoryValue(value); };
}

}  // namespace

ContainerCharts::ContainerCharts(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto make = [&](const QString& title, const QString& name, ChartBlock*& block,
                    MetricChart*& chart, chartmath::ValueFormat format) {
        block = new ChartBlock(title, std::nullopt, 64, this);
        block->setObjectName(name);
        chart = new MetricChart(MetricChart::Style::percent);
        chart->setObjectName(name + QStringLiteral("Chart"));
        chart->setAreaOpacity(0.12);
        chart->setValueFormat(std::move(format));
        chart->setValueScale(containercharts::scale({}));
        block->setPlot(chart);
        block->setEmpty(true, containercharts::placeholder(false, false));
        column->addWidget(block);
        // Either chart reports to the same slot, so pointing at one also moves the mark and header
        // of the other.
        connect(chart, &MetricChart::hovered, this,
                [this](std::optional<fernhold::Instant> time) { setHover(time); });
    };
    make(QStringLiteral("CPU"), QStringLiteral("cpuHistory"), cpu_, cpuChart_,
         containerCpuFormat());
    make(QStringLiteral("Memory"), QStringLiteral("memoryHistory"), memory_, memoryChart_,
         containerMemoryFormat());
}

void ContainerCharts::update(ContainerRange range,
                             const std::optional<fernhold::ContainerHistory>& history, bool failed,
                             fernhold::Instant now) {
    const auto inWindow = containercharts::samples(history, range, now);
    cpuPoints_ = containercharts::cpuPoints(inWindow);
    memoryPoints_ = containercharts::memoryPoints(inWindow);
    // Built from the same `now` and look-back as the sample filter, so the axis begins exactly
    // where the filter does.
    const chartmath::Domain domain{now - lookBack(range), now};
    const QString placeholder = containercharts::placeholder(failed, history.has_value());
    auto fill = [&](ChartBlock* block, MetricChart* chart,
                    const std::vector<fernhold::MetricPoint>& points) {
        chart->setDomain(domain, metricRangeOf(range));
        chart->setValueScale(containercharts::scale(points));
        chart->setPoints(0, points);
        block->setEmpty(points.empty(), placeholder);
    };
    fill(cpu_, cpuChart_, cpuPoints_);
    fill(memory_, memoryChart_, memoryPoints_);
    alignPlotEdges(*this, {cpuChart_, memoryChart_});
    // Comes last because it reads the stored points; a hover that outlasts the update is matched
    // against the new ones.
    updateHeaders();
}

void ContainerCharts::setHover(std::optional<fernhold::Instant> hover) {
    hover_ = hover;
    updateHeaders();
}

void ContainerCharts::updateHeaders() {
    auto show = [&](ChartBlock* block, MetricChart* chart,
                    const std::vector<fernhold::MetricPoint>& points,
                    const chartmath::ValueFormat& format) {
        block->setValue(containercharts::headerValue(points, hover_, format));
        // The mark sits on this series' own nearest sample, not on the raw pointer time, so it
        // agrees with the value in the header.
        const auto index = chartmath::nearest(points, hover_);
        chart->setHover(index ? std::optional(points[*index].time) : std::nullopt);
    };
    show(cpu_, cpuChart_, cpuPoints_, containerCpuFormat());
    show(memory_, memoryChart_, memoryPoints_, containerMemoryFormat());
}

}  // namespace corvane
