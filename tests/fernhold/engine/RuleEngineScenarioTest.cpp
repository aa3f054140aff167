// Scenarios over several polls: how identifiers rise, fire, hold and resolve.

#include <gtest/gtest.h>

#include <set>

#include "RuleEngineFixtures.h"
#include "fernhold/engine/RuleEngine.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using namespace fernhold::testing;

/// The one firing alert of the state; a failure and an empty alert when there is not exactly one.
FiringAlert onlyFiring(Polls& polls) {
    auto firing = polls.state().firing();
    if (firing.size() != 1) {
        // ADD_FAILURE is used because the fatal ASSERT macros do not compile in a function that
        // returns a value. Returning an empty alert keeps front() from being called on an empty
        // vector, and the caller's own comparison goes on.
        ADD_FAILURE() << firing.size() << " alerts fire";
        return {};
    }
    return firing.front();
}

// Under the default settings the server has to be seen off on two polls before the alert fires.
// Each case then feeds running polls until it resolves, checking the counters on the way. With
// clearAfter 2 these polls come at 180 and 240 seconds: the first leaves cleared at 1, the second
// resolves.
TEST(RuleEngineScenarioTest, ServerThatStaysOffFiresOnTheSecondPollAndResolvesAfterClearAfter) {
    struct Case {
        int clearAfter;
        int resolvingRunningPoll;  // 1 = the first poll that sees the server running again
    };
    // A clearAfter of 0 behaves like 1, since resolving takes a poll that sees the server running
    // in either case.
    for (const Case& c : {Case{2, 2}, Case{1, 1}, Case{0, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.clearAfter);
        AlertSettings settings = AlertSettings::defaults();
        settings.clearAfter = c.clearAfter;
        Polls polls(settings);

        EXPECT_EQ(polls.run(poll(after(0), {server(42, "web-1", ServerStatus::off)})), Strings{});
        ASSERT_NE(polls.track("serverDown:42"), nullptr);
        EXPECT_EQ(polls.track("serverDown:42")->raised, 1);

        EXPECT_EQ(polls.run(poll(after(60), {server(42, "web-1", ServerStatus::off)})),
                  Strings{"fired serverDown:42 notify"});
        ASSERT_EQ(polls.lastEvents().size(), 1u);
        const FiringAlert alert = polls.lastEvents().front().asFired()->alert;
        // The alert's since is the poll that fired it, 60, not 0, when the server was first seen
        // off.
        EXPECT_EQ(alert, (FiringAlert{"serverDown:42", RuleKind::serverDown, Severity::critical,
                                      "web-1 is off", after(60)}));
        EXPECT_EQ(polls.state().firing(), std::vector<FiringAlert>{alert});

        // A third poll while still off changes nothing visible.
        EXPECT_EQ(polls.run(poll(after(120), {server(42, "web-1", ServerStatus::off)})), Strings{});
        for (int running = 1; running <= c.resolvingRunningPoll; ++running) {
            auto events = polls.run(poll(after(120 + 60 * running), {server(42, "web-1")}));
            if (running < c.resolvingRunningPoll) {
                EXPECT_EQ(events, Strings{});
                EXPECT_EQ(polls.track("serverDown:42")->cleared, running);
                // The first running poll already takes raised back to 0, although the alert is
                // still firing.
                EXPECT_EQ(polls.track("serverDown:42")->raised, 0);
            } else {
                EXPECT_EQ(events, Strings{"resolved serverDown:42"});
            }
        }
        // Resolving removes the track itself, so no counters are left for a later outage to build
        // on.
        EXPECT_TRUE(polls.state().tracks().empty());
    }
}

TEST(RuleEngineScenarioTest, CpuInTheBandNeitherClearsAFiringAlertNorRaisesARisingOne) {
    auto cpuPoll = [](double seconds, std::vector<double> values) {
        PollSnapshot snapshot = poll(after(seconds), {server(1, "web-1")});
        snapshot.metrics[1] = cpuMetrics(readings(after(seconds), std::move(values)));
        return snapshot;
    };
    const std::vector<double> hot(10, 90);
    std::vector<double> edge(10, 90);
    edge[4] = 84;  // lowest reading 84: over 85 - 5, in the band
    std::vector<double> cool(10, 90);
    cool[4] = 80;  // lowest reading exactly 80: below

    Polls polls;
    // One poll is enough to fire, because the ten readings it brings already cover the ten
    // minutes. The memory rule gets one value per poll and has to build up its duration across
    // polls instead.
    EXPECT_EQ(polls.run(cpuPoll(0, hot)), Strings{"fired sustainedCPU:1 notify"});
    EXPECT_EQ(onlyFiring(polls).title, "web-1 CPU above 85% for 10 min");
    EXPECT_EQ(polls.run(cpuPoll(60, edge)), Strings{});
    EXPECT_EQ(polls.run(cpuPoll(120, cool)), Strings{});
    EXPECT_EQ(polls.track("sustainedCPU:1")->cleared, 1);
    // The band poll in between starts the clear count again.
    EXPECT_EQ(polls.run(cpuPoll(180, edge)), Strings{});
    EXPECT_EQ(polls.track("sustainedCPU:1")->cleared, 0);
    // This takes cleared from 0 to 1, and the next cool poll takes it to 2. Had the band poll at
    // 180 left the count at 1, the alert would have resolved here already.
    EXPECT_EQ(polls.run(cpuPoll(240, cool)), Strings{});
    EXPECT_EQ(polls.run(cpuPoll(300, cool)), Strings{"resolved sustainedCPU:1"});

    // A poll without enough readings counts as no observation.
    EXPECT_EQ(polls.run(cpuPoll(360, hot)), Strings{"fired sustainedCPU:1 notify"});
    // Eight readings of 90 are hot but too few to judge, and for a firing CPU alert that still
    // moves the clear count on: this poll makes it 1 and the empty one makes it 2, which resolves.
    EXPECT_EQ(polls.run(cpuPoll(420, std::vector<double>(8, 90))), Strings{});
    EXPECT_EQ(polls.run(cpuPoll(480, {})), Strings{"resolved sustainedCPU:1"});
}

PollSnapshot memoryPoll(double seconds, std::int64_t usedPercent) {
    PollSnapshot snapshot = poll(after(seconds), {server(7, "web-1")});
    snapshot.agents[7] = answered(agentSnapshot(usedPercent));
    return snapshot;
}

TEST(RuleEngineScenarioTest, MemoryFiresOnlyOnceItStayedAboveForItsDuration) {
    Polls polls;
    // Ten polls from 0 to 540 seconds stay short of the rule's ten minutes. The alert fires at
    // 600, when the time since aboveSince first reaches the duration, and its since is 600, not
    // the start of the run.
    for (int seconds = 0; seconds < 600; seconds += 60) {
        EXPECT_EQ(polls.run(memoryPoll(seconds, 95)), Strings{}) << seconds;
    }
    EXPECT_EQ(polls.track("memory:7")->raised, 10);
    EXPECT_EQ(polls.track("memory:7")->aboveSince, after(0));
    EXPECT_EQ(polls.run(memoryPoll(600, 95)), Strings{"fired memory:7 notify"});
    EXPECT_EQ(onlyFiring(polls), (FiringAlert{"memory:7", RuleKind::memory, Severity::warning,
                                              "web-1 memory above 90% for 10 min", after(600)}));
    // A later, higher reading does not change the firing alert.
    EXPECT_EQ(polls.run(memoryPoll(660, 99)), Strings{});
    EXPECT_EQ(onlyFiring(polls).since, after(600));
}

// A poll in the band drops a track that is still rising, whereas a firing alert is kept through
// it. The run begins anew at 360, so the alert comes at 960, 600 seconds later, and not at 600 as
// it would without the dip.
TEST(RuleEngineScenarioTest, MemoryBandPollStartsTheRunOver) {
    Polls polls;
    for (int seconds = 0; seconds < 300; seconds += 60) {
        EXPECT_EQ(polls.run(memoryPoll(seconds, 95)), Strings{});
    }
    EXPECT_EQ(polls.run(memoryPoll(300, 88)), Strings{});  // over 0.9 - 0.03: band
    EXPECT_EQ(polls.track("memory:7"), nullptr);
    for (int seconds = 360; seconds < 960; seconds += 60) {
        EXPECT_EQ(polls.run(memoryPoll(seconds, 95)), Strings{}) << seconds;
    }
    EXPECT_EQ(polls.run(memoryPoll(960, 95)), Strings{"fired memory:7 notify"});
}

TEST(RuleEngineScenarioTest, SwitchingARuleOffResolvesItsAlertsBeforeAnyOtherEvent) {
    auto containerPoll = [](double seconds, int failures) {
        PollSnapshot snapshot = poll(after(seconds), {server(1, "web-1"), server(2, "db-1")});
        AgentSnapshot inside = agentSnapshot();
        inside.docker = Docker{};
        auto unhealthy = container("api");
        unhealthy.health = "unhealthy";
        inside.docker->containers = {container("worker", "restarting"), unhealthy};
        snapshot.agents[1] = answered(inside);
        // The number of failures is part of the report, so silent(3) fires agentUnreachable on the
        // first poll that carries it. The engine need not have seen failures 1 and 2.
        snapshot.agents[2] = failures > 0 ? silent(failures) : answered(agentSnapshot());
        return snapshot;
    };
    Polls polls;
    EXPECT_EQ(polls.run(containerPoll(0, 0)),
              (Strings{"fired container:api:1 notify", "fired container:worker:1 notify"}));

    AlertSettings settings = AlertSettings::defaults();
    for (auto& rule : settings.rules) {
        if (rule.kind == RuleKind::container) {
            rule.enabled = false;
        }
    }
    // The container tracks outlive the change of settings, and their resolutions come with the
    // next poll. That poll still reports both containers as bad, which shows that the switch ends
    // the alerts and not a recovery.
    polls.setSettings(settings);
    // The agent of server 2 stops answering on the same poll: its event sorts before
    // "container:", yet comes after the resolutions of the switched-off rule.
    auto events = polls.run(containerPoll(60, 3));
    ASSERT_EQ(events.size(), 3u);
    // Comparing as a set leaves the order of the two resolutions open; what is fixed is that both
    // come before events[2].
    EXPECT_EQ(std::set<std::string>(events.begin(), events.begin() + 2),
              (std::set<std::string>{"resolved container:api:1", "resolved container:worker:1"}));
    EXPECT_EQ(events[2], "fired agentUnreachable:2 notify");
    EXPECT_EQ(polls.track("container:api:1"), nullptr);
    EXPECT_EQ(polls.track("container:worker:1"), nullptr);
    // The containers are still bad and the agent still silent, but the container rule is off and
    // agentUnreachable already fires, so there is nothing new to report.
    EXPECT_EQ(polls.run(containerPoll(120, 4)), Strings{});
}

TEST(RuleEngineScenarioTest, ServerOverrideOffResolvesThatServersAlertsOnly) {
    Polls polls;
    auto bothOff =
        poll(after(0), {server(1, "a", ServerStatus::off), server(2, "b", ServerStatus::off)});
    polls.run(bothOff);
    bothOff.time = after(60);
    EXPECT_EQ(polls.run(bothOff),
              (Strings{"fired serverDown:1 notify", "fired serverDown:2 notify"}));

    AlertSettings settings = AlertSettings::defaults();
    // Mode off works for one server as a disabled rule does for all: the alert resolves on the
    // very next poll, although the server is still off. Server 1 has no override and keeps firing.
    settings.servers[2] = ServerAlertOverride{ServerAlertOverride::Mode::off, {}};
    polls.setSettings(settings);
    bothOff.time = after(120);
    EXPECT_EQ(polls.run(bothOff), Strings{"resolved serverDown:2"});
    EXPECT_EQ(polls.state().firing().size(), 1u);
}

TEST(RuleEngineScenarioTest, SnoozeAndDeliveryDecideTheNotifyFlag) {
    struct Case {
        const char* name;
        Delivery delivery;
        std::optional<double> snoozedUntil;  // seconds after the poll
        bool notify;
    };
    const Case cases[] = {
        {"push", Delivery::push, std::nullopt, true},
        {"banner", Delivery::banner, std::nullopt, false},
        {"snoozed past now", Delivery::push, 0.000001, false},
        {"snooze ends exactly now", Delivery::push, 0, true},
        {"snooze ended", Delivery::push, -60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuleConfig rule = defaultRule(RuleKind::serverDown);
        // A threshold of 1 lets the first poll fire, so each case needs just one.
        rule.threshold = 1;
        rule.delivery = c.delivery;
        Polls polls(withRule(AlertSettings::defaults(), rule));
        // This asks whether a snooze is given, not whether its offset is nonzero: 0 is a snooze
        // that ends at the moment of the poll. The end is exclusive, so at 600 a snooze until 600
        // notifies, while one that lasts a microsecond longer does not.
        if (c.snoozedUntil) {
            polls.state().snooze("serverDown:5", after(600 + *c.snoozedUntil));
        }
        polls.run(poll(after(600), {server(5, "db-1", ServerStatus::off)}));
        ASSERT_EQ(polls.lastEvents().size(), 1u);
        EXPECT_EQ(polls.lastEvents().front().asFired()->notify, c.notify);
        // Fired either way: it shows among the firing alerts.
        EXPECT_EQ(polls.state().firing().size(), 1u);
    }
}

TEST(RuleEngineScenarioTest, QuietHoursSuppressOnlyTheNotificationInTheEnginesCalendar) {
    AlertSettings settings =
        withRule(AlertSettings::defaults(),
                 RuleConfig{RuleKind::serverDown, true, 1, 0, {}, Delivery::push});
    settings.quietHours = QuietHours{1320, 420};  // 22:00 to 07:00
    // 21:30 UTC is 23:30 in Berlin's summer time.
    const Instant evening = noon + std::chrono::minutes(570);
    struct Case {
        const char* zone;
        bool notify;
    };
    // Both zones get the same instant, and the calendar alone decides. The quiet span wraps past
    // midnight: 23:30 in Berlin is minute 1410, past the start at 1320, so it is quiet; 21:30 in
    // UTC is minute 1290, before the start, so it notifies.
    for (const Case& c : {Case{"Europe/Berlin", false}, Case{"UTC", true}}) {
        SCOPED_TRACE(c.zone);
        Polls polls(settings, Calendar(c.zone));
        EXPECT_EQ(polls.run(poll(evening, {server(3, "web-3", ServerStatus::off)})),
                  Strings{c.notify ? "fired serverDown:3 notify" : "fired serverDown:3 quiet"});
        EXPECT_EQ(polls.state().firing().size(), 1u);
    }
}

TEST(RuleEngineScenarioTest, AgentReportWithoutSnapshotLeavesItsServersAgentAlertsAlone) {
    AlertSettings settings = withRule(
        AlertSettings::defaults(), RuleConfig{RuleKind::memory, true, 0.9, 0, {}, Delivery::push});
    Polls polls(settings);
    PollSnapshot first = poll(after(0), {server(7, "web-1")});
    first.agents[7] = answered(agentSnapshot(95, {disk("/", 95, 5)}));
    // The root file system sorts before memory in identifier order.
    EXPECT_EQ(polls.run(first), (Strings{"fired diskSpace:/:7 notify", "fired memory:7 notify"}));
    // This copies the map, so the tracks of the first poll can still be compared after later runs
    // have changed the state.
    const auto tracksBefore = polls.state().tracks();

    for (int poll2 = 1; poll2 <= 3; ++poll2) {
        PollSnapshot unanswered = poll(after(60 * poll2), {server(7, "web-1")});
        unanswered.agents[7] = silent(poll2);
        auto events = polls.run(unanswered);
        if (poll2 < 3) {
            EXPECT_EQ(events, Strings{});
        } else {
            EXPECT_EQ(events, Strings{"fired agentUnreachable:7 notify"});
        }
        // Whole tracks are compared, clear counts included: a report without a snapshot does not
        // count as a clear poll, however many follow each other.
        EXPECT_EQ(polls.state().tracks().at("memory:7"), tracksBefore.at("memory:7"));
        EXPECT_EQ(polls.state().tracks().at("diskSpace:/:7"), tracksBefore.at("diskSpace:/:7"));
    }

    // Once the report is gone (agent removed), the alerts start clearing.
    PollSnapshot removed = poll(after(240), {server(7, "web-1")});
    // With no report for server 7, none of the three alerts has an observation. This is their
    // first clear poll, and the one at 300 is the second, which resolves them together in
    // identifier order.
    EXPECT_EQ(polls.run(removed), Strings{});
    EXPECT_EQ(polls.track("memory:7")->cleared, 1);
    removed.time = after(300);
    EXPECT_EQ(polls.run(removed), (Strings{"resolved agentUnreachable:7", "resolved diskSpace:/:7",
                                           "resolved memory:7"}));
}

TEST(RuleEngineScenarioTest, UnexpectedChangesFireFromTheSecondPollAndResolveOnTheNext) {
    Polls polls;
    PollSnapshot snapshot = poll(after(0), {server(1, "web-1")});
    snapshot.actions = {action(900, "rebuild_server", after(-600), 1)};
    // The first poll has nothing to compare with, so it reports no change and just sets the
    // baseline for the next one.
    EXPECT_EQ(polls.run(snapshot), Strings{});
    EXPECT_EQ(polls.state().newestAction(), after(-600));

    snapshot.time = after(60);
    snapshot.servers.push_back(server(2, "web-2"));
    snapshot.actions.push_back(action(901, "rebuild_server", after(30), 1));
    // Action 901 started at 30, later than the recorded -600, and server 2 is not in the recorded
    // inventory, so both fire at once. Action 900 is still in the list but no newer than the
    // record, and stays silent.
    EXPECT_EQ(polls.run(snapshot), (Strings{"fired unexpectedChange:rebuild901 notify",
                                            "fired unexpectedChange:server+2 notify"}));
    std::set<std::string> titles;
    for (const auto& alert : polls.state().firing()) {
        EXPECT_EQ(alert.severity, Severity::info);
        titles.insert(alert.title);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"New server web-2", "web-1 was rebuilt"}));

    snapshot.time = after(120);
    // The same servers and actions come again, but they now belong to the baseline and are no
    // change any more. One such poll resolves these alerts, where the CPU and memory alerts above
    // need two under the default settings.
    EXPECT_EQ(polls.run(snapshot), (Strings{"resolved unexpectedChange:rebuild901",
                                            "resolved unexpectedChange:server+2"}));
    snapshot.time = after(180);
    EXPECT_EQ(polls.run(snapshot), Strings{});
}

