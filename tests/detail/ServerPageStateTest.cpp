// The server page's loads over a real poller and agent store: order, generations, failures,
// the range rule of poll loads, and a poller replaced under the page.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "corvane/detail/ServerPageState.h"
#include "support/ui/ServerPageFixture.h"

namespace corvane::testing {
namespace {

using PageEndpoint = FakeHetznerClient::Endpoint;

// Fixture for one page over a whole fake world. A test first scripts the world (holds, failures,
// canned answers), then calls make(), attaches its spies and only then calls start(), so no answer
// can slip past before the spies listen. Metrics reads are told apart by their tag, the number of
// the read that produced them.
class ServerPageStateTest : public ::testing::Test {
protected:
    // Builds the page but does not start it: loads begin with the caller's start(). The range is
    // the page's start value, which the page does not store in the hub. The reference stays good
    // until page is reset or made again.
    ServerPageState& make(MetricRange range = MetricRange::hour) {
        page = std::make_unique<ServerPageState>(world.model, world.actions, world.project,
                                                 world.server, range);
        return *page;
    }
    /// The read the page's metrics came from; -1 for an empty record, -2 while absent.
    int shownTag() const { return page->metrics() ? MetricsScript::tag(*page->metrics()) : -2; }
    // Turns the event loop until the shown metrics carry the tag. A false result means the answer
    // never showed in time, so callers wrap it in ASSERT_TRUE.
    bool waitForTag(int n) {
        return spinUntil([&] { return shownTag() == n; });
    }

