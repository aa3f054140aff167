// The server page's charts inside the page: series and labels from the loaded metrics, the alert
// line following the settings, the shared hover, the agent's memory, placeholders and the note,
// and grabs of the Overview tab in light and dark.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAreaSeries>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineSeries>
#include <QPalette>
#include <QScatterSeries>
#include <QScrollArea>
#include <QtTest/QTest>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "corvane/detail/ChartBlock.h"
#include "corvane/detail/MetricChart.h"
#include "corvane/detail/ServerCharts.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/ThemedLabel.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/ChartReadout.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

using std::chrono::minutes;

class ServerChartsTest : public ::testing::Test {
protected:
    ServerChartsTest() {
        // An 8-core server, running for weeks; every metrics read answers the series below over
        // the window it asks for.
        world.server.status = fernhold::ServerStatus::running;
        world.server.serverType.cores = 8;
        world.server.created = world.clock->now() - std::chrono::hours(24 * 40);
        world.client->setMetricsHandler([this](const FakeHetznerClient::Call& call) {
            gate.pass();
            ++reads;
            if (failing) {
                throw fernhold::TransportError(fernhold::TransportError::Kind::cannotConnect,
                                               "offline");
            }
            fernhold::ServerMetrics metrics;
            metrics.start = call.start;
            metrics.end = call.end;
            metrics.step = 60;
            metrics.series["cpu"] = seriesEndingAt(cpu, call.end);
            metrics.series[std::string(fernhold::MetricSeries::diskIOPSRead)] =
                seriesEndingAt({100, 1200, 120}, call.end);
            metrics.series[std::string(fernhold::MetricSeries::diskIOPSWrite)] =
                seriesEndingAt({2, 40, 3}, call.end);
            metrics.series[std::string(fernhold::MetricSeries::networkBandwidthOut)] =
                seriesEndingAt({9000, 12000}, call.end);
            return metrics;
        });
        world.update(world.server);
    }
    ~ServerChartsTest() override { gate.open(); }

    ServerDetailView& open(MetricRange range = MetricRange::hour, bool waitForData = true) {
        ServerDetailView::Inputs inputs;
        inputs.project = world.project;
        inputs.server = world.server;
        inputs.range = range;
        page = std::make_unique<ServerDetailView>(world.model, world.actions, std::move(inputs));
        page->setFixedWidth(390);
        page->adjustSize();
        page->show();
        if (waitForData) {
            EXPECT_TRUE(spinUntil([&] { return page->state().metrics().has_value(); }));
            waitUntilSettled(*page);
        }
        charts = page->findChild<ServerCharts*>();
        EXPECT_NE(charts, nullptr);
        return *page;
    }

    /// The y values the CPU chart draws.
    std::vector<double> cpuPlotted() const {
        std::vector<double> out;
        for (const QPointF& p :
             part<QLineSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartLine0")
                 ->points()) {
            out.push_back(p.y());
        }
        return out;
    }

    void setCPURule(bool enabled, double threshold) {
        world.settings.modify([&](AppSettings& settings) {
            for (auto& rule : settings.alerts.rules) {
                if (rule.kind == fernhold::RuleKind::sustainedCPU) {
                    rule.enabled = enabled;
                    rule.threshold = threshold;
                }
            }
        });
    }

    static double thresholdY(MetricChart* chart) {
        const auto points = part<QLineSeries>(*chart->chart(), "chartThreshold")->points();
        return points.isEmpty() ? std::nan("") : points.front().y();
    }

    /// The note over the alert line as the chart paints it; none when it paints none.
    static std::optional<QString> drawnAnnotation(MetricChart* chart) {
        std::optional<QString> found;
        for (const DrawnText& drawn : drawnTexts(*chart->viewport())) {
            if (drawn.text.contains(QStringLiteral(" alert"))) {
                EXPECT_FALSE(found) << "a second note: " << drawn.text.toStdString();
                found = drawn.text;
            }
        }
        return found;
    }

    /// Moves the pointer over a chart to the time at a fraction of its width.
    static void hoverAt(MetricChart* chart, double fraction) {
        const QRectF plot = chart->plotRect();
        QTest::mouseMove(chart->viewport(),
                         QPoint(static_cast<int>(plot.left() + plot.width() * fraction),
                                static_cast<int>(plot.center().y())));
        waitUntilSettled(*chart->window());
    }