TEST(RuleEngineScenarioTest, FiringBudgetIsLeftAloneOnPollsWithoutACostForecast) {
    AlertSettings settings = AlertSettings::defaults();
    settings.budget = Decimal(100);
    Polls polls(settings);
    PollSnapshot snapshot = poll(after(0), {});
    snapshot.costForecast = Decimal(150);
    EXPECT_EQ(polls.run(snapshot), Strings{"fired budget quiet"});  // banner by default
    EXPECT_EQ(onlyFiring(polls).title, "Forecast is above your monthly budget");

    const auto firing = polls.state().tracks().at("budget");
    // A missing forecast leaves the budget unjudged, unlike missing CPU readings, which count
    // towards clearing. The track must come through three such polls unchanged; then 50 against a
    // budget of 100 clears it at 240 and resolves it at 300.
    snapshot.costForecast.reset();
    for (int i = 1; i <= 3; ++i) {
        snapshot.time = after(60 * i);
        EXPECT_EQ(polls.run(snapshot), Strings{});
        EXPECT_EQ(polls.state().tracks().at("budget"), firing);
    }
    snapshot.costForecast = Decimal(50);
    snapshot.time = after(240);
    EXPECT_EQ(polls.run(snapshot), Strings{});
    snapshot.time = after(300);
    EXPECT_EQ(polls.run(snapshot), Strings{"resolved budget"});
}