    // Declared before the page, so it is destroyed after it: the page is built from the world's
    // model and actions and must not outlive them.
    ServerPageWorld world;
    std::unique_ptr<ServerPageState> page;
};

// Sets the command and status alone and leaves every other field at its default, so two actions
// built from the same command compare equal in the checks below.
fernhold::ServerAction pageAction(std::string command) {
    fernhold::ServerAction action;
    action.command = std::move(command);
    action.status = "success";
    return action;
}

// Runs all six arrival orders of the three server answers, each in a world of its own. An answer
// may be applied only once those before it in the order actions, firewalls, power have come. If
// firewalls arrive first, then power, then actions, nothing is applied after the first two and all
// three after the last.
TEST(ServerPageStateLoadOrderTest, ActionsThenFirewallsThenPowerHistoryWhateverOrderTheyArrive) {
    std::array<PageEndpoint, 3> arrival{PageEndpoint::serverActions, PageEndpoint::firewalls,
                                        PageEndpoint::actionSearch};
    // next_permutation steps upward and returns false when it wraps to the sorted order, so the
    // loop covers every order only when it starts from the sorted one.
    std::sort(arrival.begin(), arrival.end());
    do {
        ServerPageWorld world;
        fernhold::Firewall firewall;
        firewall.id = 7;
        firewall.name = "web";
        world.client->setFirewalls({firewall});
        world.client->setActionsOf(ServerPageWorld::serverID, {pageAction("start_server")});
        world.client->setActionSearch({{pageAction("stop_server")}, false});
        // The holds must be in place before start(), or an answer could be applied before the test
        // has released it.
        for (PageEndpoint endpoint : arrival) {
            world.client->hold(endpoint);
        }
        ServerPageState page(world.model, world.actions, world.project, world.server,
                             MetricRange::hour);
        std::vector<std::string> applied;
        // The flag is checked inside the slot because a listener reads the page when the signal
        // comes: the state has to be set before the signal is sent.
        QObject::connect(&page, &ServerPageState::actionsChanged, [&] {
            applied.push_back("actions");
            EXPECT_TRUE(page.actionsLoaded());
        });
        QObject::connect(&page, &ServerPageState::firewallsChanged,
                         [&] { applied.push_back("firewalls"); });
        QObject::connect(&page, &ServerPageState::powerHistoryChanged,
                         [&] { applied.push_back("power"); });
        page.start();
        // All three requests wait at the same time, so the page asks for them together. The order
        // tested below therefore comes from how answers are applied, not from when they are asked
        // for.
        ASSERT_TRUE(spinUntil([&] {
            return std::all_of(arrival.begin(), arrival.end(),
                               [&](PageEndpoint e) { return world.client->waiting(e) == 1; });
        }));

        const std::vector<std::string> order{"actions", "firewalls", "power"};
        const std::array<PageEndpoint, 3> inOrder{
            PageEndpoint::serverActions, PageEndpoint::firewalls, PageEndpoint::actionSearch};
        std::vector<PageEndpoint> released;
        for (PageEndpoint endpoint : arrival) {
            world.client->release(endpoint);
            released.push_back(endpoint);
            // Counts how many steps of the fixed order are now due: the longest run from its start
            // in which each endpoint has been released. With actions and power released but not
            // firewalls, due is 1, since the run breaks at firewalls.
            std::size_t due = 0;
            while (due < inOrder.size() &&
                   std::find(released.begin(), released.end(), inOrder[due]) != released.end()) {
                ++due;
            }
            const std::vector<std::string> expected(order.begin(),
                                                    order.begin() + static_cast<long>(due));
            // Waits for what must come; with nothing due there is nothing to wait for. The settle
            // after it gives an answer applied too early the time to show up, so the comparison
            // catches both too few and too many.
            if (due > 0) {
                ASSERT_TRUE(spinUntil([&] { return applied.size() >= due; }));
            }
            ASSERT_TRUE(settle(world));
            EXPECT_EQ(applied, expected) << "after " << released.size() << " arrivals";
        }
        EXPECT_EQ(page.actions(), std::vector<fernhold::ServerAction>{pageAction("start_server")});
        EXPECT_EQ(page.firewalls(), (ServerPageState::FirewallNames{{7, "web"}}));
        // Asserted rather than expected, because the next line dereferences the optional.
        ASSERT_TRUE(page.powerHistory().has_value());
        EXPECT_FALSE(page.powerHistory()->complete);
    } while (std::next_permutation(arrival.begin(), arrival.end()));
}

// A failed search still ends its step: the signal comes once while the value stays absent.
// Listeners must therefore read the signal as "the load is over", not as "there is a history".
// Actions come first in the order, so they are already loaded by then.
TEST_F(ServerPageStateTest, AFailedPowerHistoryLeavesItAbsentAndTheOthersApply) {
    world.client->fail(PageEndpoint::actionSearch,
                       fernhold::TransportError(fernhold::TransportError::Kind::timedOut, "late"));
    ServerPageState& state = make();
    QSignalSpy power(&state, &ServerPageState::powerHistoryChanged);
    state.start();
    ASSERT_TRUE(spinUntil([&] { return power.count() == 1; }));
    EXPECT_TRUE(state.actionsLoaded());
    EXPECT_FALSE(state.powerHistory().has_value());
}

// Stopping ends the round, and an answer that arrives afterwards belongs to no current round. It
// must neither raise the signal nor set the loaded flag.
TEST_F(ServerPageStateTest, ARestartedRoundOfServerLoadsDropsTheAnswersOfTheOneBefore) {
    world.client->hold(PageEndpoint::serverActions);
    ServerPageState& state = make();
    QSignalSpy actions(&state, &ServerPageState::actionsChanged);
    state.start();
    ASSERT_TRUE(spinUntil([&] { return world.client->waiting(PageEndpoint::serverActions) == 1; }));
    state.stop();
    world.client->release(PageEndpoint::serverActions);
    // The check that follows is for something not happening, so the late answer first gets the
    // time to arrive.
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(actions.count(), 0);
    EXPECT_FALSE(state.actionsLoaded());

    // The release above also lifted the hold, so this round's answer comes without another
    // release. The count of 1 shows that only the second round was applied.
    state.start();
    ASSERT_TRUE(spinUntil([&] { return actions.count() == 1; }));
    EXPECT_TRUE(state.actionsLoaded());
}

// A change of range makes the load of the earlier range obsolete, whichever of the two answers
// first. Both orders are run: new before old with reads 0 and 1, then old before new with reads 2
// and 3.
TEST_F(ServerPageStateTest, ARangeKeyedLoadSupersededByAnotherChangesNothing) {
    // Reads numbered 0 and up wait until the test opens them by number, which lets it choose the
    // order of the answers.
    world.metrics.holdFrom(0);
    ServerPageState& state = make();
    // Read numbers follow the order in which reads begin: each begins before the next is asked.
    auto ask = [&](MetricRange range, int reads) {
        state.setRange(range);
        // A failed ASSERT returns from this lambda only; the test body goes on with the failure
        // recorded.
        ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == reads; }));
    };
    state.start();  // read 0: 1h
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 1; }));
    ask(MetricRange::week, 2);  // read 1: 7d
    world.metrics.open(1);
    ASSERT_TRUE(waitForTag(1));
    // The hour's answer comes after the week's has been applied. If it were taken, the charts
    // would show an hour under a range of seven days.
    world.metrics.open(0);
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(shownTag(), 1);
    EXPECT_EQ(world.metrics.window(1), std::chrono::seconds(604'800));

    // The same in the other order: the old answer first is dropped, the new one applies.
    ask(MetricRange::day, 3);    // read 2
    ask(MetricRange::month, 4);  // read 3
    world.metrics.open(2);
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(shownTag(), 1);  // the previous range's charts stay until the new answer
    world.metrics.open(3);
    ASSERT_TRUE(waitForTag(3));
}

// Loads started by a poll obey the range too. Read 1 asks for the hour, but the page has moved to
// seven days before it ends, so its answer no longer fits and is dropped.
TEST_F(ServerPageStateTest, APollLoadOfTheHourEndingAfterASwitchToSevenDaysIsDropped) {
    world.metrics.holdFrom(1);
    ServerPageState& state = make();
    state.start();  // read 0 answers at once
    ASSERT_TRUE(waitForTag(0));
    world.poll();  // read 1: the hour again, held
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 2; }));
    state.setRange(MetricRange::week);  // read 2
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 3; }));
    world.metrics.open(2);
    ASSERT_TRUE(waitForTag(2));
    // The stale answer is let in last, when applying it would overwrite the week's metrics.
    world.metrics.open(1);
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(shownTag(), 2);
    // A dropped answer is not a failed one: the flag stays as the week's load left it.
    EXPECT_FALSE(state.failed());
}

