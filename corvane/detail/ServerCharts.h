#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "fernhold/models/Metrics.h"

class QLabel;

namespace corvane {

class ChartBlock;
class MetricChart;
class ServerPageState;

/// The server page's metric charts, one under the other: "CPU", "Memory" (only while the agent
/// is paired), "Disk IOPS" and "Network", over the page's range and loaded data. All share one
/// time span and the page's hovered time: the pointer over any of them moves the rule in all,
/// and each header shows its own nearest sample. The CPU chart carries the Sustained CPU alert
/// line of the server's settings and turns orange above it. The plots of the charts shown start
/// at one x, so that a time lies at the same place in each. Also keeps the page's note on a
/// server younger than the range.
///
/// Follows the page's state and the settings in place: a reload refills the series, it never
/// rebuilds a chart. The parts by object name: "cpuBlock", "memoryBlock", "diskBlock" and
/// "networkBlock", each holding its chart ("cpuChart", "memoryChart", "diskChart",
/// "networkChart").
class ServerCharts final : public QWidget {
    Q_OBJECT

public:
    /// `note`: the page's label under the range picker, whose parent shows only with a text.
    ServerCharts(ServerPageState& state, QLabel* note, QWidget* parent = nullptr);

private:
    /// The data, span and placeholders after a load, a range change or a poll.
    void reload();
    /// The alert line and the CPU colours after a settings change.
    void updateThreshold();
    /// The header texts and the hover marks.
    void updateHover();
    void updateAgent();
    /// One left edge for the plots of the charts shown.
    void alignPlots();

    ServerPageState& state_;
    QLabel* note_;
    ChartBlock* cpu_ = nullptr;
    ChartBlock* memory_ = nullptr;
    ChartBlock* disk_ = nullptr;
    ChartBlock* network_ = nullptr;
    MetricChart* cpuChart_ = nullptr;
    MetricChart* memoryChart_ = nullptr;
    MetricChart* diskChart_ = nullptr;
    MetricChart* networkChart_ = nullptr;

    // Every sample of each series: the header texts and the hover use all of them.
    std::vector<fernhold::MetricPoint> cpuPoints_;
    std::vector<fernhold::MetricPoint> memoryPoints_;
    std::vector<fernhold::MetricPoint> readPoints_;
    std::vector<fernhold::MetricPoint> writePoints_;
    std::vector<fernhold::MetricPoint> inPoints_;
    std::vector<fernhold::MetricPoint> outPoints_;
    std::optional<double> threshold_;
    bool over_ = false;
};

}  // namespace corvane