    ServerPageWorld world;
    std::vector<double> cpu{40, 160, 400};
    std::atomic<int> reads{0};
    std::atomic<bool> failing{false};
    Gate gate;
    std::unique_ptr<ServerDetailView> page;
    ServerCharts* charts = nullptr;
};

TEST_F(ServerChartsTest, ChartsDrawTheLoadedSeriesWithTheirLabels) {
    open();
    // The cloud's CPU on 8 cores: 400 plots as 50.
    EXPECT_EQ(cpuPlotted(), (std::vector<double>{5, 20, 50}));
    EXPECT_EQ(part<ThemedLabel>(*charts, "cpuBlock/chartValue")->text(), "50% now · avg 25%");
    EXPECT_EQ(part<MetricChart>(*charts, "cpuChart")->valueLabels(),
              (QStringList{"0%", "50%", "100%"}));
    // A short series: the area's edge is the line itself.
    EXPECT_EQ(part<QAreaSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartArea")
                  ->upperSeries()
                  ->points(),
              part<QLineSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartLine0")
                  ->points());
    const QStringList times = part<MetricChart>(*charts, "cpuChart")->timeLabels();
    ASSERT_EQ(times.size(), 3);
    for (const QString& label : times) {
        EXPECT_TRUE(label.contains(':')) << label.toStdString();  // clock times on 1h
    }

    // The pairs: the chart's own value axis in the chart's own units, the header's latest values.
    EXPECT_EQ(
        part<QLineSeries>(*part<MetricChart>(*charts, "diskChart")->chart(), "chartLine0")->count(),
        3);
    EXPECT_EQ(
        part<QLineSeries>(*part<MetricChart>(*charts, "diskChart")->chart(), "chartLine1")->count(),
        3);
    EXPECT_EQ(part<MetricChart>(*charts, "diskChart")->valueLabels(),
              (QStringList{"0 /s", "1.0k /s", "2.0k /s"}));
    EXPECT_EQ(part<ThemedLabel>(*charts, "diskBlock/chartValue")->text(), "120 /s / 3 /s");
    EXPECT_EQ(part<QLineSeries>(*part<MetricChart>(*charts, "networkChart")->chart(), "chartLine0")
                  ->count(),
              0);
    EXPECT_EQ(part<ThemedLabel>(*charts, "networkBlock/chartValue")->text(), "- / 12 KB/s");
    EXPECT_EQ(part<MetricChart>(*charts, "networkChart")->valueLabels(),
              (QStringList{"0 B/s", "10 KB/s", "20 KB/s"}));

    // Headers: symbol, title and detail.
    EXPECT_EQ(part<SymbolView>(*charts, "diskBlock/chartSymbol")->name(), "internaldrive");
    EXPECT_EQ(part<ChartBlock>(*charts, "networkBlock")->findChild<QLabel*>("chartDetail")->text(),
              "in / out");
    EXPECT_EQ(part<ChartBlock>(*charts, "cpuBlock")->findChild<QLabel*>("chartDetail"), nullptr);

    // Without a paired agent there is no Memory chart.
    EXPECT_FALSE(part<ChartBlock>(*charts, "memoryBlock")->isVisibleTo(page.get()));
}

TEST_F(ServerChartsTest, APollRefillsTheSameChartsInPlace) {
    ServerDetailView& shown = open();
    QLineSeries* line =
        part<QLineSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartLine0");
    MetricChart* chart = part<MetricChart>(*charts, "cpuChart");
    cpu = {80, 80, 80, 800};
    const int before = reads;
    world.poll();
    ASSERT_TRUE(spinUntil([&] { return reads > before && cpuPlotted().size() == 4; }));
    EXPECT_EQ(part<MetricChart>(*charts, "cpuChart"), chart);
    EXPECT_EQ(part<QLineSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartLine0"),
              line);
    EXPECT_EQ(cpuPlotted().back(), 100);
    EXPECT_EQ(shown.findChild<ServerCharts*>(), charts);
}