// The counterpart of the two tests before: when both loads are for the current range, neither
// makes the other obsolete. Read 1 is applied first, then read 0 replaces it although it began
// earlier.
TEST_F(ServerPageStateTest, OfTwoLoadsOfTheSameRangeTheOneEndingLastWins) {
    world.metrics.holdFrom(0);
    ServerPageState& state = make();
    state.start();  // read 0, range-keyed
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 1; }));
    world.poll();  // read 1, started by the poll
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 2; }));
    world.metrics.open(1);
    ASSERT_TRUE(waitForTag(1));
    world.metrics.open(0);
    ASSERT_TRUE(waitForTag(0));
}

// Follows reads and signals through the changes of range: read 0 from start, 1 from a poll, 2 for
// the week, 3 on the return to the hour and 4 from the last poll.
TEST_F(ServerPageStateTest, TheHourReloadsOnEveryCompletedPollAndLongerRangesDoNot) {
    ServerPageState& state = make();
    QSignalSpy loaded(&state, &ServerPageState::metricsChanged);
    state.start();
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
    world.poll();
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 2; }));
    EXPECT_EQ(world.metrics.started(), 2);

    state.setRange(MetricRange::week);
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 3; }));
    // Two polls in the week must start no read, so after settling the number of reads is still 3,
    // the one for the week being the last.
    world.poll();
    world.poll();
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(world.metrics.started(), 3);
    EXPECT_EQ(loaded.count(), 3);

    state.setRange(MetricRange::hour);
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 4; }));
    world.poll();
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 5; }));
    // Read 4 is the one the last poll started; its window of 3600 seconds shows that polls reload
    // the hour, not the range shown before it.
    EXPECT_EQ(world.metrics.window(4), std::chrono::seconds(3'600));
}

// A failure has two outcomes. With no metrics yet, the page takes an empty record, so that
// metrics() has a value and the wait for them ends; with earlier metrics it keeps them. failed()
// is set in both cases and cleared by the next load that succeeds.
TEST_F(ServerPageStateTest, AFailedLoadGivesAFreshPageAnEmptyRecordAndKeepsEarlierMetrics) {
    world.metrics.fail(0);
    ServerPageState& state = make();
    state.start();
    ASSERT_TRUE(spinUntil([&] { return state.metrics().has_value(); }));
    EXPECT_TRUE(state.failed());
    EXPECT_TRUE(state.metrics()->series.empty());
    // The empty record spans no time: start and end are the same instant and the step is 0. Code
    // that divides by the span or the step has to allow for this.
    EXPECT_EQ(state.metrics()->start, world.clock->now());
    EXPECT_EQ(state.metrics()->end, world.clock->now());
    EXPECT_EQ(state.metrics()->step, 0);

    world.poll();  // read 1 succeeds
    ASSERT_TRUE(waitForTag(1));
    EXPECT_FALSE(state.failed());

    world.metrics.fail(2);
    // Attached after read 1 was applied, so its first count belongs to the failed read 2. It also
    // shows that a failure sends metricsChanged.
    QSignalSpy loaded(&state, &ServerPageState::metricsChanged);
    world.poll();  // read 2 fails
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
    EXPECT_TRUE(state.failed());
    EXPECT_EQ(shownTag(), 1);
}

// The hub holds only a choice that changed the range. Neither the start value nor setting the same
// range again is written, so chartRange stays empty until the move to a month.
TEST_F(ServerPageStateTest, ARangeChangeIsRememberedInTheHubButTheStartValueIsNot) {
    ServerPageState& state = make(MetricRange::day);
    state.start();
    EXPECT_EQ(world.actions.chartRange(), std::nullopt);
    state.setRange(MetricRange::day);
    EXPECT_EQ(world.actions.chartRange(), std::nullopt);
    state.setRange(MetricRange::month);
    EXPECT_EQ(world.actions.chartRange(), MetricRange::month);
    EXPECT_EQ(state.range(), MetricRange::month);
}

// Destroys the page while its loads are in flight. The answers then arrive for a page that is
// gone, and nothing they run may touch it; the poller outlives the page and must keep working.
TEST_F(ServerPageStateTest, APageDestroyedWithLoadsHeldAppliesNothingAndLeavesThePollerWorking) {
    world.metrics.holdFrom(0);
    for (PageEndpoint e :
         {PageEndpoint::serverActions, PageEndpoint::firewalls, PageEndpoint::actionSearch}) {
        world.client->hold(e);
    }
    make().start();
    // The reads must be under way before the page goes, or the test would destroy a page with
    // nothing pending.
    ASSERT_TRUE(spinUntil([&] {
        return world.metrics.started() == 1 &&
               world.client->waiting(PageEndpoint::actionSearch) == 1;
    }));
    page.reset();
    world.metrics.openAll();
    for (PageEndpoint e :
         {PageEndpoint::serverActions, PageEndpoint::firewalls, PageEndpoint::actionSearch}) {
        world.client->release(e);
    }
    // Every read let go has ended and handed back what it read.
    ASSERT_TRUE(waitUntilIdle({&ioPool()}));
    // The poller took its own part (the firewall names) and polls on.

    EXPECT_TRUE(world.poller->data().firewallNames.has_value());
    world.poll();
    EXPECT_FALSE(world.poller->problem().has_value());
}

// Swaps the poller while a read of the first is held. The page has to take the new identity and
// server, load metrics anew by itself, and ignore what the old poller still delivers.
TEST_F(ServerPageStateTest, APollerReplacedUnderThePageIsFollowedAndTheOldOnesAnswersDropped) {
    world.metrics.holdFrom(0);
    ServerPageState& state = make();
    state.start();  // read 0 through the first poller, held
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 1; }));

    // A new token: the monitor builds another poller over another client.
    auto client = std::make_shared<FakeHetznerClient>();
    // The changed name lets the checks below tell the new poller's server from the one the page
    // was built with.
    fernhold::Server renamed = world.server;
    renamed.name = "web-1-renamed";
    world.server = renamed;
    auto fresh = world.makePoller(client);
    // The value 100 serves as the tag of this client's answer. It cannot be mistaken for read 0 of
    // the first client, which is still held.
    client->setMetrics(ServerPageWorld::serverID, cannedSeries("cpu", {100}, world.clock->now()));
    QSignalSpy serverChanged(&state, &ServerPageState::serverChanged);
    // Taken before the swap, since the page's answer changes with it.
    const std::optional<std::uint64_t> first = state.poller();
    // The checks that follow do not wait, so the page has to take over the new poller and server
    // within this call. Only the metrics arrive later.
    world.model.setPoller(world.project.id, fresh.get());
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(state.poller(), first);
    EXPECT_EQ(state.poller(),
              world.model.polled(world.project.id, ServerPageWorld::serverID)->poller);
    EXPECT_EQ(state.server().name, "web-1-renamed");
    EXPECT_EQ(serverChanged.count(), 1);
    ASSERT_TRUE(waitForTag(100));

    world.metrics.open(0);  // the old poller's answer
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(shownTag(), 100);

    // The page follows the new poller's polls.
    QSignalSpy loaded(&state, &ServerPageState::metricsChanged);
    world.pollOnce(*fresh);
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
}

