// The server page's frame: summary line, tabs, sections paired and unpaired, back navigation,
// the power box's rule, in-place updates, and grabs in light and dark.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/detail/FactTile.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/detail/ServerDisksCard.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/detail/ServerFactsGrid.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/detail/UptimeCard.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/Parts.h"
#include "support/ui/Segments.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

/// The rows a disk card shows, in their order.
std::vector<DiskRow*> detailDiskRows(const ServerDisksCard& card) {
    // Follows the layout's item order rather than the child list, so an index into the result is
    // the position of the row on the card. The card keeps ownership of the rows; the pointers hold
    // until it drops one.
    std::vector<DiskRow*> rows;
    for (int i = 0; i < card.layout()->count(); ++i) {
        // A layout item without a widget gives null here, and qobject_cast passes null through, so
        // spacers and widgets of other classes are skipped alike.
        if (auto* row = qobject_cast<DiskRow*>(card.layout()->itemAt(i)->widget())) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Only the hardware figures and the CPU type are set; the type's name and the place stay those of
// the canned server. That is why the expected lines below begin with "CX22" and end in Falkenstein
// unless a case changes them.
fernhold::Server hardwareServer(double cores, double memory, double disk,
                                std::optional<std::string> cpuType = std::nullopt) {
    fernhold::Server server = cannedServer(1, "web-1");
    server.serverType.cores = cores;
    server.serverType.memory = memory;
    server.serverType.disk = disk;
    server.serverType.cpuType = std::move(cpuType);
    return server;
}

TEST(ServerDetailSpecTest, SummaryLineOfTypeCoresMemoryDiskAndPlace) {
    struct Case {
        const char* name;
        fernhold::Server server;
        QString line;
    };
    // This case covers two rules beside the CPU word: the type's name is shown in capitals, and a
    // city is cut at its comma, so "Nuremberg, Bavaria" becomes "Nuremberg".
    fernhold::Server berlin = hardwareServer(8, 32, 240, "dedicated");
    berlin.serverType.name = "ccx33";
    berlin.location.city = "Nuremberg, Bavaria";
    // Fractions are cut, not rounded: 2.5 cores read as 2, 3.9 GB as 3 and 40.7 GB as 40. The word
    // "dedicated" appears for that exact lower-case value alone; "shared", "Dedicated" and a
    // missing type all give the plain "vCPU".
    for (const Case& c : {
             Case{"cx22", hardwareServer(2, 4, 40),
                  "CX22 · 2 vCPU · 4 GB · 40 GB · 🇩🇪 Falkenstein"},
             Case{"fractions", hardwareServer(2.5, 3.9, 40.7),
                  "CX22 · 2 vCPU · 3 GB · 40 GB · 🇩🇪 Falkenstein"},
             Case{"dedicated", berlin, "CCX33 · 8 dedicated vCPU · 32 GB · 240 GB · 🇩🇪 Nuremberg"},
             Case{"shared", hardwareServer(2, 4, 40, "shared"),
                  "CX22 · 2 vCPU · 4 GB · 40 GB · 🇩🇪 Falkenstein"},
             Case{"Dedicated, not exactly", hardwareServer(2, 4, 40, "Dedicated"),
                  "CX22 · 2 vCPU · 4 GB · 40 GB · 🇩🇪 Falkenstein"},
         }) {
        EXPECT_EQ(serverfacts::hardwareLine(c.server), c.line) << c.name;
    }
}

// Holds a page over a world of canned data and records what the page asks of its surroundings:
// steps back, tabs written and cancels of the panel. Tests change the world, then look for the
// effect in the page's named parts. The members are destroyed in reverse order, so the panel goes
// before the world whose model and actions the page was given.
class ServerDetailViewTest : public ::testing::Test {
protected:
    /// The page inside the panel window, shown and active.
    ServerDetailView& open(ServerTab tab = ServerTab::overview,
                           fernhold::TokenAccess access = fernhold::TokenAccess::readOnly,
                           MetricRange range = MetricRange::hour) {
        // The access is settled before the inputs copy the project below, so the page starts with
        // the token rights the test asked for.
        if (access != world.project.access) {
            world.setAccess(access);
        }
        ServerDetailView::Inputs inputs;
        inputs.project = world.project;
        inputs.server = world.server;
        inputs.range = range;
        inputs.tab = tab;
        // Counts instead of navigating, so the page stays open and a test can go back several
        // times in a row.
        inputs.back = [this] { ++backs; };
        // Records the choice without feeding it back to the page, so a tab that changes on screen
        // was changed by the page itself.
        inputs.setTab = [this](ServerTab chosen) { tabsWritten.push_back(chosen); };
        // Each call builds a new page and points view at it, while the counters run on from
        // earlier calls. A test that opens more than one page must use the newest reference.
        view = new ServerDetailView(world.model, world.actions, std::move(inputs));
        view->setFixedWidth(390);
        // A key the page leaves unhandled could reach the panel; this counter shows whether it
        // did.
        panel.onCancel = [this] { ++cancels; };
        panel.setContent(view);
        panel.resize(390, 900);
        panel.show();
        panel.activateWindow();
        // Key clicks and focus depend on an active window, so the test waits for it. This is an
        // EXPECT because an ASSERT returns without a value, which a function returning a reference
        // cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel, testing::patienceMs));
        return *view;
    }

    /// Gives the server's agent a state with this snapshot.
    void snapshot(std::optional<fernhold::AgentSnapshot> reading) {
        // Passing std::nullopt gives the agent a state without a snapshot, which differs from a
        // snapshot whose sections are empty.
        AgentState state;
        state.snapshot = std::move(reading);
        // The map holds this one server, keyed by project and server together. The key must match
        // the page's own server, or the page would find no reading.
        world.agents.setStates(
            {{AgentStore::serverKey(world.project.id, ServerPageWorld::serverID), state}});
    }

    // Reads the picker of the current view, so open() must have run first. The titles come in the
    // order of the segments, which ties them to part names such as "tabPicker/segment1".
    QStringList tabTitles() const {
        QStringList titles;
        for (const auto& [value, title] : part<SegmentedControl>(*view, "tabPicker")->options()) {
            titles << title;
        }
        return titles;
    }

    // Declared first so that it outlives the panel and the page built on it.
    ServerPageWorld world;
    MenuPanel panel;
    ServerDetailView* view = nullptr;
    int backs = 0;
    int cancels = 0;
    std::vector<ServerTab> tabsWritten;
};

// Polls are fed through world.update() and the labels are read straight after, with no wait in
// between: a shown page has to follow an update by the time the call returns.
TEST_F(ServerDetailViewTest, HeaderShowsTheServerAndFollowsItsPolls) {
    ServerDetailView& page = open();
    EXPECT_EQ(part<QLabel>(page, "serverName")->text(), "web-1");
    // Plain text is what makes the name with tags below appear letter by letter; with Qt's
    // automatic format a QLabel would take it for markup and show bold text.
    EXPECT_EQ(part<QLabel>(page, "serverName")->textFormat(), Qt::PlainText);
    EXPECT_EQ(part<QLabel>(page, "hardwareLine")->text(),
              "CX22 · 1 vCPU · 0 GB · 0 GB · 🇩🇪 Falkenstein");
    EXPECT_EQ(part<BackButton>(page, "backButton")->accessibleName(), "Back to servers");

    fernhold::Server renamed = world.server;
    renamed.name = "<b>web-2</b>";
    // The pointer is taken before the update so that the comparison after it tells a refreshed
    // header from a rebuilt one, which could show the same text.
    QWidget* before = part(page, "header");
    world.update(renamed);
    EXPECT_EQ(part<QLabel>(page, "serverName")->text(), "<b>web-2</b>");
    EXPECT_EQ(part(page, "header"), before);  // updated in place

    // The longest name the provider allows gives way instead of widening the page.
    renamed.name = std::string(63, 'w');
    world.update(renamed);
    EXPECT_EQ(part<QLabel>(page, "serverName")->text().size(), 63);
    // The name label must be able to shrink below its text's width. Otherwise 63 wide letters
    // would push the minimum width past the 390 pixels the panel is given.
    EXPECT_LE(page.minimumSizeHint().width(), 390);
}

// The header shows the status as its dot's colour only: a screen reader hears it in words before
// the hardware line as the page opens, for every status, and the dot is no element of its own.
TEST_F(ServerDetailViewTest, TheHeaderSaysInWordsTheStatusItsDotShows) {
    ServerDetailView& page = open();
    // Read once for all cases, because the updates in the loop change the status alone and leave
    // the hardware line as it is.
    const QString hardware = part<QLabel>(page, "hardwareLine")->text();
    const std::vector<std::pair<fernhold::ServerStatus, QString>> statuses{
        {fernhold::ServerStatus::off, "Off"},
        {fernhold::ServerStatus::initializing, "Initializing"},
        {fernhold::ServerStatus::running, "Running"},
        {fernhold::ServerStatus::starting, "Starting"},
        {fernhold::ServerStatus::stopping, "Stopping"},
        {fernhold::ServerStatus::deleting, "Deleting"},
        {fernhold::ServerStatus::migrating, "Migrating"},
        {fernhold::ServerStatus::rebuilding, "Rebuilding"},
        {fernhold::ServerStatus::unknown, "Unknown"},
    };
    for (const auto& [status, words] : statuses) {
        SCOPED_TRACE(words.toStdString());
        // Each case starts from the world's server, so nothing but the status differs between one
        // pass and the next.
        fernhold::Server server = world.server;
        server.status = status;
        world.update(server);
        // Collected anew after each update, so every status is checked in the words a listener
        // would get at that moment.
        const QStringList opening = heardOpening(&page);
        // Once, and the page's name (the server's) not said again in it.
        EXPECT_EQ(opening.count(words + ", " + hardware), 1) << opening.join('\n').toStdString();
        // filter() matches parts of strings, where count() above compares whole ones. A single
        // match therefore means the hardware line is not also spoken a second time without its
        // status.
        EXPECT_EQ(opening.filter(hardware).size(), 1) << opening.join('\n').toStdString();
    }
    QAccessibleInterface* dot = QAccessible::queryAccessibleInterface(part(page, "statusDot"));
    ASSERT_NE(dot, nullptr);
    // The dot keeps an accessible interface, but its invisible state tells a screen reader to pass
    // over it, as the words already carry its meaning.
    EXPECT_TRUE(dot->state().invisible);
}

TEST_F(ServerDetailViewTest, AClosedPanelsPageReadsNothingUntilShownThenReadsTheLatestOnce) {
    ServerDetailView& page = open();
    fernhold::Server renamed = world.server;
    renamed.name = "web-2";
    // The counter is compared before and after rather than with a fixed number, since opening the
    // page has already read from the model.
    int before = world.model.polledReads;
    world.update(renamed);
    // Proves that the counter moves while the page is shown. Without this, the equality after
    // hiding would also hold for a counter that stood still.
    ASSERT_GT(world.model.polledReads, before);

    panel.hide();
    before = world.model.polledReads;
    renamed.name = "web-3";
    world.update(renamed);
    renamed.name = "web-4";
    world.update(renamed);
    // Runs the events already queued, so a refresh that was merely postponed would be counted here
    // and fail the next check.
    deliverPosted();
    EXPECT_EQ(world.model.polledReads, before);
    // The label still has the name from before the panel closed, so neither of the two later
    // updates touched the hidden page.
    EXPECT_EQ(part<QLabel>(page, "serverName")->text(), "web-2");

    // Shown again, it reads and shows the latest. (How many reads one refresh takes depends on
    // how the event loop folds the model's signals, so only that it read is counted.)
    panel.show();
    EXPECT_GT(world.model.polledReads, before);
    // The name goes from "web-2" straight to "web-4": the page reads the current state on showing
    // and has no need to replay the updates it missed.
    EXPECT_EQ(part<QLabel>(page, "serverName")->text(), "web-4");
}

TEST_F(ServerDetailViewTest, EscapeCtrlBracketAndTheButtonEachGoBackOnceAndKeepThePanel) {
    ServerDetailView& page = open();
    // The key goes to the page itself, not to a child, so its own handling of Escape is tested
    // whatever part has the focus.
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
    QTest::keyClick(&page, Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(backs, 2);
    QTest::mouseClick(part<BackButton>(page, "backButton"), Qt::LeftButton);
    EXPECT_EQ(backs, 3);
    // Escape was used up by the page. If it had travelled on to the panel, it would have gone back
    // and cancelled with one press.
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(ServerDetailViewTest, AServerWithoutAgentOffersOverviewAndDetailsAndInvitesTheAgent) {
    ServerDetailView& page = open();
    EXPECT_EQ(tabTitles(), (QStringList{"Overview", "Details"}));
    // isVisibleTo() asks whether a part would show if the page did, and counts hidden parents in
    // between. A part inside a hidden tab is thus not visible to the page, even when it is not
    // hidden itself.
    EXPECT_TRUE(part(page, "overviewTab")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "detailsTab")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "agentOverview")->isVisibleTo(&page));
    EXPECT_TRUE(part(page, "insideCaption")->isVisibleTo(&page));
    EXPECT_TRUE(part(page, "agentInvitation")->isVisibleTo(&page));
    // Measured against its own tab, because the Details tab is hidden now and would make the
    // answer false against the page in either case. This way the card's own state is what gets
    // tested.
    EXPECT_FALSE(part(page, "agentSystemCard")->isVisibleTo(part(page, "detailsTab")));
    EXPECT_TRUE(part(page, "charts")->isVisibleTo(&page));
    EXPECT_TRUE(part<UptimeCard>(page, "uptimeCard")->isVisibleTo(&page));
    // The placeholders are there by name for the pieces that fill them.
    for (const char* name : {"quickActions", "powerControls", "environmentMenu", "powerMenu",
                             "agentOverview", "newerThanRangeNote", "charts", "agentInvitation",
                             "dockerPanel", "facts", "disks", "agentSystemCard"}) {
        EXPECT_NE(page.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST_F(ServerDetailViewTest, APairedAgentShowsItsPanelsInsteadOfTheInvitation) {
    ServerDetailView& page = open();
    // Pairs under the open page, so the invitation has to give way to the panels without the page
    // being built again.
    world.pair();
    waitUntilSettled(page);

    EXPECT_TRUE(part(page, "agentOverview")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "insideCaption")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "agentInvitation")->isVisibleTo(&page));
    // The Overview tab is still the chosen one, so the card is again asked for relative to the
    // Details tab that holds it.
    EXPECT_TRUE(part(page, "agentSystemCard")->isVisibleTo(part(page, "detailsTab")));
    // Paired without a Docker section: still two tabs.
    EXPECT_EQ(tabTitles(), (QStringList{"Overview", "Details"}));
}

TEST_F(ServerDetailViewTest, ADockerSectionWithOnlyAnErrorStillOffersTheDockerTab) {
    // The page is opened on a tab the agent has not offered yet, as can happen when the choice is
    // carried over from elsewhere.
    ServerDetailView& page = open(ServerTab::docker);
    // Chosen but not offered: nothing below the picker.
    EXPECT_FALSE(part(page, "overviewTab")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "dockerTab")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "detailsTab")->isVisibleTo(&page));

    fernhold::AgentSnapshot reading;
    // The section exists but holds no reading. Its presence decides whether the tab is offered, so
    // that the error has a place to be shown.
    reading.docker = fernhold::Docker{};
    reading.docker->error = "permission denied";
    snapshot(reading);
    EXPECT_EQ(tabTitles(), (QStringList{"Overview", "Docker", "Details"}));
    // The earlier choice was kept while the tab was missing, so its content appears as soon as the
    // tab does, without another click.
    EXPECT_TRUE(part(page, "dockerTab")->isVisibleTo(&page));
    EXPECT_TRUE(part(page, "dockerPanel")->isVisibleTo(&page));

    // The agent stops reporting Docker: the tab goes, the content stays empty until a choice.
    snapshot(fernhold::AgentSnapshot{});
    EXPECT_EQ(tabTitles(), (QStringList{"Overview", "Details"}));
    EXPECT_FALSE(part(page, "dockerTab")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "overviewTab")->isVisibleTo(&page));
    // The page did not replace the choice by itself in any of these steps. A write here would lose
    // the wish for the Docker tab after a reading without it.
    EXPECT_TRUE(tabsWritten.empty());
}

