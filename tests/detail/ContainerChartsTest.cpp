/*
 * Checks the two history charts of a container, CPU and memory, first as plain functions and then
 * as a widget. The functions cut a history to a range, turn it into points and derive the header
 * text, the value scale and the placeholder. The view tests hand update() a range, a history or
 * none, a failure flag and a fixed `now`, then read the outcome from child widgets found by name.
 * Since the time is passed in and no agent is involved, the results don't depend on the clock or
 * on loading.
 */
#include "corvane/detail/ContainerCharts.h"

#include <QLabel>
#include <QValueAxis>

#include <gtest/gtest.h>

#include "corvane/detail/ChartBlock.h"
#include "corvane/detail/ChartMath.h"
#include "corvane/detail/MetricChart.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/ThemedLabel.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/ChartReadout.h"
#include "support/ui/Parts.h"
#include "support/ui/PlotEdges.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using namespace std::chrono_literals;

// The LL suffix makes the product 64 bits wide, which the hundreds of GiB used below need.
constexpr std::int64_t chartGib = 1024LL * 1024 * 1024;

TEST(ContainerChartsMath, WindowPointsScaleAndTexts) {
    const auto now = fernhold::instantFromSecondsSince1970(1765706400);
    fernhold::ContainerHistory history;
    history.samples = {
        {now - 1h - 1s, 50.0, 1},       // a moment before the hour's window
        {now - 1h, 2.0, std::nullopt},  // exactly at its start
        {now - 5min, 0.4, 300},
        {now - 30min, 0.1, 200},  // out of time order: kept where the agent put it
    };
    // The window includes its start: the sample exactly one hour old stays and the one a second
    // older goes, which leaves three of four.
    const auto inHour = containercharts::samples(history, ContainerRange::hour, now);
    ASSERT_EQ(inHour.size(), 3u);
    EXPECT_EQ(inHour.front().t, now - 1h);
    const auto cpu = containercharts::cpuPoints(inHour);
    const auto memory = containercharts::memoryPoints(inHour);
    // The sample at the window's start has no memory figure. It is left out of the memory points
    // instead of being drawn as zero, so memory has one point fewer than CPU.
    ASSERT_EQ(cpu.size(), 3u);
    ASSERT_EQ(memory.size(), 2u);
    EXPECT_EQ(containercharts::samples(history, ContainerRange::day, now).size(), 4u);
    EXPECT_TRUE(containercharts::samples(std::nullopt, ContainerRange::week, now).empty());

    // "now" is the last point in the list's order.
    auto cpuFormat = [](std::optional<double> v) { return Format::cpu(v); };
    // The last entry is the one from 30 minutes ago, so 0.1 is shown as "now" although the 0.4
    // listed before it is more recent. The peak is 2.0, because the 50.0 lies before the window.
    EXPECT_EQ(containercharts::headerValue(cpu, std::nullopt, cpuFormat),
              Format::cpu(0.1) + " now \u00B7 peak " + Format::cpu(2.0));
    // A pointer 6 minutes back picks the sample 5 minutes back, and the text gives the sample's
    // time, not the pointer's.
    EXPECT_EQ(containercharts::headerValue(cpu, now - 6min, cpuFormat),
              Format::cpu(0.4) + " at " + chartmath::hoverText(now - 5min, MetricRange::hour));
    EXPECT_FALSE(containercharts::headerValue({}, std::nullopt, cpuFormat));

    // The upper end leaves 15% above the peak and is never below 1: 40 × 1.15 = 46, while 0.4 ×
    // 1.15 = 0.46 is raised to 1.
    const std::pair<double, double> peaks[] = {{0.4, 1}, {40, 46}, {0, 1}};
    for (const auto& [peak, upper] : peaks) {
        const auto scale = containercharts::scale({{now, peak}});
        EXPECT_DOUBLE_EQ(scale.lower, 0);
        EXPECT_NEAR(scale.upper, upper, 1e-9) << peak;
        EXPECT_GE(scale.marks.size(), 2u);
        EXPECT_LE(scale.marks.size(), 3u);
        // Unlike a scale that ends on a round mark, this one may run past its last mark, so the
        // mark is only required not to exceed the upper end.
        EXPECT_LE(scale.marks.back(), scale.upper);
    }

    // The first flag wins over the second: with both set the text is about the agent's version,
    // not about missing data.
    EXPECT_EQ(containercharts::placeholder(true, true), "History needs agent 0.1.1 or later.");
    EXPECT_EQ(containercharts::placeholder(false, false), "Loading\u2026");
    EXPECT_EQ(containercharts::placeholder(false, true), "No data for this period yet.");
    EXPECT_EQ(containercharts::memoryValue(std::nullopt), Format::memory(0));
    // The mean of several samples can hold a fraction of a byte; it is cut off, so 1536.9 formats
    // like 1536.
    EXPECT_EQ(containercharts::memoryValue(1536.9), Format::memory(1536));
}