// Each change to the model or settings must raise just the signals whose data differs. The page is
// never started, so none of the signals seen here can come from its own loads.
TEST_F(ServerPageStateTest, AChangeOfTheModelTellsOnlyWhatDiffers) {
    ServerPageState& state = make();
    using Signal = void (ServerPageState::*)();
    const std::vector<std::pair<std::string, Signal>> watched{
        {"server", &ServerPageState::serverChanged},
        {"projectData", &ServerPageState::projectDataChanged},
        {"agent", &ServerPageState::agentChanged},
        {"timeline", &ServerPageState::timelineChanged},
        {"settings", &ServerPageState::settingsChanged},
        {"costs", &ServerPageState::costsChanged},
        {"power", &ServerPageState::powerStateChanged}};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto& [name, signal] : watched) {
        spies.push_back(std::make_unique<QSignalSpy>(&state, signal));
    }
    // Returns the names of the signals raised since the last call and resets every spy, so each
    // check sees only the change made just before it.
    const auto told = [&] {
        std::set<std::string> names;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (spies[i]->count() > 0) {
                names.insert(watched[i].first);
            }
            spies[i]->clear();
        }
        return names;
    };
    using Names = std::set<std::string>;
    const QUuid otherProject(QStringLiteral("0b5e1c9e-2222-4333-8444-555566667777"));
    const fernhold::ServerAlertOverride off{fernhold::ServerAlertOverride::Mode::off, {}};
    const fernhold::CostEstimator estimator(std::nullopt, fernhold::PriceKind::net, {});

    // The same server ID under another project: a page that matched on the server alone would
    // report settings here. The costs are set to what they already are, which must raise nothing
    // either.
    world.settings.setOverride(off, otherProject, ServerPageWorld::serverID);
    world.settings.setEnvironment(ServerEnvironment::staging, otherProject,
                                  ServerPageWorld::serverID);
    world.model.setCosts(world.project.id, std::nullopt, estimator);
    EXPECT_EQ(told(), Names{}) << "another project's settings, the same costs";

    world.settings.setOverride(off, world.project.id, ServerPageWorld::serverID);
    EXPECT_EQ(told(), Names{"settings"});
    world.settings.setEnvironment(ServerEnvironment::staging, world.project.id,
                                  ServerPageWorld::serverID);
    EXPECT_EQ(told(), Names{"settings"});
    EXPECT_EQ(state.environmentChoice(), ServerEnvironment::staging);

    fernhold::CostReport report;
    report.currency = "EUR";
    world.model.setCosts(world.project.id, report, estimator);
    EXPECT_EQ(told(), Names{"costs"});

    // Polling an unchanged server still refreshes the project data and the timeline, but not the
    // server. With a new name below, the server signal joins the other two.
    world.poll();  // the same server again
    EXPECT_EQ(told(), (Names{"projectData", "timeline"}));
    fernhold::Server renamed = world.server;
    renamed.name = "web-1-renamed";
    world.update(renamed);
    EXPECT_EQ(told(), (Names{"server", "projectData", "timeline"}));

    world.pair();
    EXPECT_EQ(told(), (Names{"agent", "timeline"}));
}