TEST_F(ServerChartsTest, TheAlertLineFollowsTheSettingsWithoutAReload) {
    cpu = {640};  // 80 % on 8 cores
    setCPURule(true, 80);
    open();
    MetricChart* chart = part<MetricChart>(*charts, "cpuChart");
    EXPECT_EQ(thresholdY(chart), 80);
    EXPECT_EQ(drawnAnnotation(chart), "80% alert");
    // Exactly at the threshold is not over.
    EXPECT_EQ(chart->seriesColour(0), Theme::accent());
    EXPECT_EQ(
        part<ThemedLabel>(*charts, "cpuBlock/chartValue")->palette().color(QPalette::WindowText),
        Theme::text());

    const int before = reads;
    setCPURule(true, 70);
    EXPECT_EQ(thresholdY(chart), 70);
    EXPECT_EQ(drawnAnnotation(chart), "70% alert");
    EXPECT_EQ(chart->seriesColour(0), Theme::orange());
    // The figure in orange, drawn in the shade of it that reads as text.
    ThemedLabel* cpuValue = part<ThemedLabel>(*charts, "cpuBlock/chartValue");
    EXPECT_EQ(cpuValue->palette().color(QPalette::WindowText),
              surface::statusText(ThemeColor::orange, cpuValue));
    EXPECT_EQ(part<ThemedLabel>(*charts, "cpuBlock/chartValue")->text(), "80% now · avg 80%");

    // Switched off for this server: no line, no annotation, accent colours.
    world.settings.setOverride({fernhold::ServerAlertOverride::Mode::off, {}}, world.project.id,
                               ServerPageWorld::serverID);
    EXPECT_TRUE(part<QLineSeries>(*chart->chart(), "chartThreshold")->points().isEmpty());
    EXPECT_EQ(drawnAnnotation(chart), std::nullopt);
    EXPECT_EQ(chart->seriesColour(0), Theme::accent());
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(reads, before);
}

TEST_F(ServerChartsTest, OverTheThresholdTheLineAreaAndValueTurnOrange) {
    cpu = {643.2};  // 80.4 %
    setCPURule(true, 80);
    open();
    EXPECT_EQ(part<ThemedLabel>(*charts, "cpuBlock/chartValue")->text(), "80% now · avg 80%");
    EXPECT_EQ(part<MetricChart>(*charts, "cpuChart")->seriesColour(0), Theme::orange());
    QColor areaColour =
        part<QAreaSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartArea")
            ->brush()
            .color();
    EXPECT_EQ(areaColour.rgb(), Theme::orange().rgb());
    EXPECT_NEAR(areaColour.alphaF(), 0.15, 0.01);
}

TEST_F(ServerChartsTest, OnePointerMoveSetsTheHoverOfEveryChartAndLeavingClearsIt) {
    world.pair();
    world.agent->onHistory([](const FakeAgentClient::ReadCall& call) {
        fernhold::AgentHistory history;
        // The agent answers from before the window; those samples are dropped.
        history.samples.push_back({call.since - minutes(30), 0.99, 0, 0, 0});
        history.samples.push_back({call.since + minutes(20), 0.5, 0, 0, 0});
        history.samples.push_back({call.since + minutes(59), 0.634, 0, 0, 0});
        return history;
    });
    open();
    ASSERT_TRUE(spinUntil([&] { return page->state().memory().size() == 2; }));
    waitUntilSettled(*page);
    EXPECT_TRUE(part<ChartBlock>(*charts, "memoryBlock")->isVisibleTo(page.get()));
    EXPECT_EQ(part<ThemedLabel>(*charts, "memoryBlock/chartValue")->text(), "63% now · peak 63%");
    const auto memoryPoints =
        part<QLineSeries>(*part<MetricChart>(*charts, "memoryChart")->chart(), "chartLine0")
            ->points();
    ASSERT_EQ(memoryPoints.size(), 2);
    EXPECT_DOUBLE_EQ(memoryPoints.back().y(), 63.4);

    // The pointer at the right end of the disk chart: every chart marks its own nearest sample.
    hoverAt(part<MetricChart>(*charts, "diskChart"), 0.999);
    ASSERT_TRUE(page->state().hover().has_value());
    const fernhold::Instant end = page->state().metrics()->end;
    EXPECT_LT(end - *page->state().hover(), std::chrono::seconds(30));
    for (MetricChart* chart :
         {part<MetricChart>(*charts, "cpuChart"), part<MetricChart>(*charts, "memoryChart"),
          part<MetricChart>(*charts, "diskChart"), part<MetricChart>(*charts, "networkChart")}) {
        EXPECT_EQ(part<QLineSeries>(*chart->chart(), "chartRule")->count(), 2)
            << chart->objectName().toStdString();
    }
    EXPECT_EQ(part<QScatterSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartPoint")
                  ->count(),
              1);
    EXPECT_EQ(part<QScatterSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartPoint")
                  ->at(0)
                  .y(),
              50);
    const QString time = chartmath::hoverText(end, MetricRange::hour);
    EXPECT_EQ(part<ThemedLabel>(*charts, "cpuBlock/chartValue")->text(), "50% at " + time);
    EXPECT_EQ(part<ThemedLabel>(*charts, "diskBlock/chartValue")->text(),
              "120 /s / 3 /s at " + time);
    EXPECT_EQ(part<ThemedLabel>(*charts, "networkBlock/chartValue")->text(),
              "- / 12 KB/s at " + time);
    // The agent's samples lie at their own times.
    EXPECT_TRUE(part<ThemedLabel>(*charts, "memoryBlock/chartValue")->text().startsWith("63% at "));

    // Moving over another chart moves all of them.
    hoverAt(part<MetricChart>(*charts, "cpuChart"), 0.0);
    EXPECT_EQ(*page->state().hover(), page->state().metrics()->start);
    EXPECT_TRUE(part<ThemedLabel>(*charts, "cpuBlock/chartValue")->text().startsWith("5% at "));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(part<MetricChart>(*charts, "cpuChart"), &leave);
    EXPECT_FALSE(page->state().hover().has_value());
    EXPECT_EQ(
        part<QLineSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartRule")->count(),
        0);
    EXPECT_EQ(part<QScatterSeries>(*part<MetricChart>(*charts, "cpuChart")->chart(), "chartPoint")
                  ->count(),
              0);
    EXPECT_EQ(part<ThemedLabel>(*charts, "cpuBlock/chartValue")->text(), "50% now · avg 25%");
}

