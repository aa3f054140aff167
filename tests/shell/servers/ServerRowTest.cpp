/*
 * Checks how server facts become a row on screen, for a detailed row and a compact one. Table
 * tests fill a ServerRowInput, pass it to the static look() and compare the returned texts,
 * colours and figures without any widget. Widget tests hand such a look to setLook(), give the row
 * a size, and then read its geometry, its pixels through grab(), or the texts it draws. The input
 * holds plain pointers, so the server, metrics, alert and agent it names must stay alive until
 * look() returns. The sparkline's smoothing and point placement are tested as pure functions in
 * between.
 */
#include "corvane/shell/servers/ServerRow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "corvane/kit/Format.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/servers/CompactServerRow.h"
#include "corvane/shell/servers/Sparkline.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Parts.h"
#include "support/ui/RowPlace.h"
#include "support/ui/ServerFixtures.h"

namespace corvane {
namespace {

using fernhold::AgentSnapshot;
using fernhold::ServerStatus;
using fernhold::Severity;
using testing::cpuMetrics;
using testing::firing;
using testing::makeServer;
using testing::metricsWith;
using testing::typeAndPlace;

// A binary unit, 2 to the power of 40 bytes. The traffic table expects 20 of these to read "20
// TB", so a switch of the formatter to decimal units would show up there.
constexpr std::int64_t TiB = std::int64_t(1) << 40;

// Each disk gets a size of 1000 units, so a fraction of 0.95 becomes 950 used and 50 available.
// Memory takes what is available rather than what is used: a total of 1000 with 100 available
// means 90 % in use.
AgentSnapshot snapshot(std::int64_t total, std::int64_t available,
                       std::vector<std::pair<std::string, double>> disks) {
    AgentSnapshot out;
    out.memory.total = total;
    out.memory.available = available;
    for (const auto& [mount, fraction] : disks) {
        AgentSnapshot::Disk disk;
        disk.mount = mount;
        disk.device = "/dev/" + mount;
        // The cast cuts off anything below a thousandth, and the available part is derived from
        // the result so that both still add up to 1000.
        disk.used = static_cast<std::int64_t>(fraction * 1000);
        disk.available = 1000 - disk.used;
        out.disks.push_back(disk);
    }
    return out;
}

// ---- The detailed row's look ----

struct DetailedCase {
    const char* what;
    ServerStatus status;
    double cores;
    // Unset metrics, alert or agent reach the row as a null pointer, which is how the input says
    // that there is no such data.
    std::optional<fernhold::ServerMetrics> metrics;
    std::optional<Severity> alert;
    std::optional<AgentSnapshot> agent;
    QString statusLabel;
    // An alert's colour replaces the status colour even for a server that is off: off with a
    // critical alert is red. The label behaves differently, as it gains ", alert" for the running
    // servers here but stays "Off" for the stopped one.
    ThemeColor statusColor;
    QString meta;
    // The figure is the latest sample divided by the cores: samples of 10 and 360 on 4 cores give
    // 360 / 4 = 90%. A server that isn't running reads "Off" even when metrics exist, as the
    // starting and stopping cases show.
    QString cpu;
    ThemeColor cpuColor;
    // Unset while the server runs at a normal load, orange when it is busy, and the off colour
    // when it isn't running.
    std::optional<ThemeColor> sparkColor;
    // Without an agent the two figures are disk I/O and outgoing network. With an agent on a
    // running server they become memory and one disk, even when traffic metrics are there too. The
    // flag in a figure is set for memory at 90 % and a disk at 95 %, and clear at 50 %.
    ServerRow::Figure second;
    ServerRow::Figure third;
};

TEST(ServerRow, LookTable) {
    using F = ServerRow::Figure;
    const QString place = typeAndPlace();
    const F ioNone{"Disk I/O", "-", false};
    const F netNone{"Net out", "-", false};
    // The series are chosen so that the latest sample can be told from a sum or an average. Disk
    // I/O adds the last read and the last write, 20 + 1 = 21 /s, although the earlier write was
    // larger. The network figure comes from 3000 and the CPU figure from 20.
    const auto traffic = metricsWith({{fernhold::MetricSeries::cpu, {10, 20}},
                                      {fernhold::MetricSeries::diskIOPSRead, {10, 20}},
                                      {fernhold::MetricSeries::diskIOPSWrite, {5, 1}},
                                      {fernhold::MetricSeries::networkBandwidthOut, {10, 3000}}});
    // Limits are tested on the unrounded value while the text is rounded. A CPU of 85.5 shows
    // "86%" and is busy, and exactly 85 is not. Memory with 101 of 1000 available is 89.9 % used:
    // it reads "90%" like the case before it, but its flag stays clear. Of two equally full disks
    // the first is named, otherwise the fullest one, wherever it stands in the list.
    const std::vector<DetailedCase> cases = {
        {"running without metrics", ServerStatus::running, 1, std::nullopt, std::nullopt,
         std::nullopt, "Running", ThemeColor::green, place, "-", ThemeColor::text, std::nullopt,
         ioNone, netNone},
        {"starting", ServerStatus::starting, 1, cpuMetrics({50}), std::nullopt, std::nullopt,
         "Starting", ThemeColor::orange, place + " · Starting", "Off", ThemeColor::off,
         ThemeColor::off, ioNone, netNone},
        {"stopping", ServerStatus::stopping, 1, traffic, std::nullopt, std::nullopt, "Stopping",
         ThemeColor::orange, place + " · Stopping", "Off", ThemeColor::off, ThemeColor::off, ioNone,
         netNone},
        {"off", ServerStatus::off, 1, std::nullopt, std::nullopt, std::nullopt, "Off",
         ThemeColor::off, place + " · Off", "Off", ThemeColor::off, ThemeColor::off, ioNone,
         netNone},
        {"running with an info alert", ServerStatus::running, 1, cpuMetrics({12}), Severity::info,
         std::nullopt, "Running, alert", ThemeColor::info, place, "12%", ThemeColor::text,
         std::nullopt, F{"Disk I/O", "-", false}, F{"Net out", "-", false}},
        {"off with a critical alert", ServerStatus::off, 1, std::nullopt, Severity::critical,
         std::nullopt, "Off", ThemeColor::red, place + " · Off", "Off", ThemeColor::off,
         ThemeColor::off, ioNone, netNone},
        {"busy", ServerStatus::running, 1, cpuMetrics({85.5}), Severity::warning, std::nullopt,
         "Running, alert", ThemeColor::orange, place, "86%", ThemeColor::orange, ThemeColor::orange,
         F{"Disk I/O", "-", false}, F{"Net out", "-", false}},
        {"exactly 85 is not busy", ServerStatus::running, 1, cpuMetrics({85}), std::nullopt,
         std::nullopt, "Running", ThemeColor::green, place, "85%", ThemeColor::text, std::nullopt,
         F{"Disk I/O", "-", false}, F{"Net out", "-", false}},
        {"cores divide the CPU", ServerStatus::running, 4, cpuMetrics({10, 360}), std::nullopt,
         std::nullopt, "Running", ThemeColor::green, place, "90%", ThemeColor::orange,
         ThemeColor::orange, F{"Disk I/O", "-", false}, F{"Net out", "-", false}},
        {"disk and network", ServerStatus::running, 1, traffic, std::nullopt, std::nullopt,
         "Running", ThemeColor::green, place, "20%", ThemeColor::text, std::nullopt,
         F{"Disk I/O", "21 /s", false}, F{"Net out", "3 KB/s", false}},
        {"agent: memory at 90 %, equal disks", ServerStatus::running, 1, traffic, std::nullopt,
         snapshot(1000, 100, {{"/", 0.5}, {"/data", 0.5}}), "Running", ThemeColor::green, place,
         "20%", ThemeColor::text, std::nullopt, F{"Memory", "90%", true},
         F{"Disk /", "50%", false}},
        {"agent: memory at 89.9 %, a full disk later", ServerStatus::running, 1, std::nullopt,
         std::nullopt, snapshot(1000, 101, {{"/", 0.5}, {"/data", 0.95}}), "Running",
         ThemeColor::green, place, "-", ThemeColor::text, std::nullopt, F{"Memory", "90%", false},
         F{"Disk /data", "95%", true}},
        {"agent without disks", ServerStatus::running, 1, std::nullopt, std::nullopt,
         snapshot(1000, 500, {}), "Running", ThemeColor::green, place, "-", ThemeColor::text,
         std::nullopt, F{"Memory", "50%", false}, F{"Disk", "-", false}},
        {"agent of a stopped server", ServerStatus::off, 1, std::nullopt, std::nullopt,
         snapshot(1000, 100, {{"/", 0.5}}), "Off", ThemeColor::off, place + " · Off", "Off",
         ThemeColor::off, ThemeColor::off, ioNone, netNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto server = makeServer(7, "web-1", c.status, c.cores);
        // The alert is kept in a local of its own because the input stores its address; a
        // temporary would be gone before look() reads it.
        const auto alert = c.alert ? std::optional(firing("cpu:7", *c.alert)) : std::nullopt;
        ServerRowInput input;
        input.server = &server;
        input.metrics = c.metrics ? &*c.metrics : nullptr;
        input.alert = alert ? &*alert : nullptr;
        input.agent = c.agent ? &*c.agent : nullptr;
        const auto look = ServerRow::look(input);
        EXPECT_EQ(look.name, "web-1");
        EXPECT_EQ(look.statusLabel, c.statusLabel);
        EXPECT_EQ(look.statusColor, c.statusColor);
        EXPECT_EQ(look.meta, c.meta);
        EXPECT_EQ(look.cpu, c.cpu);
        EXPECT_EQ(look.cpuColor, c.cpuColor);
        EXPECT_EQ(look.sparkColor, c.sparkColor);
        EXPECT_EQ(look.second, c.second);
        EXPECT_EQ(look.third, c.third);
    }
}

// Covers statuses that the look table leaves out. With no alert passed, each of these five gets
// orange, the colour that starting and stopping have as well.
TEST(ServerRow, EveryStatusIsNamedWithACapital) {
    const std::vector<std::pair<ServerStatus, QString>> cases = {
        {ServerStatus::initializing, "Initializing"}, {ServerStatus::deleting, "Deleting"},
        {ServerStatus::migrating, "Migrating"},       {ServerStatus::rebuilding, "Rebuilding"},
        {ServerStatus::unknown, "Unknown"},
    };
    for (const auto& [status, label] : cases) {
        EXPECT_EQ(ServerRow::statusLabel(status, true), label);
        EXPECT_EQ(rowfacts::statusColor(status, nullptr), ThemeColor::orange);
    }
}

TEST(ServerRow, TrafficTable) {
    struct Case {
        std::optional<std::int64_t> outgoing;
        std::optional<std::int64_t> included;
        std::optional<ServerRow::Traffic> expected;
    };
    // The bar's share is capped at 1 while the text keeps the real amounts: 30 of 20 gives "30 TB
    // / 20 TB" with a full bar. 16 / 20 = 0.8 is still green and 17 / 20 = 0.85 is orange. An
    // unset outgoing count gives a share of 0 and the text "1 KB". An allowance of zero or none
    // yields no traffic at all, which also rules out a division by zero.
    const std::vector<Case> cases = {
        {std::nullopt, 20 * TiB, ServerRow::Traffic{"1 KB / 20 TB", 0, ThemeColor::green}},
        {16 * TiB, 20 * TiB, ServerRow::Traffic{"16 TB / 20 TB", 0.8, ThemeColor::green}},
        {17 * TiB, 20 * TiB, ServerRow::Traffic{"17 TB / 20 TB", 0.85, ThemeColor::orange}},
        {30 * TiB, 20 * TiB, ServerRow::Traffic{"30 TB / 20 TB", 1, ThemeColor::orange}},
        {5 * TiB, 0, std::nullopt},
        {5 * TiB, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto server = makeServer(1, "a");
        server.outgoingTraffic = c.outgoing;
        server.includedTraffic = c.included;
        EXPECT_EQ(ServerRow::traffic(server), c.expected)
            << c.outgoing.value_or(-1) << " of " << c.included.value_or(-1);
    }
}

// ---- The compact row's look ----

TEST(CompactServerRow, LookTable) {
    struct Case {
        const char* what;
        ServerStatus status;
        std::optional<double> cpu;
        // Red starts strictly above the threshold and orange strictly above three quarters of it.
        // With 60, a CPU of 61 is red, 60 and 46 are orange, and 45 is green because 0.75 * 60 =
        // 45.
        std::optional<double> threshold;
        std::optional<Severity> alert;
        QString figure;
        ThemeColor figureColor;
        // The filled share of the bar, unset when there is no CPU value or the server isn't
        // running. That differs from 0.0, which an idle running server gets.
        std::optional<double> bar;
        ThemeColor statusColor;
    };
    // Without a threshold the results fit a limit of 85, whose three quarters are 63.75: that
    // value is still green although its text rounds up to "64%", the same text as the orange 64.
    // The bar takes the unrounded 0.6375. At 150 with a threshold of 200 the figure stays green,
    // since 0.75 * 200 = 150, and only the bar is capped, not the text. A warning alert colours
    // the status and leaves the figure green.
    const std::vector<Case> cases = {
        {"stopped", ServerStatus::off, 40, std::nullopt, std::nullopt, "Off", ThemeColor::off,
         std::nullopt, ThemeColor::off},
        {"migrating", ServerStatus::migrating, std::nullopt, std::nullopt, std::nullopt,
         "Migrating", ThemeColor::off, std::nullopt, ThemeColor::orange},
        {"no metrics", ServerStatus::running, std::nullopt, 60, std::nullopt, "-",
         ThemeColor::green, std::nullopt, ThemeColor::green},
        {"above the threshold", ServerStatus::running, 61, 60, std::nullopt, "61%", ThemeColor::red,
         0.61, ThemeColor::green},
        {"at the threshold", ServerStatus::running, 60, 60, std::nullopt, "60%", ThemeColor::orange,
         0.60, ThemeColor::green},
        {"above three quarters", ServerStatus::running, 46, 60, std::nullopt, "46%",
         ThemeColor::orange, 0.46, ThemeColor::green},
        {"at three quarters", ServerStatus::running, 45, 60, std::nullopt, "45%", ThemeColor::green,
         0.45, ThemeColor::green},
        {"no threshold: 86", ServerStatus::running, 86, std::nullopt, std::nullopt, "86%",
         ThemeColor::red, 0.86, ThemeColor::green},
        {"no threshold: 64", ServerStatus::running, 64, std::nullopt, std::nullopt, "64%",
         ThemeColor::orange, 0.64, ThemeColor::green},
        {"no threshold: 63.75", ServerStatus::running, 63.75, std::nullopt, std::nullopt, "64%",
         ThemeColor::green, 0.6375, ThemeColor::green},
        {"idle", ServerStatus::running, 0, std::nullopt, std::nullopt, "0%", ThemeColor::green, 0.0,
         ThemeColor::green},
        {"beyond 100", ServerStatus::running, 150, 200, std::nullopt, "150%", ThemeColor::green,
         1.0, ThemeColor::green},
        {"warning alert", ServerStatus::running, 10, std::nullopt, Severity::warning, "10%",
         ThemeColor::green, 0.10, ThemeColor::orange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto server = makeServer(3, "db", c.status);
        const auto metrics = c.cpu ? std::optional(cpuMetrics({*c.cpu})) : std::nullopt;
        const auto alert = c.alert ? std::optional(firing("x:3", *c.alert)) : std::nullopt;
        ServerRowInput input;
        input.server = &server;
        input.metrics = metrics ? &*metrics : nullptr;
        input.alert = alert ? &*alert : nullptr;
        input.threshold = c.threshold;
        const auto look = CompactServerRow::look(input);
        EXPECT_EQ(look.figure, c.figure);
        EXPECT_EQ(look.figureColor, c.figureColor);
        // Stops here on a mismatch, because the next step dereferences the look's bar whenever the
        // case expects one.
        ASSERT_EQ(look.bar.has_value(), c.bar.has_value());
        if (c.bar) {
            EXPECT_DOUBLE_EQ(*look.bar, *c.bar);
        }
        EXPECT_EQ(look.statusColor, c.statusColor);
        EXPECT_EQ(look.detail, typeAndPlace());
    }
}

// An unset rate hides the label, while a running server without metrics keeps it visible with "-"
// as a placeholder. The case for the stopped server passes real metrics, so it is the status that
// takes the rate away.
TEST(CompactServerRow, RateShowsOnlyForRunningServers) {
    const auto out = metricsWith({{fernhold::MetricSeries::networkBandwidthOut, {1, 3000}}});
    struct Case {
        ServerStatus status;
        const fernhold::ServerMetrics* metrics;
        std::optional<QString> rate;
    };
    const std::vector<Case> cases = {
        {ServerStatus::running, &out, QString("3 KB/s")},
        {ServerStatus::running, nullptr, QString("-")},
        {ServerStatus::off, &out, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto server = makeServer(3, "db", c.status);
        ServerRowInput input;
        input.server = &server;
        input.metrics = c.metrics;
        const auto look = CompactServerRow::look(input);
        EXPECT_EQ(look.rate, c.rate);
        // Drawn after an upward arrow.
        CompactServerRow row;
        row.setLook(look);
        const auto* rate = testing::part<RollingLabel>(row, "rateFigure");
        // The row is never shown, so isVisible() would be false for all of its children.
        // isVisibleTo() asks instead whether the label would appear if the row did.
        EXPECT_EQ(rate->isVisibleTo(&row), c.rate.has_value());
        if (c.rate) {
            EXPECT_EQ(rate->text(), QStringLiteral("↑ ") + *c.rate);
        }
    }
}

TEST(CompactServerRow, TrafficTextFromHalfTheAllowance) {
    struct Case {
        std::optional<std::int64_t> outgoing;
        std::optional<std::int64_t> included;
        std::optional<QString> text;
        ThemeColor color;
    };
    // Both limits use the exact share. 499 of 1000 is 49.9 %, which would round to 50% but shows
    // nothing. 800 and 801 both read "80%", yet only 801 is past the limit and turns orange. The
    // text isn't capped, so 1234 of 1000 reads "123%". Where no share can be shown, the colour
    // stays at its secondary default.
    const std::vector<Case> cases = {
        {499, 1000, std::nullopt, ThemeColor::secondary},
        {500, 1000, QString("50%"), ThemeColor::secondary},
        {800, 1000, QString("80%"), ThemeColor::secondary},
        {801, 1000, QString("80%"), ThemeColor::orange},
        {1234, 1000, QString("123%"), ThemeColor::orange},
        {std::nullopt, 1000, std::nullopt, ThemeColor::secondary},
        {800, 0, std::nullopt, ThemeColor::secondary},
        {800, std::nullopt, std::nullopt, ThemeColor::secondary},
    };
    for (const auto& c : cases) {
        // Stopped servers still show it.
        auto server = makeServer(3, "db", ServerStatus::off);
        server.outgoingTraffic = c.outgoing;
        server.includedTraffic = c.included;
        ServerRowInput input;
        input.server = &server;
        const auto look = CompactServerRow::look(input);
        EXPECT_EQ(look.traffic, c.text) << c.outgoing.value_or(-1);
        EXPECT_EQ(look.trafficColor, c.color) << c.outgoing.value_or(-1);
        // The share is drawn after a dot, with what it is the share of.
        CompactServerRow row;
        row.setLook(look);
        row.resize(360, row.sizeHint().height());
        const QStringList drawn = testing::drawnTextList(row);
        const QString shown = QStringLiteral("· %1 traffic").arg(c.text.value_or(QString()));
        // QStringList::contains() compares whole entries, so the dot, the share and the word must
        // be drawn together as one piece of text.
        EXPECT_EQ(drawn.contains(shown), c.text.has_value()) << drawn.join(" | ").toStdString();
    }
}

// ---- Sparkline ----

TEST(Sparkline, SmoothingAveragesLongSeriesIntoTwentyFourBuckets) {
    std::vector<double> ramp24(24);
    std::vector<double> ramp25(25);
    std::vector<double> ramp48(48);
    // One pass fills all three ramps; the guards keep the index inside the two shorter vectors. As
    // every value equals its index, an averaged bucket reveals which indices went into it.
    for (std::size_t i = 0; i < 48; ++i) {
        if (i < 24) {
            ramp24[i] = static_cast<double>(i);
        }
        if (i < 25) {
            ramp25[i] = static_cast<double>(i);
        }
        ramp48[i] = static_cast<double>(i);
    }
    EXPECT_EQ(Sparkline::smooth({}), std::vector<double>{});
    // Exactly 24 values come back unchanged: averaging starts with the 25th.
    EXPECT_EQ(Sparkline::smooth(ramp24), ramp24);

    // 25 values: only the last bucket holds two (indices 23 and 24).
    auto smoothed = Sparkline::smooth(ramp25);
    ASSERT_EQ(smoothed.size(), 24u);
    for (std::size_t i = 0; i < 23; ++i) {
        EXPECT_DOUBLE_EQ(smoothed[i], static_cast<double>(i));
    }
    // The mean of 23 and 24. The earlier buckets hold a single value each, so they still equal
    // their index.
    EXPECT_DOUBLE_EQ(smoothed[23], 23.5);

    // 48 values: pairs.
    smoothed = Sparkline::smooth(ramp48);
    ASSERT_EQ(smoothed.size(), 24u);
    // The first pair is (0 + 1) / 2 = 0.5 and the last is (46 + 47) / 2 = 46.5.
    EXPECT_DOUBLE_EQ(smoothed[0], 0.5);
    EXPECT_DOUBLE_EQ(smoothed[23], 46.5);
}

TEST(Sparkline, PointsTable) {
    const QSizeF size(64, 18);
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<QPointF> points;
    };
    // Zero lies at y = 17 and the top of the scale 15 points higher. That top is the largest value
    // plus a quarter, but at least 5. For 8, 0, 4 it is 10, so 8 sits at 17 - 0.8 * 15 = 5 and 4
    // at 17 - 0.4 * 15 = 11. For 2, 2, 2 the minimum of 5 applies and gives 17 - 0.4 * 15 = 11.
    // The points are spread evenly over the width, and fewer than two values give a flat line from
    // edge to edge.
    const std::vector<Case> cases = {
        {"none: a flat line one above the bottom", {}, {{0, 17}, {64, 17}}},
        {"one value is flat too", {50}, {{0, 17}, {64, 17}}},
        {"a quiet server stays low: top 5", {2, 2, 2}, {{0, 11}, {32, 11}, {64, 11}}},
        {"zero sits one above the bottom", {0, 4}, {{0, 17}, {64, 5}}},
        {"the largest reaches four fifths", {8, 0, 4}, {{0, 5}, {32, 17}, {64, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = Sparkline::points(c.values, size);
        // The loop indexes both lists by the same counter, so a different number of points has to
        // end the test first.
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-9);
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-9);
        }
    }
}

// ---- Widgets ----

void expectColorNear(const QColor& actual, const QColor& expected) {
    // Blending translucent colours rounds each channel, so a difference of up to 2 passes. Alpha
    // is not compared.
    EXPECT_NEAR(actual.red(), expected.red(), 2) << actual.name().toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), 2) << actual.name().toStdString();
    EXPECT_NEAR(actual.blue(), expected.blue(), 2) << actual.name().toStdString();
}

CompactServerRow::Look compactLook(const std::string& name, bool divider = false) {
    // The static server is overwritten by each call and the metrics last only until the return, so
    // callers should use just what the look itself carries.
    static fernhold::Server server;
    server = makeServer(1, name);
    const auto metrics = cpuMetrics({30});
    ServerRowInput input;
    input.server = &server;
    input.metrics = &metrics;
    input.showsDivider = divider;
    return CompactServerRow::look(input);
}

TEST(RowButton, PressedAndHoveredBackgrounds) {
    CompactServerRow row;
    row.setLook(compactLook("web"));
    row.resize(300, row.sizeHint().height());
    const QPoint probe(4, 4);  // inside the left inset: only backgrounds
    // Taken before any state is set, this is the base over which the expected colours are blended.
    // Image pixels match widget coordinates only at a device pixel ratio of 1, which the probe
    // relies on.
    const QColor window = row.grab().toImage().pixelColor(probe);

    const QPointF at(probe);
    QEnterEvent enter{at, at, at};
    // The events are sent by hand because no real pointer enters the row. Hover has to be in place
    // before the press below, which then shows that a pressed row gets the full card colour even
    // while hovered.
    QApplication::sendEvent(&row, &enter);
    QColor faint = Theme::card();
    // Scales the card's own alpha instead of replacing it, so the expectation also holds for a
    // card colour that is already translucent.
    faint.setAlphaF(faint.alphaF() * 0.6f);
    expectColorNear(row.grab().toImage().pixelColor(probe), Theme::over(faint, window));

    row.setDown(true);
    expectColorNear(row.grab().toImage().pixelColor(probe), Theme::over(Theme::card(), window));

    // Both states must end before the bare background can return: a row that is released but still
    // hovered would keep the faint fill.
    row.setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    expectColorNear(row.grab().toImage().pixelColor(probe), window);

    // The search highlight fills the row without hover.
    row.setHighlighted(true);
    expectColorNear(row.grab().toImage().pixelColor(probe), Theme::over(Theme::card(), window));
}

TEST(RowButton, OpacityTable) {
    // The first argument alone gives full strength, whatever the second says. The second counts
    // only without it and gives 0.6, the factor that the hover check above applies to the card
    // colour.
    EXPECT_EQ(RowButtonStyle::highlightOpacity(true, true), 1.0);
    EXPECT_EQ(RowButtonStyle::highlightOpacity(true, false), 1.0);
    EXPECT_EQ(RowButtonStyle::highlightOpacity(false, true), 0.6);
    EXPECT_EQ(RowButtonStyle::highlightOpacity(false, false), 0.0);
}

TEST(CompactServerRow, DividerTakesNoRoom) {
    CompactServerRow plain;
    CompactServerRow divided;
    plain.setLook(compactLook("web"));
    divided.setLook(compactLook("web", true));
    // Rows with and without a divider must be equally tall, so the line has to be painted over the
    // bottom pixel row instead of being given space in the layout.
    EXPECT_EQ(plain.sizeHint(), divided.sizeHint());
    plain.resize(300, plain.sizeHint().height());
    divided.resize(300, divided.sizeHint().height());
    const QPoint bottom(150, plain.height() - 1);
    const QPoint outside(8, plain.height() - 1);  // within the 16-point inset
    const QImage a = plain.grab().toImage();
    const QImage b = divided.grab().toImage();
    EXPECT_EQ(a.pixelColor(outside), b.pixelColor(outside));
    // The plain row's pixel at the same spot serves as the background, so the check doesn't depend
    // on what lies beneath the line.
    expectColorNear(b.pixelColor(bottom), Theme::over(Theme::divider(), a.pixelColor(bottom)));
}

TEST(CompactServerRow, IdleServerShowsAFourPointStub) {
    const auto server = makeServer(1, "idle");
    const auto metrics = cpuMetrics({0});
    ServerRowInput input;
    input.server = &server;
    input.metrics = &metrics;
    CompactServerRow row;
    row.setLook(CompactServerRow::look(input));
    row.resize(300, row.sizeHint().height());
    // A load of 0 would give a fill of no width, so a minimum of 4 points keeps an idle server
    // apart from one without metrics. The track is the row's width less 16 points on each side,
    // 300 - 32 = 268.
    EXPECT_DOUBLE_EQ(row.barFillRect().width(), 4);
    EXPECT_DOUBLE_EQ(row.barTrackRect().width(), 300 - 32);
}

/// The right edge of the dark ink in a horizontal band of the image.
int inkRight(const QImage& image, int top, int bottom, int left, int right) {
    // Stays -1 when the band holds no dark pixel. Top and left are included, bottom and right are
    // not, and the whole band must lie inside the image.
    int edge = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // The cut at 140 presumes dark text on a lighter background. Paler text, such as a
            // light grey, is passed over.
            if (qGray(image.pixel(x, y)) < 140) {
                edge = std::max(edge, x);
            }
        }
    }
    return edge;
}

TEST(CompactServerRow, NamesAreShownAsPlainText) {
    CompactServerRow row;
    row.setLook(compactLook("<b>x</b>"));
    row.resize(400, row.sizeHint().height());
    EXPECT_TRUE(testing::drawnTextList(row).contains("<b>x</b>"))
        << testing::drawnTextList(row).join('|').toStdString();
    const QImage image = row.grab().toImage();
    // The name starts after the dot (16 + 7 + 7) and is drawn with every character.
    const qreal advance = QFontMetricsF(rowpaint::rowFont(13, QFont::DemiBold))
                              .horizontalAdvance(QStringLiteral("<b>x</b>"));
    // Read as rich text, the tags would vanish and leave one bold letter, so the ink would end far
    // to the left of the measured width. The 3 pixels of tolerance allow for the space beside the
    // last glyph and for soft edges.
    const int edge = inkRight(image, 9, 26, 30, 300);
    EXPECT_NEAR(edge, 30 + advance, 3);
    EXPECT_EQ(testing::part<RollingLabel>(row, "cpuFigure")->textFormat(), Qt::PlainText);
}

TEST(ServerRow, NamesAreShownAsPlainText) {
    const auto server = makeServer(1, "<b>x</b>");
    ServerRowInput input;
    input.server = &server;
    ServerRow row;
    row.setLook(ServerRow::look(input));
    row.resize(500, row.sizeHint().height());
    const QImage image = row.grab().toImage();
    const qreal advance = QFontMetricsF(rowpaint::rowFont(14, QFont::DemiBold))
                              .horizontalAdvance(QStringLiteral("<b>x</b>"));
    // Name after the 8-point dot and 8 of spacing; the meta text is grey and lighter.
    const int nameEnd = inkRight(image, 12, 28, 32, static_cast<int>(32 + advance + 6));
    EXPECT_NEAR(nameEnd, 32 + advance, 3);
    for (RollingLabel* label : {testing::part<RollingLabel>(row, "cpuFigure"),
                                testing::part<RollingLabel>(row, "secondFigure"),
                                testing::part<RollingLabel>(row, "thirdFigure")}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

TEST(ServerRow, ANarrowMetaLineShortensTheCityThenTheTypeAndKeepsTheStatus) {
    const ServerRow::MetaParts parts{QStringLiteral("CAX21"), QStringLiteral("DE"),
                                     QStringLiteral("Falkenstein"), QStringLiteral("Off")};
    // Must be the font whose widths fitMeta() is given, as each step below offers exactly the
    // width of the text it expects. A text that just fits therefore has to be accepted.
    const QFontMetricsF metrics(rowpaint::rowFont(12, QFont::Normal));
    // The city is shortened down to one letter. After that the country goes along with it, so no
    // lone "DE" remains. Then the type is shortened, and at last it gives way to the status, which
    // is never cut in these steps.
    const QStringList steps = {
        QStringLiteral("CAX21 · DE Falkenstein · Off"),
        QStringLiteral("CAX21 · DE Falk… · Off"),
        QStringLiteral("CAX21 · DE F… · Off"),
        QStringLiteral("CAX21 · Off"),
        QStringLiteral("CA… · Off"),
        QStringLiteral("Off"),
    };
    for (const QString& expected : steps) {
        EXPECT_EQ(ServerRow::fitMeta(parts, metrics, metrics.horizontalAdvance(expected)),
                  expected);
    }
    // A running server has no status: its type is what stays longest.
    ServerRow::MetaParts running = parts;
    // An empty status must also take its separator with it, so that the line ends in the city or
    // the type.
    running.status.clear();
    EXPECT_EQ(ServerRow::fitMeta(running, metrics,
                                 metrics.horizontalAdvance(QStringLiteral("CAX21 · DE Fa…"))),
              QStringLiteral("CAX21 · DE Fa…"));
    EXPECT_EQ(
        ServerRow::fitMeta(running, metrics, metrics.horizontalAdvance(QStringLiteral("CAX21"))),
        QStringLiteral("CAX21"));
}

TEST(ServerRow, AnOffServerWithALongNameStillShowsItsStatus) {
    auto server = makeServer(1, std::string(80, 'n'), ServerStatus::off);
    ServerRowInput input;
    input.server = &server;
    ServerRow row;
    row.setLook(ServerRow::look(input));
    row.resize(390, row.sizeHint().height());
    // The meta line is what the row draws after the name, on the name's line.
    const std::vector<testing::DrawnText> texts = testing::drawnTexts(row);
    // Matches the beginning only, since a name of 80 letters may be drawn shortened in a row 390
    // points wide.
    const auto name = std::find_if(texts.begin(), texts.end(), [](const testing::DrawnText& text) {
        return text.text.startsWith(QStringLiteral("nnn"));
    });
    ASSERT_NE(name, texts.end());
    // The assertions come in this order because each makes the next dereference valid: the name
    // exists, something follows it, and both share a line.
    ASSERT_NE(std::next(name), texts.end());
    ASSERT_EQ(std::next(name)->line, name->line);
    const QString shown = std::next(name)->text;
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Off"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("CX22"))) << shown.toStdString();
}

TEST(ServerRow, AnEqualLookChangesNothingAndTrafficGrowsTheRow) {
    auto server = makeServer(1, "web");
    ServerRowInput input;
    input.server = &server;
    ServerRow row;
    EXPECT_TRUE(row.setLook(ServerRow::look(input)));
    // setLook() reports whether the look differed from the one it held. The input hasn't changed
    // here, so an equal look built anew must be recognised by its value.
    EXPECT_FALSE(row.setLook(ServerRow::look(input)));
    const int plain = row.sizeHint().height();
    // The input points at this server, so the next look() sees the allowance without the input
    // being filled again.
    server.includedTraffic = 20 * TiB;
    EXPECT_TRUE(row.setLook(ServerRow::look(input)));
    EXPECT_GT(row.sizeHint().height(), plain);
    // The row needs its new, taller size before its rectangles are read, since the traffic bar
    // takes extra height.
    row.resize(400, row.sizeHint().height());
    EXPECT_DOUBLE_EQ(row.trafficBarRect().height(), 5);
    EXPECT_DOUBLE_EQ(row.sparkRect().width(), 64);
    EXPECT_DOUBLE_EQ(row.sparkRect().height(), 18);
}

}  // namespace
}  // namespace corvane