// Here no poller takes the place of the old one. The held read ends after its poller is gone and
// must leave no trace.
TEST_F(ServerPageStateTest, APollerDestroyedUnderThePageLeavesItsStateAlone) {
    world.metrics.holdFrom(0);
    ServerPageState& state = make();
    state.start();
    ASSERT_TRUE(spinUntil([&] { return world.metrics.started() == 1; }));
    // The model lets go of the poller before it is destroyed, so that it is not left pointing at a
    // dead object.
    world.model.setPoller(world.project.id, nullptr);
    world.poller.reset();
    world.metrics.openAll();
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(state.poller(), std::nullopt);
    // Still absent, not an empty record: the lost read counts neither as an answer nor as a
    // failure. The server below keeps its last known data.
    EXPECT_FALSE(state.metrics().has_value());
    EXPECT_EQ(state.server().name, "web-1");
}

// The agent always hands over the same four samples, so the number the page keeps depends on the
// range alone.
TEST_F(ServerPageStateTest, MemoryOfAPairedAgentFollowsTheRangeItWasAskedFor) {
    world.pair();
    const fernhold::Instant now = world.clock->now();
    world.agent->onHistory([now](const FakeAgentClient::ReadCall&) {
        fernhold::AgentHistory history;
        for (int hours : {200, 30, 2}) {  // samples 200 h, 30 h and 2 h ago, then one now
            fernhold::AgentHistory::Sample sample;
            sample.t = now - std::chrono::hours(hours);
            // Memory is a fraction here: 1.0, 0.15 and 0.01 for the three older samples. The page
            // shows percent, so the latest 0.63 becomes 63.
            sample.memory = hours / 200.0;
            history.samples.push_back(sample);
        }
        fernhold::AgentHistory::Sample latest;
        latest.t = now;
        latest.memory = 0.63;
        history.samples.push_back(latest);
        return history;
    });
    ServerPageState& state = make(MetricRange::hour);
    QSignalSpy memory(&state, &ServerPageState::memoryChanged);
    state.start();
    ASSERT_TRUE(spinUntil([&] { return memory.count() == 1; }));
    // Of the four samples only the one taken now lies within the hour; the next is already two
    // hours old.
    ASSERT_EQ(state.memory().size(), 1u);
    EXPECT_DOUBLE_EQ(state.memory().front().value, 63);

    // A poll load of the hour held at the agent while the page moves to 7 days: only the 7-day
    // samples may stay, whichever answer comes last.
    const std::size_t asked = world.agent->histories().size();
    // Closed before the poll, so that the hour's read and the week's read are both waiting when
    // the gate opens and may end in either order.
    world.agent->historyGate.close();
    world.poll();
    state.setRange(MetricRange::week);
    ASSERT_TRUE(spinUntil([&] { return world.agent->histories().size() == asked + 2; }));
    world.agent->historyGate.open();
    // One signal came from the start and one comes from the week. The count is checked again after
    // settling, since a hour's answer that was applied would raise a third.
    ASSERT_TRUE(spinUntil([&] { return memory.count() == 2; }));
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(memory.count(), 2);
    EXPECT_EQ(state.memory().size(), 3u);  // 30 h, 2 h and now: 200 h lies outside 7 days
}