/// The page in a scroll area as wide as the panel's: whatever the range and whichever chart the
/// pointer is on, the value lines give way inside their charts and the page keeps the panel's
/// width (a wider page would cut off the header's buttons and the legends).
/// Every hover line at the panel's width, in every range and every chart, as long as the figures
/// make it: the page keeps the panel's width and each header shows its value and time whole.
TEST_F(ServerChartsTest, HoverTextsNeverWidenThePageInAnyRange) {
    // Large figures on both sides of every pair, so that each hover line is as long as it gets.
    world.client->setMetricsHandler([](const FakeHetznerClient::Call& call) {
        fernhold::ServerMetrics metrics;
        metrics.start = call.start;
        metrics.end = call.end;
        metrics.step = 60;
        const std::vector<double> big{987654.0, 876543.0, 765432.0};
        for (const char* name : {"cpu", fernhold::MetricSeries::diskIOPSRead.data(),
                                 fernhold::MetricSeries::diskIOPSWrite.data(),
                                 fernhold::MetricSeries::networkBandwidthIn.data(),
                                 fernhold::MetricSeries::networkBandwidthOut.data()}) {
            metrics.series[name] = seriesEndingAt(big, call.end);
        }
        return metrics;
    });
    world.pair();
    world.agent->onHistory([](const FakeAgentClient::ReadCall& call) {
        fernhold::AgentHistory history;
        history.samples.push_back({call.since + minutes(1), 0.999, 0, 0, 0});
        return history;
    });

    // The pictures to look at: the long ranges with the pointer on a pair chart.
    const std::map<MetricRange, const char*> grabbed{{MetricRange::week, "diskChart"},
                                                     {MetricRange::month, "networkChart"}};
    for (MetricRange range : allMetricRanges) {
        SCOPED_TRACE(rawValue(range));
        QScrollArea panel;
        asPanelScroll(panel);
        ServerDetailView::Inputs inputs;
        inputs.project = world.project;
        inputs.server = world.server;
        inputs.range = range;
        auto* view = new ServerDetailView(world.model, world.actions, std::move(inputs));
        panel.setWidget(view);
        panel.show();
        ASSERT_TRUE(spinUntil([&] {
            return view->state().metrics().has_value() && !view->state().memory().empty();
        }));
        waitUntilSettled(panel);
        auto* shown = view->findChild<ServerCharts*>();
        ASSERT_NE(shown, nullptr);
        const int panelWidth = panel.viewport()->width();
        ASSERT_EQ(view->width(), panelWidth);

        const struct {
            MetricChart* chart;
            ChartBlock* block;
        } cases[] = {
            {part<MetricChart>(*shown, "cpuChart"), part<ChartBlock>(*shown, "cpuBlock")},
            {part<MetricChart>(*shown, "memoryChart"), part<ChartBlock>(*shown, "memoryBlock")},
            {part<MetricChart>(*shown, "diskChart"), part<ChartBlock>(*shown, "diskBlock")},
            {part<MetricChart>(*shown, "networkChart"), part<ChartBlock>(*shown, "networkBlock")}};
        double place = 0.2;
        for (const auto& c : cases) {
            SCOPED_TRACE(chartTitle(*c.block).toStdString());
            hoverAt(c.chart, place);
            place += 0.15;  // a move to where the pointer already is sends nothing
            waitUntilSettled(*view);
            ASSERT_TRUE(view->state().hover().has_value());
            for (const auto& other : cases) {
                const QString text = part<ThemedLabel>(*other.block, "chartValue")->text();
                EXPECT_TRUE(text.contains(QStringLiteral(" at "))) << text.toStdString();
                EXPECT_TRUE(chartValueInFull(*other.block));
            }
            EXPECT_EQ(view->width(), panelWidth);
            EXPECT_LE(view->minimumSizeHint().width(), panelWidth);
            if (grabbed.count(range) != 0 && c.chart->objectName() == grabbed.at(range)) {
                inLightAndDark([&](Appearance appearance) {
                    EXPECT_TRUE(chartValueInFull(*c.block));
                    keepGrab(view->grab().toImage(),
                             QStringLiteral("charts-hover-") +
                                 QString::fromStdString(std::string(rawValue(range))),
                             appearance);
                });
            }
        }
        view->state().setHover(std::nullopt);
    }
}