TEST_F(ServerDetailViewTest, PickingATabShowsItAtOnceAndWritesItBack) {
    ServerDetailView& page = open();
    // Segments count from 0. Without an agent the titles are Overview and Details, so segment 1 is
    // Details; with a Docker tab in between it would be another one.
    QAbstractButton* details = part<QAbstractButton>(page, "tabPicker/segment1");
    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_EQ(checkedSegment(*part<SegmentedControl>(page, "tabPicker")), 1);
    // Compares the whole list, so a choice written twice would fail as well as a wrong one.
    EXPECT_EQ(tabsWritten, std::vector<ServerTab>{ServerTab::details});
    EXPECT_TRUE(part(page, "detailsTab")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "overviewTab")->isVisibleTo(&page));
    // Choosing the tab that is already shown succeeds but writes nothing, which the unchanged
    // count below confirms.
    ASSERT_TRUE(pressServerTab(page, ServerTab::details));
    EXPECT_EQ(tabsWritten.size(), 1u);
}

TEST_F(ServerDetailViewTest, PickingARangeLoadsItAndRemembersIt) {
    ServerDetailView& page =
        open(ServerTab::overview, fernhold::TokenAccess::readOnly, MetricRange::day);
    // The picker follows the range handed in with the inputs: MetricRange::day is the segment
    // titled "24h".
    EXPECT_EQ(part<SegmentedControl>(page, "rangePicker")->selection().toString(), "24h");
    QStringList titles;
    for (const auto& [value, title] : part<SegmentedControl>(page, "rangePicker")->options()) {
        titles << title;
    }
    EXPECT_EQ(titles, (QStringList{"1h", "6h", "24h", "7d", "30d"}));
    // The first load starts from the event loop, so the test spins until it is counted. Waiting
    // here also keeps it apart from the load that the click causes.
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 1; }));
    // Opening with a range is not a choice by the user, so nothing has been stored yet.
    EXPECT_EQ(world.actions.chartRange(), std::nullopt);

    // Counted from 0 in the titles checked above, segment 3 is "7d".
    QTest::mouseClick(part<QAbstractButton>(page, "rangePicker/segment3"), Qt::LeftButton);
    EXPECT_EQ(page.state().range(), MetricRange::week);
    EXPECT_EQ(world.actions.chartRange(), MetricRange::week);
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 2; }));
    // Loads are counted from 0 too, so 1 is the one after the click. Its window is 7 days of
    // 86,400 seconds, which makes 604,800.
    EXPECT_EQ(world.metrics.window(1), std::chrono::seconds(604'800));
}

// The box needs read-write access and, beside that, either a change under way or an open question.
// The read-only cases have such a reason and still show nothing; the read-write server that is off
// has the access but no reason.
TEST_F(ServerDetailViewTest, ThePowerBoxShowsOnlyForReadWriteWhileItHasSomethingToSay) {
    struct Case {
        const char* name;
        fernhold::TokenAccess access;
        fernhold::ServerStatus status;
        bool confirming;
        bool shown;
    };
    using fernhold::ServerStatus;
    using fernhold::TokenAccess;
    for (const Case& c : {
             Case{"read-only, starting", TokenAccess::readOnly, ServerStatus::starting, false,
                  false},
             Case{"read-only, asking", TokenAccess::readOnly, ServerStatus::off, true, false},
             Case{"read-write, off", TokenAccess::readWrite, ServerStatus::off, false, false},
             Case{"read-write, starting", TokenAccess::readWrite, ServerStatus::starting, false,
                  true},
             Case{"read-write, asking", TokenAccess::readWrite, ServerStatus::running, true, true},
         }) {
        // The status is set before the page is opened, so each case also covers how a page starts
        // out, not just how it changes.
        fernhold::Server server = world.server;
        server.status = c.status;
        world.update(server);
        ServerDetailView& page = open(ServerTab::overview, c.access);
        // Set after opening, on the state of this page alone, so a question asked in one case does
        // not carry over to the next.
        page.state().setConfirming(c.confirming ? std::optional(fernhold::PowerAction::reboot)
                                                : std::nullopt);
        EXPECT_EQ(part(page, "powerControls")->isVisibleTo(&page), c.shown) << c.name;
        // The menu depends on the access alone, so it is expected even where the box stays hidden,
        // as with the read-write server that is off.
        EXPECT_EQ(part(page, "powerMenu")->isVisibleTo(&page),
                  c.access == fernhold::TokenAccess::readWrite)
            << c.name;
    }

    // A new token under the open page: the power menu and box follow its access.
    fernhold::Server starting = world.server;
    starting.status = fernhold::ServerStatus::starting;
    world.update(starting);
    ServerDetailView& page = open(ServerTab::overview, fernhold::TokenAccess::readOnly);
    EXPECT_FALSE(part(page, "powerControls")->isVisibleTo(&page));
    EXPECT_FALSE(part(page, "powerMenu")->isVisibleTo(&page));
    // The page is not opened again: the same one has to pick up the new access and show both
    // parts.
    world.setAccess(fernhold::TokenAccess::readWrite);
    EXPECT_TRUE(part(page, "powerMenu")->isVisibleTo(&page));
    EXPECT_TRUE(part(page, "powerControls")->isVisibleTo(&page));  // "starting" offers no action
}

TEST_F(ServerDetailViewTest, TheUptimeCardFollowsThePowerHistory) {
    fernhold::ServerAction stop;
    stop.command = "stop_server";
    stop.status = "success";
    // The server stops 3 hours ago and starts again 1 hour ago, which leaves a gap of 2 hours
    // within the last day.
    stop.started = world.clock->now() - std::chrono::hours(3);
    // Copied from the stop so that the success status comes along; the command and the time are
    // the two fields that differ.
    fernhold::ServerAction start = stop;
    start.command = "start_server";
    start.started = world.clock->now() - std::chrono::hours(1);
    fernhold::Server server = world.server;
    // Created 48 hours ago, well before both actions, so the server's age does not cut the stretch
    // the strip covers.
    server.created = world.clock->now() - std::chrono::hours(48);
    server.status = fernhold::ServerStatus::running;
    world.update(server);
    // Set before the page opens, so the first search for the power history already finds both
    // actions. They are listed newest first.
    world.client->setActionSearch({{start, stop}, true});
    ServerDetailView& page = open();
    QSignalSpy history(&page.state(), &ServerPageState::powerHistoryChanged);
    ASSERT_TRUE(spinUntil([&] { return history.count() == 1; }));
    const auto& states = part<UptimeStrip>(page, "uptimeStrip")->states();
    ASSERT_EQ(states.size(), 24u);
    // A lower bound, because the edges of the gap need not fall on the edges of the strip's 24
    // entries.
    EXPECT_TRUE(std::count(states.begin(), states.end(), fernhold::UptimeState::off) >= 2);
    EXPECT_NE(part<RollingLabel>(page, "uptimePercent")->value(), "-");
}

/// Grabs both tabs and the uptime card in light and dark; written to CORVANE_GRAB_DIR when set.
TEST_F(ServerDetailViewTest, GrabsFollowTheAppearance) {
    fernhold::Server server = world.server;
    server.created = world.clock->now() - std::chrono::hours(24 * 40);
    server.status = fernhold::ServerStatus::running;
    // The canned figures are too small to look like a real server, so the grabs get 2 cores, 4 GB
    // and 40 GB.
    server.serverType.cores = 2;
    server.serverType.memory = 4;
    server.serverType.disk = 40;
    world.update(server);
    fernhold::ServerAction stop;
    stop.command = "stop_server";
    stop.status = "success";
    stop.started = world.clock->now() - std::chrono::hours(5);
    fernhold::ServerAction start = stop;
    start.command = "start_server";
    start.started = world.clock->now() - std::chrono::hours(3);
    world.client->setActionSearch({{start, stop}, true});
    ServerDetailView& page = open(ServerTab::overview, fernhold::TokenAccess::readWrite);
    // Without the history the uptime card would be grabbed before it has its data, and the
    // pictures would depend on timing.
    ASSERT_TRUE(spinUntil([&] { return page.state().powerHistory().has_value(); }));

    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        for (ServerTab tab : {ServerTab::overview, ServerTab::details}) {
            // An ASSERT inside this lambda leaves the lambda and not the test. The count of grabs
            // checked at the end catches pictures that are missing for that reason.
            ASSERT_TRUE(pressServerTab(page, tab));
            // Waits for movement to end, so that a picture is not taken halfway through a change
            // of tab or colours.
            waitUntilSettled(panel);
            QImage image = panel.grab().toImage();
            ASSERT_FALSE(image.isNull());
            grabs.push_back(image);
            keepGrab(image, QStringLiteral("server-") + QString::fromLatin1(rawValue(tab).data()),
                     appearance);
        }
        // The loop leaves the Details tab chosen, so the card is out of sight here.
        // QWidget::grab() draws a hidden widget too, and the card needs no change of tab.
        QImage card = part<UptimeCard>(page, "uptimeCard")->grab().toImage();
        grabs.push_back(card);
        keepGrab(card, QStringLiteral("server-uptime-card"), appearance);
    });
    // Each appearance adds overview, details and card in that order. Indexes 0 to 2 belong to the
    // first appearance and 3 to 5 to the second, so pictures of one kind lie three apart.
    ASSERT_EQ(grabs.size(), 6u);
    EXPECT_NE(grabs[0], grabs[3]);  // overview, light and dark
    EXPECT_NE(grabs[0], grabs[1]);  // overview and details
    EXPECT_NE(grabs[2], grabs[5]);  // card, light and dark
}