TEST(ContainerChartsView, PlaceholdersAndTheWeekAxis) {
    const auto now = fernhold::instantFromSecondsSince1970(1765706400);
    ContainerCharts charts;
    charts.resize(340, 200);
    charts.update(ContainerRange::day, std::nullopt, false, now);
    EXPECT_TRUE(showsPlaceholder(*part<ChartBlock>(charts, "cpuHistory")));
    EXPECT_EQ(part<QLabel>(charts, "cpuHistory/chartPlaceholder")->text(), "Loading\u2026");
    charts.update(ContainerRange::day, std::nullopt, true, now);
    EXPECT_EQ(part<QLabel>(charts, "memoryHistory/chartPlaceholder")->text(),
              "History needs agent 0.1.1 or later.");

    // One sample two days old with CPU but no memory: on the week the CPU chart draws it, while
    // the memory chart keeps a placeholder of its own.
    fernhold::ContainerHistory history;
    history.samples = {{now - 2 * 24h, 40.0, std::nullopt}};
    charts.update(ContainerRange::week, history, false, now);
    EXPECT_FALSE(showsPlaceholder(*part<ChartBlock>(charts, "cpuHistory")));
    EXPECT_TRUE(showsPlaceholder(*part<ChartBlock>(charts, "memoryHistory")));
    EXPECT_EQ(part<QLabel>(charts, "memoryHistory/chartPlaceholder")->text(),
              "No data for this period yet.");
    // The peak of 40 with 15% of room above it gives 46.
    EXPECT_NEAR(
        part<QValueAxis>(*part<MetricChart>(charts, "cpuHistoryChart")->chart(), "chartValueAxis")
            ->max(),
        46, 1e-9);
    const QStringList labels = part<MetricChart>(charts, "cpuHistoryChart")->timeLabels();
    ASSERT_EQ(labels.size(), 3);
    // The first label stands at 15% of the week: 0.15 × 604800 s = 90720 s after its start.
    EXPECT_EQ(labels[0], chartmath::axisText(now - 604800s + 90720s, MetricRange::week));
    EXPECT_FALSE(labels[0].contains(':'));
    // The axis labels of a week carry no clock time, so the hovered header has to supply it; the
    // colon in the text shows that it does.
    charts.setHover(now - 2 * 24h);
    EXPECT_TRUE(part<ThemedLabel>(charts, "cpuHistory/chartValue")->text().contains(':'));
}

/// A chart on screen whose scale changes by many orders of magnitude between two updates, both
/// ways: a container's memory from nothing to a terabyte and back. The grid follows the marks of
/// each scale (a step kept from the other scale would ask for billions of grid lines).
TEST(ContainerChartsView, AScaleThatJumpsByOrdersOfMagnitudeKeepsItsMarks) {
    const auto now = fernhold::instantFromSecondsSince1970(1765706400);
    ContainerCharts charts;
    charts.resize(348, 220);
    charts.show();
    const auto* memory = part<MetricChart>(charts, "memoryHistoryChart");
    const auto* axis = part<QValueAxis>(*memory->chart(), "chartValueAxis");
    for (std::int64_t bytes : {std::int64_t{0}, 987 * chartGib, std::int64_t{0}}) {
        SCOPED_TRACE(bytes);
        fernhold::ContainerHistory history;
        // A figure of zero bytes is still a sample, unlike an absent one, so the chart stays
        // visible and has a scale in all three rounds.
        history.samples = {{now - 10min, 1.0, bytes}};
        charts.update(ContainerRange::hour, history, false, now);
        ASSERT_TRUE(memory->isVisibleTo(&charts));
        // The expected scale comes from the function tested above, so these checks are about the
        // axis taking over its upper end, step and marks unchanged.
        const auto scale = containercharts::scale({{now, static_cast<double>(bytes)}});
        EXPECT_EQ(axis->max(), scale.upper);
        EXPECT_EQ(axis->tickInterval(), scale.step);
        EXPECT_EQ(memory->valueLabels().size(), static_cast<qsizetype>(scale.marks.size()));
    }
}

/// The two charts line up whichever has the wider value labels, in every range: their plots start
/// at the x the wider labels need, so a time lies at the same x in both. A chart without data
/// leaves the edge to the other. Grabs of both charts in light and dark.
TEST(ContainerChartsView, ThePlotsStartAtOneXInEveryRange) {
    const auto now = fernhold::instantFromSecondsSince1970(1765706400);
    struct Case {
        const char* name;
        double cpu;
        std::optional<std::int64_t> memory;
    };
    const Case cases[] = {
        {"CPU wider", 9876.5, 100},
        {"memory wider", 5.0, 987 * chartGib},
        {"no memory", 5.0, std::nullopt},
    };
    ContainerCharts charts;
    charts.resize(348, 220);
    charts.show();
    const auto* cpu = part<MetricChart>(charts, "cpuHistoryChart");
    const auto* memory = part<MetricChart>(charts, "memoryHistoryChart");
    for (const Case& c : cases) {
        fernhold::ContainerHistory history;
        for (int i = 0; i < 3; ++i) {
            // The samples lie 50, 40 and 30 minutes back, inside even the shortest range, so the
            // range can change without emptying a chart. The first carries the full CPU figure and
            // sets the peak.
            history.samples.push_back({now - 50min + i * 10min, c.cpu / (i + 1), c.memory});
        }
        for (ContainerRange range : allContainerRanges) {
            SCOPED_TRACE(std::string(c.name) + " " + std::string(rawValue(range)));
            charts.update(range, history, false, now);
            if (c.memory) {
                EXPECT_TRUE(plotsLineUp(charts, {cpu, memory}));
            } else {
                // With the memory chart hidden nothing else may push the edge, so the CPU plot
                // starts exactly where its own labels end.
                ASSERT_FALSE(memory->isVisibleTo(&charts));
                EXPECT_EQ(cpu->plotRect().left(), cpu->labelRoom());
            }
            // The loop binds each case by reference, so comparing addresses identifies it and the
            // pictures are taken once, for the case with the wide memory labels.
            if (range == ContainerRange::hour && &c == &cases[1]) {
                inLightAndDark([&](Appearance appearance) {
                    keepGrab(charts.grab().toImage(), QStringLiteral("container-charts-lined-up"),
                             appearance);
                });
            }
        }
    }
}

}  // namespace
}  // namespace corvane