TEST_F(ServerChartsTest, PlaceholdersWhileLoadingAfterAFailureAndWithoutData) {
    gate.close();
    open(MetricRange::hour, false);
    EXPECT_TRUE(showsPlaceholder(*part<ChartBlock>(*charts, "cpuBlock")));
    EXPECT_EQ(part<QLabel>(*charts, "cpuBlock/chartPlaceholder")->text(), "Loading…");
    EXPECT_EQ(part<QLabel>(*charts, "networkBlock/chartPlaceholder")->text(), "Loading…");
    failing = true;
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return page->state().failed(); }));
    for (ChartBlock* block :
         {part<ChartBlock>(*charts, "cpuBlock"), part<ChartBlock>(*charts, "diskBlock"),
          part<ChartBlock>(*charts, "networkBlock")}) {
        EXPECT_TRUE(showsPlaceholder(*block));
        EXPECT_EQ(part<QLabel>(*block, "chartPlaceholder")->text(), "Could not load metrics.");
        EXPECT_FALSE(part<ThemedLabel>(*block, "chartValue")->isVisibleTo(block));
    }
}

TEST_F(ServerChartsTest, AStartingServerWithoutDataSpeaksOfTheServerBeingOff) {
    world.server.status = fernhold::ServerStatus::starting;
    world.update(world.server);
    cpu = {};
    open();
    EXPECT_TRUE(showsPlaceholder(*part<ChartBlock>(*charts, "cpuBlock")));
    EXPECT_EQ(part<QLabel>(*charts, "cpuBlock/chartPlaceholder")->text(),
              "No data while the server is off.");
    EXPECT_FALSE(showsPlaceholder(
        *part<ChartBlock>(*charts, "diskBlock")));  // the disk series still has samples
}

TEST_F(ServerChartsTest, AServerYoungerThanTheRangeStartsItsChartsAtCreation) {
    // The poll that brings the record is a minute later: ten minutes old when the page opens.
    world.server.created = world.clock->now() - minutes(9);
    world.update(world.server);
    ServerDetailView& shown = open(MetricRange::day);
    const chartmath::Domain domain = part<MetricChart>(*charts, "cpuChart")->domain();
    EXPECT_EQ(domain.lower, world.server.created);
    EXPECT_TRUE(part<QLabel>(shown, "newerThanRangeNote")->isVisibleTo(&shown));
    EXPECT_TRUE(
        part<QLabel>(shown, "newerThanRangeNote")->text().endsWith(", so this shows 10 min."))
        << part<QLabel>(shown, "newerThanRangeNote")->text().toStdString();
    EXPECT_EQ(part<MetricChart>(*charts, "cpuChart")->timeLabels().at(1),
              chartmath::axisText(domain.lower + minutes(5), MetricRange::day));
}

