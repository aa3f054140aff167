/*
 * Drives the container page from end to end over a real agent store with a fake agent behind it. A
 * test fills `containers`, and a poll carries them through the store's change signal and the model
 * to the page's header, meters and note. The history takes a second path: the page asks the model
 * for a range when it is shown or the range changes, and the answer arrives later as a future.
 * Tests therefore set the fake's replies first, open the page, and wait for what it shows before
 * checking. The harder cases concern answers that arrive late or fail.
 */
#include "corvane/detail/ContainerDetailView.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "corvane/agentui/HealthBadge.h"
#include "corvane/agentui/UsageBar.h"
#include "corvane/core/AgentStore.h"
#include "corvane/detail/ChartBlock.h"
#include "corvane/detail/ContainerCharts.h"
#include "corvane/detail/ContainerPageModel.h"
#include "corvane/detail/MetricChart.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/UsageColors.h"
#include "fernhold/agent/AgentError.h"
#include "support/core/AgentStoreWorld.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/ChartReadout.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Parts.h"
#include "support/ui/PlotEdges.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using namespace std::chrono_literals;
using Container = fernhold::Docker::Container;
using Sample = fernhold::ContainerHistory::Sample;

/// The colour the header's status dot is painted in, read at its centre.
QRgb containerDotColour(const QWidget& view) {
    return part(view, "header/statusDot")->grab().toImage().pixel(4, 4);
}

/// The container page's model over a real agent store.
class StoresContainerPageModel final : public ContainerPageModel {
public:
    // The store is held by reference and has to outlive the model, while the clock is shared.
    StoresContainerPageModel(AgentStore& agents, std::shared_ptr<Clock> clock)
        : agents_(agents), clock_(std::move(clock)) {
        // The store's signal is passed straight on as the model's own, so a poll reaches the page
        // without the page knowing the store.
        connect(&agents_, &AgentStore::statesChanged, this, &ContainerPageModel::changed);
    }
    std::optional<AgentState> agentState(const QUuid& project, std::int64_t server) const override {
        return agents_.state(project, server);
    }
    QFuture<std::optional<fernhold::ContainerHistory>> containerHistory(
        const QUuid& project, std::int64_t server, const QString& name,
        fernhold::Instant since) override {
        return agents_.containerHistory(project, server, name, since);
    }
    // Taking the time from the test's clock keeps the page's windows in step with the sample
    // times, which the tests derive from the same clock.
    fernhold::Instant now() const override { return clock_->now(); }

private:
    AgentStore& agents_;
    std::shared_ptr<Clock> clock_;
};

constexpr std::int64_t containerServerID = 42;
constexpr std::int64_t gib = 1024LL * 1024 * 1024;

// The world with the store and clock is a base class, so it is built before the members and
// destroyed after them. The model below needs that, since it is constructed from both and keeps a
// reference to the store.
class ContainerPage : public ::testing::Test, public AgentStoreWorld {
protected:
    ContainerPage() {
        server.id = containerServerID;
        server.name = "web-1";
        server.status = fernhold::ServerStatus::running;
        running.name = "shop-api";
        running.image = "registry.example:5000/team/shop-api:1.2";
        running.state = "running";
        running.health = "healthy";
        running.startedAt = clock->now() - 3h;
        running.cpu = 12.5;
        running.memory = gib / 2;
        // The handler builds the snapshot anew on each read, so a change to `containers` shows up
        // with the next poll.
        agent->onSnapshot([this](const auto&) { return snapshot(); });
    }

    fernhold::AgentSnapshot snapshot() {
        auto made = agentSnapshot("0.2.0");
        // The server's total is what memory is measured against when a container has no limit:
        // half a GiB of 2 GiB fills a quarter of the bar.
        made.memory.total = 2 * gib;
        fernhold::Docker docker;
        docker.containers = containers;
        made.docker = docker;
        return made;
    }

    /// Pairs the agent and reads one snapshot holding `containers`.
    void connectAgent() {
        // The order matters: the agent's address is prepared before pairing, and the first poll
        // comes after pairing so that the store holds a snapshot when the helper returns.
        ASSERT_TRUE(await(agents.prepare(project, containerServerID, AgentAddress::publicIPv4,
                                         QStringLiteral("203.0.113.7"), 7311)));
        ASSERT_TRUE(await(agents.tryPair(project, containerServerID)));
        pollAgent();
    }
    void pollAgent() { ASSERT_TRUE(await(agents.poll(project, {server}))); }