TEST(RuleEngineScenarioTest, TheFirstObservationOfAnIdentifierIsTheOneJudged) {
    Polls polls;
    PollSnapshot snapshot = poll(after(0), {server(4, "web-4")});
    // Two file systems reported at the same mount point.
    snapshot.agents[4] = answered(agentSnapshot(40, {disk("/", 95, 5), disk("/", 10, 90)}));
    EXPECT_EQ(polls.run(snapshot), Strings{"fired diskSpace:/:4 notify"});
    EXPECT_EQ(onlyFiring(polls).title, "web-4: / is 95% full");

    // Both disks share the identifier diskSpace:/:4. With their order turned round, the 10% one is
    // judged and the 95% one ignored, so the firing alert gets its first clear poll.
    snapshot.agents[4] = answered(agentSnapshot(40, {disk("/", 10, 90), disk("/", 95, 5)}));
    snapshot.time = after(60);
    EXPECT_EQ(polls.run(snapshot), Strings{});
    EXPECT_EQ(polls.track("diskSpace:/:4")->cleared, 1);
}

TEST(RuleEngineScenarioTest, EvaluateLeavesTheGivenStateAndKeepsTimesMovingForward) {
    RuleEngine engine(AlertSettings::defaults(), Calendar::utc());
    AlertState state;
    state.snooze("serverDown:1", after(3600));
    const AlertState before = state;

    PollSnapshot snapshot = poll(after(0), {server(1, "web-1", ServerStatus::off)});
    // The next state is returned and the given one left as it was, so a caller has to pass each
    // result on. Giving the original state to the poll at 60 would make it the first sighting of
    // the outage, and nothing would fire.
    auto first = engine.evaluate(snapshot, state);
    EXPECT_EQ(state, before);
    EXPECT_EQ(first.state.lastPoll(), after(0));
    EXPECT_EQ(first.state.newestAction(), std::nullopt);
    EXPECT_EQ(first.state.snoozed(), before.snoozed());
    EXPECT_EQ(first.state.inventory()->servers,
              (std::map<std::int64_t, std::string>{{1, "web-1"}}));

    snapshot.time = after(60);
    snapshot.actions = {action(1, "poweron", after(-100), 1), action(2, "reboot", after(-50), 1)};
    auto second = engine.evaluate(snapshot, first.state);
    EXPECT_EQ(second.state.newestAction(), after(-50));
    EXPECT_EQ(second.state.lastPoll(), after(60));
    // Snoozed: it fires without a notification.
    EXPECT_EQ(describe(second.events), Strings{"fired serverDown:1 quiet"});

    snapshot.time = after(120);
    snapshot.actions = {action(3, "poweron", after(-3000), 1)};
    auto third = engine.evaluate(snapshot, second.state);
    // An older action must not pull the record back from -50 to -3000, or actions between the two
    // could be taken for new on a later poll.
    EXPECT_EQ(third.state.newestAction(), after(-50));
    EXPECT_EQ(third.state.lastPoll(), after(120));
}