/// The Overview tab with data, then with the pointer on the charts, in light and dark; written to
/// CORVANE_GRAB_DIR when set. The alert line is probed orange.
TEST_F(ServerChartsTest, GrabsOfTheOverviewInLightAndDark) {
    cpu.clear();
    for (int i = 0; i < 60; ++i) {
        cpu.push_back(8 * (30 + 25 * std::sin(i / 6.0) + (i > 50 ? 30 : 0)));
    }
    setCPURule(true, 80);
    world.pair();
    world.agent->onHistory([](const FakeAgentClient::ReadCall& call) {
        fernhold::AgentHistory history;
        for (int i = 0; i < 12; ++i) {
            history.samples.push_back({call.since + minutes(5 * i), 0.55 + 0.01 * i, 0, 0, 0});
        }
        return history;
    });
    open();
    ASSERT_TRUE(spinUntil([&] { return !page->state().memory().empty(); }));

    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        const bool dark = appearance == Appearance::dark;
        for (bool hovered : {false, true}) {
            if (hovered) {
                // A different place each time: a move to where the pointer is sends nothing.
                hoverAt(part<MetricChart>(*charts, "networkChart"), dark ? 0.62 : 0.6);
            } else {
                page->state().setHover(std::nullopt);
            }
            waitUntilSettled(*page);

            QImage image = page->grab().toImage();
            ASSERT_FALSE(image.isNull());
            grabs.push_back(image);
            keepGrab(image, hovered ? QStringLiteral("charts-hover") : QStringLiteral("charts"),
                     appearance);
        }
        // The alert line at 80 % is orange: probe along it, right of the annotation's left end.
        MetricChart* chart = part<MetricChart>(*charts, "cpuChart");
        const QImage plot = chart->grab().toImage();
        const QRectF area = chart->plotRect();
        const qreal dpr = plot.devicePixelRatio();
        const int y = static_cast<int>(std::round((area.bottom() - area.height() * 0.8) * dpr));
        int orange = 0;
        const QColor wanted = Theme::orange();
        for (int x = static_cast<int>(area.left() * dpr);
             x < static_cast<int>(area.center().x() * dpr); ++x) {
            const QColor c = plot.pixelColor(x, y);
            if (c.alpha() > 40 && std::abs(c.red() - wanted.red()) < 50 &&
                std::abs(c.green() - wanted.green()) < 60 &&
                std::abs(c.blue() - wanted.blue()) < 60) {
                ++orange;
            }
        }
        EXPECT_GT(orange, 10) << appearanceName(appearance).toStdString();
    });
    ASSERT_EQ(grabs.size(), 4u);
    EXPECT_NE(grabs[0], grabs[1]);  // the hover shows
    EXPECT_NE(grabs[0], grabs[2]);  // light and dark
}

/// A chart's header at widths down to where the value and its time just fit on two lines: the
/// value stays whole, the detail shows whole or not at all, and the header never asks for more
/// than its width.
TEST(ChartHeaderTest, ValueAndTimeStayWholeAtAnyWidth) {
    const struct {
        int width;
        const char* value;
        bool twoLines;
    } cases[] = {
        {480, "987.7k /s / 876.5k /s at Dec 15, 12:05 PM", false},
        {358, "987.7k /s / 876.5k /s at Dec 15, 12:05 PM", false},
        {358, "120 /s / 3 /s", false},
        {240, "987.7k /s / 876.5k /s at Dec 15, 12:05 PM", true},
        {200, "987.7k /s / 876.5k /s at Dec 15, 12:05 PM", true},
        {200, "120 /s / 3 /s", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.value);
        ChartBlock block(QStringLiteral("Disk IOPS"), QStringLiteral("read / write"), 60);
        block.setFixedWidth(c.width);
        block.setValue(QString::fromUtf8(c.value));
        block.show();
        waitUntilSettled(block);

        block.layout()->activate();
        EXPECT_TRUE(chartValueInFull(block));
        EXPECT_LE(block.minimumSizeHint().width(), c.width);
        auto* value = part<ThemedLabel>(block, "chartValue");
        EXPECT_EQ(value->text(), QString::fromUtf8(c.value));
        const int line = value->fontMetrics().height();
        EXPECT_EQ(value->height() >= 2 * line, c.twoLines) << value->height();
        keepGrab(block.grab().toImage(), QStringLiteral("chart-header-%1").arg(c.width),
                 Theme::appearance());
        auto* detail = part<ThemedLabel>(block, "chartDetail");
        if (detail->isVisibleTo(&block)) {
            EXPECT_GE(detail->width(), detail->fontMetrics().horizontalAdvance(detail->text()));
            EXPECT_LE(detail->geometry().right(), value->geometry().left());
        }
    }
}

}  // namespace
}  // namespace corvane::testing