    // The caller owns the page. The back callback writes to the fixture, which outlives a page
    // held in the test's body. Showing the page also starts its first history load, so a history
    // handler has to be set before this call.
    std::unique_ptr<ContainerDetailView> open(const QString& name = QStringLiteral("shop-api")) {
        ContainerDetailView::Inputs inputs;
        inputs.server = server;
        inputs.project = project;
        inputs.name = name;
        inputs.back = [this] { ++backs; };
        auto view = std::make_unique<ContainerDetailView>(model, std::move(inputs));
        view->resize(380, 700);
        view->show();
        return view;
    }

    /// Clicks the range's segment of the page's range picker.
    static void pickRange(ContainerDetailView& view, ContainerRange range) {
        // The picker's segments are named by position, so the range's index in allContainerRanges
        // gives the button's name. A real mouse click takes the same path as a user's choice.
        const auto index = std::find(allContainerRanges.begin(), allContainerRanges.end(), range) -
                           allContainerRanges.begin();
        QTest::mouseClick(part<QAbstractButton>(
                              view, QStringLiteral("rangePicker/segment") + QString::number(index)),
                          Qt::LeftButton);
    }

    /// Waits until the page applied as many loads as asked.
    static void settleLoads() {
        // The condition never holds, so the whole 80 ms go by. Tests use it where nothing visible
        // marks the end, for instance to give an answer that must be ignored time to arrive.
        spinUntil([] { return false; }, 80ms);
    }