TEST(RuleEngineScenarioTest, TracksReadFromAStateAreJudgedAndUnknownKindsOfThisPollKept) {
    // A storage-box alert firing from an earlier poll: polls without storage boxes leave it.
    nlohmann::json alert = {{"id", "storageBox:9"},
                            {"kind", "storageBox"},
                            {"severity", "critical"},
                            {"title", "backups is 91% full"},
                            {"since", referenceSeconds(after(-600))}};
    AlertState state = stateFromJson(
        {{"tracks",
          {{"storageBox:9",
            {{"kind", "storageBox"}, {"raised", 4}, {"cleared", 0}, {"alert", alert}}},
           {"trafficQuota:3",
            {{"kind", "trafficQuota"}, {"serverID", 3}, {"raised", 2}, {"cleared", 0}}}}}});
    RuleEngine engine(AlertSettings::defaults(), Calendar::utc());
    auto result = engine.evaluate(poll(after(0), {}), state);
    EXPECT_EQ(describe(result.events), Strings{});
    // Comparing the whole track shows that the clear count has not moved either: for a storage
    // box, as for the budget, a poll without the data is no sign of recovery.
    EXPECT_EQ(result.state.tracks().at("storageBox:9"), state.tracks().at("storageBox:9"));
    // A rising traffic identifier without an observation is dropped.
    EXPECT_FALSE(result.state.tracks().contains("trafficQuota:3"));
}

}  // namespace
}  // namespace fernhold