// Without a paired agent the page must not even ask: the list of history calls stays empty, not
// just the memory.
TEST_F(ServerPageStateTest, AnUnpairedServerLoadsNoMemory) {
    ServerPageState& state = make();
    state.start();
    ASSERT_TRUE(settle(world));
    EXPECT_TRUE(world.agent->histories().empty());
    EXPECT_TRUE(state.memory().empty());
}

// What counts is whether the snapshot has a Docker section, not what is in it. A section that
// carries only an error still gives the tab, placed between overview and details.
TEST(ServerPageTabsTest, DockerOnlyWhileTheSnapshotHasADockerSection) {
    fernhold::AgentSnapshot plain;
    fernhold::AgentSnapshot errorOnly;
    errorOnly.docker = fernhold::Docker{};
    errorOnly.docker->error = "permission denied";
    fernhold::AgentSnapshot withDocker;
    withDocker.docker = fernhold::Docker{};
    struct Case {
        const char* name;
        std::optional<fernhold::AgentSnapshot> snapshot;
        std::vector<ServerTab> tabs;
    };
    const std::vector<ServerTab> two{ServerTab::overview, ServerTab::details};
    const std::vector<ServerTab> three{ServerTab::overview, ServerTab::docker, ServerTab::details};
    for (const Case& c :
         {Case{"no snapshot", std::nullopt, two}, Case{"no Docker section", plain, two},
          Case{"an error alone", errorOnly, three}, Case{"Docker", withDocker, three}}) {
        EXPECT_EQ(ServerPageState::tabsFor(c.snapshot), c.tabs) << c.name;
    }
}

}  // namespace
}  // namespace corvane::testing