    std::vector<Container> containers;
    // A template that tests adjust and then copy into `containers`; a change made after the copy
    // doesn't reach the agent's snapshot.
    Container running;
    fernhold::Server server;
    const QUuid project{QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666")};
    StoresContainerPageModel model{agents, clock};
    int backs = 0;
};

TEST_F(ContainerPage, HeaderAndMetersOfARunningContainer) {
    containers = {running};
    connectAgent();
    auto view = open();
    EXPECT_EQ(part<BackButton>(*view, "backButton")->accessibleName(), "Back to web-1");
    EXPECT_EQ(containerDotColour(*view), Theme::color(ThemeColor::green).rgba());
    EXPECT_TRUE(part<HealthBadge>(*view, "healthBadge")->isVisibleTo(view.get()));
    EXPECT_EQ(drawnTextList(*part<HealthBadge>(*view, "healthBadge")), QStringList{"Healthy"});
    EXPECT_EQ(part<QLabel>(*view, "containerSubtitle")->toolTip(),
              Format::plainToolTip("registry.example:5000/team/shop-api:1.2 \u00B7 web-1"));
    EXPECT_TRUE(part(*view, "containerBody")->isVisibleTo(view.get()));
    EXPECT_FALSE(part<QLabel>(*view, "containerGone")->isVisibleTo(view.get()));
    EXPECT_EQ(part<RollingLabel>(*view, "cpuMeter/meterValue")->value(), Format::cpu(12.5));
    EXPECT_EQ(part<QLabel>(*view, "cpuMeter/meterDetail")->text(), "of the whole server");
    EXPECT_TRUE(part(*view, "cpuMeter/meterBar")->isVisibleTo(view.get()));
    // CPU is a percentage of the whole server, so 12.5 fills an eighth of the bar.
    EXPECT_DOUBLE_EQ(part<UsageBar>(*view, "cpuMeter/meterBar")->fraction(), 0.125);
    EXPECT_EQ(part<QLabel>(*view, "memoryMeter/meterDetail")->text(), "of 2.0 GB server");
    EXPECT_TRUE(part(*view, "memoryMeter/meterBar")->isVisibleTo(view.get()));
    EXPECT_DOUBLE_EQ(part<UsageBar>(*view, "memoryMeter/meterBar")->fraction(), 0.25);
    view->resize(360, 900);
    testing::inLightAndDark([&](Appearance appearance) {
        const QImage image = view->grab().toImage();
        // The meters' card stands out from the page beside it in both palettes.
        const QPoint inMeters =
            part<ContainerMeters>(*view, "meters")->mapTo(view.get(), QPoint(4, 20));
        // Compares a pixel inside the card with one at the page's left edge at the same height, so
        // a card painted in the page's own colour would fail.
        EXPECT_NE(image.pixelColor(inMeters), image.pixelColor(QPoint(4, inMeters.y())));
        testing::keepGrab(image, QStringLiteral("container"), appearance);
    });
    part<BackButton>(*view, "backButton")->click();
    EXPECT_EQ(backs, 1);
}

// Orange still holds at 0.9 and red is reached by 0.95. The 1.7 stands for a container above its
// full measure: the colour is taken from the raw fraction, though a bar can't be more than full.
TEST_F(ContainerPage, MeterColoursComeFromTheUnclampedFraction) {
    const std::pair<double, ThemeColor> cases[] = {{0.5, ThemeColor::green},
                                                   {0.85, ThemeColor::orange},
                                                   {0.9, ThemeColor::orange},
                                                   {0.95, ThemeColor::red},
                                                   {1.7, ThemeColor::red}};
    for (const auto& [fraction, color] : cases) {
        EXPECT_EQ(usage::barColor(fraction), color) << fraction;
    }
    // With a limit set, memory is measured against the limit and no longer against the server's 2
    // GiB, and the detail text changes with it.
    running.memoryLimit = gib;
    // The cast cuts 1020054732.8 down to a value just under 95% of the limit; the extra byte puts
    // it just above.
    running.memory = static_cast<std::int64_t>(0.95 * static_cast<double>(gib)) + 1;
    running.cpu = 85;
    containers = {running};
    connectAgent();
    auto view = open();
    EXPECT_EQ(part<UsageBar>(*view, "cpuMeter/meterBar")->color(),
              Theme::color(ThemeColor::orange));
    EXPECT_EQ(part<UsageBar>(*view, "memoryMeter/meterBar")->color(),
              Theme::color(ThemeColor::red));
    EXPECT_EQ(part<QLabel>(*view, "memoryMeter/meterDetail")->text(), "of 1.0 GB limit");
}

// The stopped copy keeps its memory figure, yet both bars are hidden. The dot changes to the off
// colour and the health badge goes away, while the meters stay in place with "-" as the CPU value.
TEST_F(ContainerPage, AStoppedContainerHasNoBarsAndANewSnapshotUpdatesInPlace) {
    auto stopped = running;
    stopped.state = "exited";
    stopped.exitCode = 0;
    stopped.health.reset();
    stopped.cpu.reset();
    stopped.finishedAt = clock->now() - 5min;
    containers = {stopped};
    connectAgent();
    auto view = open();
    EXPECT_FALSE(part(*view, "cpuMeter/meterBar")->isVisibleTo(view.get()));
    EXPECT_FALSE(part(*view, "memoryMeter/meterBar")->isVisibleTo(view.get()));
    EXPECT_EQ(part<RollingLabel>(*view, "cpuMeter/meterValue")->value(), "-");
    EXPECT_EQ(containerDotColour(*view), Theme::color(ThemeColor::off).rgba());
    EXPECT_FALSE(part<HealthBadge>(*view, "healthBadge")->isVisibleTo(view.get()));

    // The pointers are kept from before the poll so that the checks below can tell an update of
    // the same widgets from a page that was rebuilt, which would lose the state those widgets
    // hold.
    ContainerMeters* meters = part<ContainerMeters>(*view, "meters");
    ContainerCharts* charts = part<ContainerCharts>(*view, "containerCharts");
    containers = {running};
    pollAgent();
    EXPECT_EQ(part<ContainerMeters>(*view, "meters"), meters);
    EXPECT_EQ(part<ContainerCharts>(*view, "containerCharts"), charts);
    EXPECT_TRUE(part(*view, "cpuMeter/meterBar")->isVisibleTo(view.get()));
    EXPECT_EQ(containerDotColour(*view), Theme::color(ThemeColor::green).rgba());
}

TEST_F(ContainerPage, ALongNameAndImageAreShortenedInTheMiddleAndKeptWholeInTheirTips) {
    running.name = "shop-api-with-a-very-long-container-name-that-cannot-fit-END";
    running.image = "registry.example:5000/team/a-rather-long-image-name/with/more/path:1.2.3";
    containers = {running};
    connectAgent();
    auto view = open(QString::fromStdString(running.name));
    // The shortening depends on the final widths, so the layout has to come to rest before the
    // texts are read.
    waitUntilSettled(*view);
    // The long name must give way to the page's width and not widen it.
    EXPECT_EQ(view->width(), 380);
    const QString subtitleText =
        QString::fromStdString(running.image) + QStringLiteral(" \u00B7 web-1");
    struct Line {
        const char* name;
        QString whole;
    };
    for (const Line& line : {Line{"containerName", QString::fromStdString(running.name)},
                             Line{"containerSubtitle", subtitleText}}) {
        SCOPED_TRACE(line.name);
        auto* label = part<ThemedLabel>(*view, line.name);
        // text() stays whole while shownText() is what is drawn. The ellipsis has to leave both
        // the first and the last four characters, so that names differing only at their end can
        // still be told apart.
        EXPECT_EQ(label->text(), line.whole);
        EXPECT_EQ(label->toolTip(), Format::plainToolTip(line.whole));
        const QString shown = label->shownText();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(shown.left(4), line.whole.left(4));
        EXPECT_EQ(shown.right(4), line.whole.right(4));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
    }
    EXPECT_TRUE(part<ElidedLabel>(*view, "containerSubtitle")->isSelectable());
}

// The page opens before any agent is paired, so there is neither a container nor a history to
// show. Without an image the subtitle's tip is reduced to the server's name.
TEST_F(ContainerPage, AGoneContainerShowsTheNoteAndTheLoadFails) {
    containers = {running};
    auto view = open(QStringLiteral("old-worker"));
    EXPECT_EQ(containerDotColour(*view), Theme::color(ThemeColor::off).rgba());
    EXPECT_FALSE(part(*view, "containerBody")->isVisibleTo(view.get()));
    EXPECT_TRUE(part<QLabel>(*view, "containerGone")->isVisibleTo(view.get()));
    EXPECT_EQ(part<QLabel>(*view, "containerGone")->text(),
              "This container no longer exists on web-1.");
    EXPECT_EQ(part<QLabel>(*view, "containerSubtitle")->toolTip(), Format::plainToolTip("web-1"));
    // The history the page loads as it shows fails too, and the charts under the note say so.
    EXPECT_TRUE(spinUntil(
        [&] {
            return part<QLabel>(*view, "cpuHistory/chartPlaceholder")->text() ==
                   "History needs agent 0.1.1 or later.";
        },
        60s));

    // Now a snapshot does arrive, but it lists only shop-api, so the page for old-worker still has
    // to say that its container is gone.
    connectAgent();
    EXPECT_TRUE(part<QLabel>(*view, "containerGone")->isVisibleTo(view.get()));
}

TEST_F(ContainerPage, OnlyTheNewestLoadIsApplied) {
    containers = {running};
    connectAgent();
    const auto now = clock->now();
    fernhold::ContainerHistory hourHistory;
    // The two histories can be told apart by value and by age: the hour's sample is 10 minutes
    // old, while the week's is 3 days old and so falls outside both the hour and the day.
    hourHistory.samples = {{now - 10min, 1.0, 100}};
    fernhold::ContainerHistory weekHistory;
    weekHistory.samples = {{now - 3 * 24h, 7.0, 700}};
    // What the CPU chart's header reads for each history in a range that holds its sample.
    const QString hourShown = Format::cpu(1.0) + " now \u00B7 peak " + Format::cpu(1.0);
    const QString weekShown = Format::cpu(7.0) + " now \u00B7 peak " + Format::cpu(7.0);
    // Hour reads wait for the test; while failHour is set they fail once let go. While holdAll is
    // set every read waits.
    std::atomic<bool> holdAll = false;
    // The fake's handler waits in loops while the test carries on, so it runs on another thread
    // and the flags they share are atomic.
    std::atomic<bool> holdHour = false;
    std::atomic<bool> failHour = false;
    std::atomic<int> hourDone = 0;
    agent->onContainerHistory([&](const FakeAgentClient::ReadCall& call) {
        while (holdAll) {
            std::this_thread::sleep_for(2ms);
        }
        // The start of the requested window tells the ranges apart: anything reaching back more
        // than 2 hours is a day or week read and gets the week's history at once, even while hour
        // reads are held.
        if (now - call.since > 2h) {
            return weekHistory;
        }
        while (holdHour) {
            std::this_thread::sleep_for(2ms);
        }
        // Counted before the throw, so a failing answer counts as let go as well and the wait
        // further down ends in both rounds.
        ++hourDone;
        if (failHour) {
            throw fernhold::AgentError::timedOut();
        }
        return hourHistory;
    });
    auto view = open();
    // The CPU chart's header value; empty while the chart shows its placeholder.
    auto cpuShown = [&] {
        // The visibility check keeps a text left in a hidden label from passing for a current
        // value.
        const auto* value = part<ThemedLabel>(*view, "cpuHistory/chartValue");
        return value->isVisibleTo(view.get()) ? value->text() : QString();
    };
    auto placeholder = [&] { return part<QLabel>(*view, "cpuHistory/chartPlaceholder")->text(); };
    pickRange(*view, ContainerRange::hour);
    ASSERT_TRUE(spinUntil([&] { return cpuShown() == hourShown; }, 60s))
        << cpuShown().toStdString();

    // 7d asked after 1h, the 1h answer arriving last: the week stays.
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a failing 1h answer" : "a 1h history");
        // Each round starts from the day, so the picks of 1h and 7d below are both real changes of
        // range. These loads settle before the hour reads are held.
        pickRange(*view, ContainerRange::day);
        settleLoads();
        holdHour = true;
        failHour = failing;
        // Both counts are taken before the clicks, so the waits below respond to this round's
        // reads and not to earlier ones.
        const int before = hourDone;
        const auto asked = agent->containerHistories().size();
        // The hour read is stuck in the handler when the week is picked, so the older request is
        // certain to be answered last.
        pickRange(*view, ContainerRange::hour);
        pickRange(*view, ContainerRange::week);
        // The week's answer is in before the hour's is let go.
        ASSERT_TRUE(
            spinUntil([&] { return agent->containerHistories().size() >= asked + 2; }, 60s));
        // The wait above only shows that both reads were asked for; this gives the week's answer
        // time to reach the charts.
        settleLoads();
        ASSERT_EQ(cpuShown().toStdString(), weekShown.toStdString());
        holdHour = false;
        // Once the hour's answer is on its way, the pause that follows lets it arrive. Checking at
        // once would pass even if the page were about to apply it.
        ASSERT_TRUE(spinUntil([&] { return hourDone > before; }, 60s));
        settleLoads();
        EXPECT_EQ(cpuShown().toStdString(), weekShown.toStdString());
        // Nor does the page hold a failure: moved to 24h, before that answer comes, the charts
        // show the week's history filtered to the day, which holds no sample.
        holdAll = true;
        // The new read is held, so the text can come only from what the page already has. A
        // failure kept from the stale hour read would show the text about the agent's version
        // instead.
        pickRange(*view, ContainerRange::day);
        EXPECT_EQ(placeholder().toStdString(), "No data for this period yet.");
        // The held read has to be let go before the next round, which waits for answers of its
        // own.
        holdAll = false;
        settleLoads();
    }