/// The Details tab of a server with every fact filled, without and with an agent, in light and
/// dark; written to CORVANE_GRAB_DIR when set.
TEST_F(ServerDetailViewTest, DetailsTabGrabsWithoutAndWithAnAgent) {
    using namespace std::chrono_literals;
    fernhold::Server server = world.server;
    server.status = fernhold::ServerStatus::running;
    server.created = world.clock->now() - 24h * 40;
    server.serverType.cores = 2;
    server.serverType.memory = 4;
    server.serverType.disk = 40;
    server.primaryDiskSize = 40;
    server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "203.0.113.7", false};
    // Two firewalls are attached, but the client is given a name for number 7 only, so the page
    // also has to cope with an id it finds no firewall for.
    server.publicNet.firewalls =
        std::vector<fernhold::PublicNet::FirewallRef>{{7, "applied"}, {8, "pending"}};
    server.backupWindow = "22-02";
    server.protection = {true, true};
    // The LL suffix makes the shift 64 bits wide; 310 shifted by 30 does not fit an int. The
    // values are 310 GiB out of 20 TiB.
    server.outgoingTraffic = 310LL << 30;
    server.includedTraffic = 20LL << 40;
    world.update(server);
    fernhold::Volume data;
    data.id = 77;
    data.name = "data";
    // The volume must name this server to count as one of its disks; a detached one would get no
    // row.
    data.server = ServerPageWorld::serverID;
    data.size = 50;
    data.format = "ext4";
    world.client->setVolumes({data});
    fernhold::Firewall web;
    web.id = 7;
    web.name = "web";
    world.client->setFirewalls({web});
    // The clock has to move before the poll, so that the poll reads the lists of volumes and
    // firewalls again instead of keeping the old ones.
    world.clock->advance(5min);
    world.poll();
    fernhold::ServerAction reboot;
    reboot.command = "reboot_server";
    reboot.status = "success";
    reboot.started = world.clock->now() - 3h;
    reboot.resources = {{ServerPageWorld::serverID, "server"}};
    world.client->setActionsOf(ServerPageWorld::serverID, {reboot});
    // Two sources feed two tiles: the report's line gives the cost so far, 2.41, and the
    // estimator's entry for this server gives the monthly price, 5. The currency of the report
    // puts the euro sign on both.
    fernhold::CostLine line;
    line.kind = fernhold::CostLine::Kind::server;
    line.resourceID = ServerPageWorld::serverID;
    line.monthToDate = *fernhold::Decimal::parse("2.41");
    fernhold::CostReport report;
    report.currency = "EUR";
    report.lines = {line};
    world.model.setCosts(world.project.id, report,
                         fernhold::CostEstimator(std::nullopt, fernhold::PriceKind::net,
                                                 {{ServerPageWorld::serverID, 5}}));

    ServerDetailView& page = open(ServerTab::details);
    // The actions arrive after the page has opened. Waiting for them keeps the first picture from
    // showing a page still loading.
    ASSERT_TRUE(spinUntil([&] { return page.state().actionsLoaded(); }));
    auto* facts = part(page, "facts")->findChild<ServerFactsGrid*>();
    auto* disks = part(page, "disks")->findChild<ServerDisksCard*>();
    ASSERT_NE(facts, nullptr);
    ASSERT_NE(disks, nullptr);
    EXPECT_TRUE(facts->isVisibleTo(&page));
    EXPECT_TRUE(disks->isVisibleTo(&page));
    EXPECT_EQ(part<FactTile>(*facts, "priceFact")->value(), "€5.00 a month");
    EXPECT_EQ(part<FactTile>(*facts, "costFact")->value(), "€2.41");

    std::vector<QImage> grabs;
    // Each call adds two pictures, one per appearance, so the first call fills indexes 0 and 1 and
    // the second 2 and 3.
    auto grabBoth = [&](const QString& name) {
        inLightAndDark([&](Appearance appearance) {
            waitUntilSettled(panel);

            QImage image = panel.grab().toImage();
            ASSERT_FALSE(image.isNull());
            grabs.push_back(image);
            keepGrab(image, name, appearance);
        });
    };
    grabBoth(QStringLiteral("server-details-no-agent"));
    // Without an agent the rows come from the server and the volume list: the local disk and the
    // one attached volume.
    ASSERT_EQ(detailDiskRows(*disks).size(), 2u);

    world.pair();
    fernhold::AgentSnapshot reading;
    // Takes the sizes in GiB and sets the total to exactly used plus available.
    auto disk = [](std::string mount, std::string device, std::int64_t used, std::int64_t available,
                   bool readOnly) {
        fernhold::AgentSnapshot::Disk made;
        made.mount = std::move(mount);
        made.device = std::move(device);
        made.fs = "ext4";
        made.used = used << 30;
        made.available = available << 30;
        made.total = made.used + made.available;
        made.readOnly = readOnly;
        return made;
    };
    // The root goes to the local disk and the mount naming 77 to the volume with that id. The
    // third belongs to neither and adds a row of its own, which makes three.
    reading.disks = {disk("/", "/dev/sda1", 33, 5, false),
                     disk("/mnt/HC_Volume_77", "/dev/sdb", 12, 37, false),
                     disk("/srv/backups", "/dev/sdc", 96, 3, true)};
    snapshot(reading);
    grabBoth(QStringLiteral("server-details-agent"));
    ASSERT_EQ(detailDiskRows(*disks).size(), 3u);
    // File systems that match nothing come after the local disk and the volumes, so the read-only
    // one is last, at index 2.
    DiskRow* backups = detailDiskRows(*disks)[2];
    EXPECT_TRUE(part(*backups, "diskReadOnly")->isVisibleTo(backups));

    ASSERT_EQ(grabs.size(), 4u);
    EXPECT_NE(grabs[0], grabs[1]);  // light and dark
    EXPECT_NE(grabs[0], grabs[2]);  // without and with the agent
}

}  // namespace
}  // namespace corvane::testing
