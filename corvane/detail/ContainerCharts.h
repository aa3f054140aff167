#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "corvane/detail/ChartMath.h"
#include "corvane/detail/ContainerRange.h"
#include "fernhold/agent/ContainerHistory.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class ChartBlock;
class MetricChart;

/// What the container page's history charts compute, apart from drawing.
namespace containercharts {

/// The history's samples at or after `now` minus the range's look-back, in the history's order.
std::vector<fernhold::ContainerHistory::Sample> samples(
    const std::optional<fernhold::ContainerHistory>& history, ContainerRange range,
    fernhold::Instant now);
/// One point per sample with a CPU figure, in order.
std::vector<fernhold::MetricPoint> cpuPoints(
    const std::vector<fernhold::ContainerHistory::Sample>& samples);
/// One point per sample with a memory figure, in order.
std::vector<fernhold::MetricPoint> memoryPoints(
    const std::vector<fernhold::ContainerHistory::Sample>& samples);
/// The text in place of a chart without points.
QString placeholder(bool failed, bool loaded);
/// The value axis: 0 to the larger of 1 and 1.15 times the largest value, with about two round
/// marks inside it.
chartmath::NiceScale scale(const std::vector<fernhold::MetricPoint>& points);
/// The header's value: the hovered point's value "at" its time, else the last point's value
/// "now · peak" the largest; none without points.
std::optional<QString> headerValue(const std::vector<fernhold::MetricPoint>& points,
                                   std::optional<fernhold::Instant> hover,
                                   const chartmath::ValueFormat& format);
/// Whole bytes of an optional value (absent counts as 0), written as memory.
QString memoryValue(std::optional<double> value);

}  // namespace containercharts

/// The container page's "CPU" and "Memory" history charts, one under the other, over the page's
/// range and loaded history. Both share the hovered time, and their plots start at one x while
/// both show. Refilled in place on each update.
/// Its parts by object name: "cpuHistory" and "memoryHistory", each holding its chart
/// ("cpuHistoryChart", "memoryHistoryChart").
class ContainerCharts final : public QWidget {
    Q_OBJECT

public:
    explicit ContainerCharts(QWidget* parent = nullptr);

    /// Redraws from the page's state; `now` ends the window.
    void update(ContainerRange range, const std::optional<fernhold::ContainerHistory>& history,
                bool failed, fernhold::Instant now);

    void setHover(std::optional<fernhold::Instant> hover);

private:
    void updateHeaders();

    ChartBlock* cpu_ = nullptr;
    ChartBlock* memory_ = nullptr;
    MetricChart* cpuChart_ = nullptr;
    MetricChart* memoryChart_ = nullptr;
    std::vector<fernhold::MetricPoint> cpuPoints_;
    std::vector<fernhold::MetricPoint> memoryPoints_;
    std::optional<fernhold::Instant> hover_;
};

}  // namespace corvane