    // A failed newest load keeps the history and reports the failure: the week's sample lies
    // outside the hour, and the charts say why they are empty.
    agent->onContainerHistory(
        [](const auto&) -> fernhold::ContainerHistory { throw fernhold::AgentError::timedOut(); });
    // This hour read is the newest one, so unlike the stale failures above its failure has to
    // show.
    pickRange(*view, ContainerRange::hour);
    ASSERT_TRUE(
        spinUntil([&] { return placeholder() == "History needs agent 0.1.1 or later."; }, 60s));
    // Back on the week, the history held shows at once, before that load fails as well.
    pickRange(*view, ContainerRange::week);
    // Checked without waiting, so the value can come only from the history held through the failed
    // load.
    EXPECT_EQ(cpuShown().toStdString(), weekShown.toStdString());
}

/// With the pointer on either chart, in every range, at the panel's width and with figures as
/// long as they get: the page keeps the panel's width and each header shows value and time whole.
TEST_F(ContainerPage, HoverLinesShowValueAndTimeInEveryRange) {
    containers = {running};
    connectAgent();
    const auto now = clock->now();
    fernhold::ContainerHistory history;
    for (int i = 0; i < 3; ++i) {
        // Large figures make the header texts long, which is the hard case for the panel's narrow
        // width.
        history.samples.push_back({now - 50min + i * 10min, 9876.5, 987 * gib});
    }
    agent->onContainerHistory([&](const auto&) { return history; });
    QScrollArea panel;
    asPanelScroll(panel);
    auto owned = open();
    // The scroll area takes ownership of the widget given to it, so the unique_ptr lets go first;
    // otherwise the page would be deleted twice.
    ContainerDetailView* view = owned.release();
    panel.setWidget(view);
    panel.show();
    const int panelWidth = panel.viewport()->width();
    for (ContainerRange range : allContainerRanges) {
        SCOPED_TRACE(std::string(rawValue(range)));
        pickRange(*view, range);
        // Every sample lies in every range: the charts show them once the history is in.
        ASSERT_TRUE(spinUntil(
            [&] { return !showsPlaceholder(*part<ChartBlock>(*view, "cpuHistory")); }, 60s));
        settleLoads();
        auto* charts = part<ContainerCharts>(*view, "containerCharts");
        // One time lies between two samples and the other after the last one, 30 minutes back, so
        // the headers are read for a pointer inside the series and for one past its end.
        for (auto time : {now - 45min, now - 25min}) {
            charts->setHover(time);
            waitUntilSettled(*charts);

            for (const char* block : {"cpuHistory", "memoryHistory"}) {
                const QString text = part<ThemedLabel>(*charts, QString::fromLatin1(block) +
                                                                    QStringLiteral("/chartValue"))
                                         ->text();
                // " at " appears only in the hovered form of the header, so this shows that the
                // hover took effect before the fit is judged.
                EXPECT_TRUE(text.contains(QStringLiteral(" at "))) << text.toStdString();
                EXPECT_TRUE(chartValueInFull(*part<ChartBlock>(*charts, block)));
            }
            EXPECT_EQ(view->width(), panelWidth);
            // The minimum width is checked as well as the actual one, since a larger minimum would
            // push the page wider than the panel at a later layout.
            EXPECT_LE(view->minimumSizeHint().width(), panelWidth);
        }
        // The hover is cleared so that the next range starts with the plain header and its checks
        // see only a hover set there.
        charts->setHover(std::nullopt);
    }
}

