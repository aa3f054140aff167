// Charts stacked on one page line up: the plots of the charts shown start at one x, the one
// the widest value labels among them need, on the server page in every range and with a chart
// hidden; grabs of the server page's charts in light and dark.

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <memory>

#include "corvane/detail/MetricChart.h"
#include "corvane/detail/ServerCharts.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Format.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"
#include "support/ui/PlotEdges.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/ServerPageFixture.h"

namespace corvane::testing {
namespace {

using std::chrono::minutes;

/// A running 8-core server of weeks, its page at the panel's width.
class ChartEdgesTest : public ::testing::Test {
protected:
    ChartEdgesTest() {
        world.server.status = fernhold::ServerStatus::running;
        world.server.serverType.cores = 8;
        world.server.created = world.clock->now() - std::chrono::hours(24 * 40);
        world.update(world.server);
    }

    void open() {
        ServerDetailView::Inputs inputs;
        inputs.project = world.project;
        inputs.server = world.server;
        inputs.range = MetricRange::hour;
        page = std::make_unique<ServerDetailView>(world.model, world.actions, std::move(inputs));
        page->setFixedWidth(390);
        page->adjustSize();
        page->show();
        charts = page->findChild<ServerCharts*>();
        ASSERT_NE(charts, nullptr);
    }

    ServerPageWorld world;
    std::unique_ptr<ServerDetailView> page;
    ServerCharts* charts = nullptr;
};

/// Charts stacked on the page line up whichever of them has the widest value labels, in every
/// range, while a chart without data shows its placeholder, and once the agent's Memory chart
/// joins them: the plots of the charts shown start at the x the widest labels need, and so a time
/// lies at the same x in each. Grabs of the three charts in light and dark.
TEST_F(ChartEdgesTest, ThePlotsOfTheChartsShownStartAtOneXInEveryRange) {
    struct Case {
        const char* name;
        std::vector<double> diskRead, diskWrite, networkIn, networkOut;
        bool networkShown;
    };
    const Case cases[] = {
        {"network widest", {100, 1200, 120}, {2, 40, 3}, {5.0e6, 4.2e6}, {9000, 12000}, true},
        {"disk widest", {98765, 5}, {1, 2}, {300}, {200}, true},
        {"network without data", {100, 1200}, {2, 40}, {}, {}, false},
    };
    std::atomic<const Case*> current{&cases[0]};
    world.client->setMetricsHandler([&](const FakeHetznerClient::Call& call) {
        const Case& c = *current.load();
        fernhold::ServerMetrics metrics;
        metrics.start = call.start;
        metrics.end = call.end;
        metrics.step = 60;
        metrics.series["cpu"] = seriesEndingAt({400, 200, 600}, call.end);
        metrics.series[std::string(fernhold::MetricSeries::diskIOPSRead)] =
            seriesEndingAt(c.diskRead, call.end);
        metrics.series[std::string(fernhold::MetricSeries::diskIOPSWrite)] =
            seriesEndingAt(c.diskWrite, call.end);
        metrics.series[std::string(fernhold::MetricSeries::networkBandwidthIn)] =
            seriesEndingAt(c.networkIn, call.end);
        metrics.series[std::string(fernhold::MetricSeries::networkBandwidthOut)] =
            seriesEndingAt(c.networkOut, call.end);
        return metrics;
    });
    world.agent->onHistory([](const FakeAgentClient::ReadCall& call) {
        fernhold::AgentHistory history;
        history.samples.push_back({call.since + minutes(10), 0.4, 0, 0, 0});
        history.samples.push_back({call.since + minutes(40), 0.6, 0, 0, 0});
        return history;
    });
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<const MetricChart*> all{
        part<MetricChart>(*charts, "cpuChart"), part<MetricChart>(*charts, "memoryChart"),
        part<MetricChart>(*charts, "diskChart"), part<MetricChart>(*charts, "networkChart")};
    auto values = [](const std::vector<fernhold::MetricPoint>& points) {
        std::vector<double> out;
        for (const auto& point : points) {
            out.push_back(point.value);
        }
        return out;
    };
    // The page holds the case's figures over the range's window.
    auto loaded = [&](const Case& c, MetricRange range) {
        const auto& metrics = page->state().metrics();
        return metrics && metrics->end - metrics->start == window(range) &&
               values(metrics->points(fernhold::MetricSeries::diskIOPSRead)) == c.diskRead &&
               values(metrics->points(fernhold::MetricSeries::networkBandwidthIn)) == c.networkIn;
    };

    for (const Case& c : cases) {
        current = &c;
        for (MetricRange range : allMetricRanges) {
            SCOPED_TRACE(std::string(c.name) + " " + std::string(rawValue(range)));
            page->state().setRange(range);
            ASSERT_TRUE(spinUntil([&] { return loaded(c, range); }));
            EXPECT_EQ(all[3]->isVisibleTo(charts), c.networkShown);
            EXPECT_TRUE(plotsLineUp(*charts, all));
            if (range == MetricRange::hour && &c == &cases[0]) {
                inLightAndDark([&](Appearance appearance) {
                    keepGrab(charts->grab().toImage(), QStringLiteral("charts-lined-up"),
                             appearance);
                });
            }
        }
    }

    // The agent's Memory chart joins the others on the next load.
    world.pair();
    ASSERT_TRUE(spinUntil([&] { return page->state().paired(); }));
    page->state().setRange(MetricRange::hour);
    ASSERT_TRUE(spinUntil(
        [&] { return loaded(cases[2], MetricRange::hour) && !page->state().memory().empty(); }));
    ASSERT_TRUE(all[1]->isVisibleTo(charts));
    EXPECT_TRUE(plotsLineUp(*charts, all));
}

/// A chart that is hidden leaves the shared edge to the charts shown, and widens it again once it
/// shows: only labels on screen set where the plots start.
TEST(AlignPlotEdges, AHiddenChartSetsNothingUntilItShowsAgain) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* narrow = new MetricChart(MetricChart::Style::percent);
    auto* wide = new MetricChart(MetricChart::Style::percent);
    wide->setValueFormat([](std::optional<double> v) { return Format::rate(v); });
    wide->setValueScale({0, 2.0e9, 1.0e9, {0, 1.0e9, 2.0e9}});
    for (MetricChart* chart : {narrow, wide}) {
        chart->setFixedHeight(60);
        column->addWidget(chart);
    }
    page.resize(340, 160);
    page.show();
    ASSERT_GT(wide->labelRoom(), narrow->labelRoom());

    wide->hide();
    alignPlotEdges(page, {narrow, wide});
    EXPECT_EQ(narrow->plotRect().left(), narrow->labelRoom());
    wide->show();
    alignPlotEdges(page, {narrow, wide});
    EXPECT_EQ(narrow->plotRect().left(), wide->labelRoom());
    EXPECT_TRUE(plotsLineUp(page, {narrow, wide}));
}

}  // namespace
}  // namespace corvane::testing