TEST_F(ContainerPage, GrabsOfRunningCrashedAndGone) {
    running.ports = std::vector<Container::Port>{{80, 8080, "tcp", "127.0.0.1"}};
    running.networks = std::vector<std::string>{"shop_default"};
    running.mounts =
        std::vector<Container::Mount>{{"volume", "shop-data", std::nullopt, "/var/lib/shop", true}};
    running.project = "shop";
    running.createdAt = clock->now() - 24h * 12;
    running.healthLog = Container::HealthLog{0, "<b>ok</b> 200", clock->now() - 1min};
    // Copied after the details are filled in, so the crashed container keeps the network, mount
    // and project; its ports and health are then taken away.
    auto crashed = running;
    crashed.name = "worker";
    crashed.state = "exited";
    crashed.exitCode = 1;
    crashed.health.reset();
    crashed.healthLog.reset();
    crashed.finishedAt = clock->now() - 5min;
    crashed.ports.reset();
    containers = {running, crashed};
    connectAgent();
    const auto now = clock->now();
    fernhold::ContainerHistory history;
    // 49 samples half an hour apart run from exactly 24 hours ago to now. The wave stays between 2
    // and 18, which puts memory between 308 and 372 MiB.
    for (int i = 0; i <= 48; ++i) {
        const double wave = 10 + 8 * std::sin(i / 5.0);
        history.samples.push_back(
            {now - 24h + i * 30min, wave, static_cast<std::int64_t>((300 + 4 * wave) * 1048576)});
    }
    agent->onContainerHistory([&](const auto&) { return history; });
    // The third name is in no snapshot, so the same loop also pictures the page of a container
    // that is gone.
    for (const char* name : {"shop-api", "worker", "old-worker"}) {
        auto view = open(QString::fromLatin1(name));
        // Shown, the page loads its history: the charts show it, or say why they cannot.
        spinUntil(
            [&] {
                const auto* cpu = part<ChartBlock>(*view, "cpuHistory");
                return !showsPlaceholder(*cpu) ||
                       part<QLabel>(*cpu, "chartPlaceholder")->text() != "Loading\u2026";
            },
            5s);
        const auto shots = grabLightAndDark(*view, QSize(380, 1200), QString::fromLatin1(name));
        // The size is settled before both images are indexed. They have to differ, since equal
        // ones would mean that the page didn't repaint for the other palette.
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_NE(shots[0], shots[1]);
    }
}

}  // namespace
}  // namespace corvane
