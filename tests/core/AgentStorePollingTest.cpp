/*
 * Drives the store's poll with a fake agent, keyring, defaults and clock, and checks which servers
 * are read, when pairing is tried and what a read changes. A poll of a paired server tries a
 * waiting key rotation, reads a snapshot, updates the server's state and link, and fetches uptime
 * history when that is due. An unpaired running server gets a pairing attempt instead, which goes
 * on after the poll has returned. Time moves only through the fake clock, so the tests can step
 * exactly onto each interval's limit. Calls recorded by the fake agent are compared with a count
 * taken beforehand, since pairing itself already reads a snapshot and a history.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/AgentStoreFixture.h"
#include "corvane/core/AgentStore.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using namespace std::chrono_literals;
using Kind = fernhold::AgentError::Kind;
using Polling = AgentStoreFixture;

fernhold::Instant hourAt(std::int64_t seconds) {
    return fernhold::Instant(std::chrono::seconds(seconds));
}

TEST_F(Polling, OnlyLinkedServersOfTheProjectInTheListAreAsked) {
    make();
    pair(7);
    pair(8, otherProject);
    const auto asked = agent->snapshots().size();
    // Keys whose tail is no server number.
    defaults->values["agentLinks"]
                    [(project.toString(QUuid::WithoutBraces).toUpper() + ":abc").toStdString()] =
        defaults->values["agentLinks"][keyOf(7).toStdString()];
    // The second broken key ends right after the colon, so its tail is empty rather than a word.
    defaults->values["agentLinks"]
                    [(project.toString(QUuid::WithoutBraces).toUpper() + ":").toStdString()] =
        defaults->values["agentLinks"][keyOf(7).toStdString()];
    // The links were edited in the defaults behind the store's back, so a new store has to read
    // them.
    make();
    // Server 8 is linked only in the other project and server 9 nowhere, while server 7 is linked
    // but not in the list. Each of the three misses one condition, so nothing is read.
    auto reports = poll({serverOf(8), serverOf(9)});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(agent->snapshots().size(), asked);
    EXPECT_TRUE(agent->pairs().size() == 2u);
}

TEST_F(Polling, AStoppedServerIsReportedWithoutAReadAndKeepsItsState) {
    make();
    pair(7);
    auto states = store->states();
    // The edit is made on a copy and takes effect only through setStates.
    states[keyOf(7)].problem = AgentProblem::agent(Kind::refused);
    states[keyOf(7)].failures = 2;
    store->setStates(states);
    const auto asked = agent->snapshots().size();
    auto reports = poll({serverOf(7, false)});
    // The size must be checked before the next line, because operator[] would insert an empty
    // report and so match the expected value by itself.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[7], fernhold::AgentReport{});
    EXPECT_EQ(agent->snapshots().size(), asked);
    EXPECT_EQ(store->state(project, 7)->failures, 2);
    EXPECT_TRUE(store->state(project, 7)->snapshot);
}

TEST_F(Polling, PairingAttemptsAreSpacedTwentySecondsApart) {
    make();
    prepare(7);
    agent->onPair(
        [](const auto&) -> fernhold::AgentPairing { throw fernhold::AgentError::refused(); });
    auto attempts = [&] { return agent->pairs().size(); };

    poll({serverOf(7, false)});  // not running: no attempt
    EXPECT_EQ(attempts(), 0u);
    // The report map is empty because poll does not wait for the pairing it starts; its outcome is
    // awaited below through the state.
    EXPECT_TRUE(poll({serverOf(7)}).empty());  // no state: at once
    // The state is tested for presence first, as there is none until the attempt has ended.
    ASSERT_TRUE(spinUntil(
        [&] { return store->state(project, 7) && store->state(project, 7)->failures == 1; }));
    EXPECT_EQ(attempts(), 1u);
    EXPECT_EQ(store->state(project, 7)->lastAttempt, clock->now());

    clock->advance(19s);
    poll({serverOf(7)});
    // The condition is never true, so this just runs for 50 ms and gives a wrongly started attempt
    // time to show up.
    spinUntil([] { return false; }, 50ms);
    EXPECT_EQ(attempts(), 1u);

    // 19 s and 1 s make exactly 20 s since the last attempt, so the limit itself already allows
    // the next one.
    clock->advance(1s);
    poll({serverOf(7)});
    ASSERT_TRUE(spinUntil([&] { return store->state(project, 7)->failures == 2; }));
    EXPECT_EQ(attempts(), 2u);
}

TEST_F(Polling, FailuresAreCountedUntilTheNextGoodRead) {
    make();
    pair(7);
    std::atomic<bool> failing{true};
    agent->onSnapshot([&](const auto&) {
        if (failing) {
            throw fernhold::AgentError::timedOut();
        }
        return agentSnapshot("0.2.0", 7);
    });
    for (int round = 1; round <= 3; ++round) {
        // Each failed read adds one, so the reports carry 1, 2 and 3; the first good read sets the
        // count back to 0.
        auto reports = poll({serverOf(7)});
        EXPECT_EQ(reports[7].failures, round);
        EXPECT_FALSE(reports[7].current);
    }
    auto state = *store->state(project, 7);
    EXPECT_EQ(state.problem, AgentProblem::agent(Kind::timedOut));
    EXPECT_TRUE(state.snapshot);  // the last good one stays

    failing = false;
    auto reports = poll({serverOf(7)});
    EXPECT_EQ(reports[7].failures, 0);
    ASSERT_TRUE(reports[7].current);
    EXPECT_EQ(reports[7].current->host.serverID, 7);
    EXPECT_FALSE(store->state(project, 7)->problem);
}

TEST_F(Polling, SnapshotsOfAnotherServerAreRefusedAndBringNoHistory) {
    make();
    pair(7);
    const auto fetched = agent->histories().size();
    // Without this step the unchanged history count below would prove nothing, as the fetch would
    // not be due anyway.
    clock->advance(1h);  // the history would be due
    agent->onSnapshot([](const auto&) { return agentSnapshot("0.2.0", 99); });
    auto reports = poll({serverOf(7)});
    EXPECT_FALSE(reports[7].current);
    EXPECT_EQ(reports[7].failures, 1);
    EXPECT_EQ(store->state(project, 7)->problem, AgentProblem::otherServer(99));
    EXPECT_EQ(agent->histories().size(), fetched);
}

TEST_F(Polling, ANewAgentVersionIsSavedAndTheSameOneIsNot) {
    make();
    pair(7);
    // Pairing has already saved the link, so later writes are measured from here.
    const int writes = defaults->writes["agentLinks"];
    poll({serverOf(7)});
    EXPECT_EQ(defaults->writes["agentLinks"], writes);
    agent->onSnapshot([](const auto&) { return agentSnapshot("0.5.0"); });
    poll({serverOf(7)});
    EXPECT_EQ(defaults->writes["agentLinks"], writes + 1);
    EXPECT_EQ(defaults->values["agentLinks"][keyOf(7).toStdString()]["version"], "0.5.0");
}

TEST_F(Polling, HistoryIsFetchedEveryFifteenMinutesAndMergedIntoTheUptimeFile) {
    make();
    const auto now = clock->now();
    const std::int64_t hour = 1'800'000'000 - 3600;  // an hour before the clock's start
    // 32 days before the counted hour, and so outside the 31 days that are kept.
    const std::int64_t ancient = hour - 32 * 24 * 3600;
    std::atomic<int> minutes{30};
    std::atomic<bool> broken{false};
    agent->onHistory([&](const auto&) {
        if (broken) {
            throw fernhold::AgentError::unreachable();
        }
        fernhold::AgentHistory history;
        history.time = clock->now() + 1h;  // the agent's clock runs ahead
        history.coverageStart = hourAt(hour);
        history.hours = {{hour, minutes.load()}, {ancient, 60}};
        return history;
    });
    pair(7);
    ASSERT_EQ(agent->histories().size(), 1u);
    EXPECT_EQ(agent->histories()[0].since, now - 31 * 24h);
    auto record = *store->uptime(project, 7);
    EXPECT_EQ(record.asOf, now);  // not the agent's time ahead of ours
    EXPECT_EQ(record.hours.at(hour), 30);

    // Exactly 900 s after the first fetch is still too early; the one second added below makes it
    // due.
    clock->advance(900s);
    poll({serverOf(7)});
    EXPECT_EQ(agent->histories().size(), 1u);

    clock->advance(1s);
    minutes = 45;
    poll({serverOf(7)});
    ASSERT_EQ(agent->histories().size(), 2u);
    // The second fetch starts two hours before the first one, so it covers the hour already stored
    // again.
    EXPECT_EQ(agent->histories()[1].since, now - 2h);
    record = *store->uptime(project, 7);
    // A fetched hour replaces the stored one: 30 becomes 45, not 75.
    EXPECT_EQ(record.hours.at(hour), 45);
    EXPECT_FALSE(record.hours.contains(ancient));  // older than 31 days
    EXPECT_EQ(record.asOf, clock->now());

    // A failed fetch is retried at the next read.
    clock->advance(901s);
    broken = true;
    poll({serverOf(7)});
    // Both polls happen at the same clock time, yet each tries the fetch, taking the count from 2
    // to 4. The failure leaves the record and its asOf as they were.
    poll({serverOf(7)});
    EXPECT_EQ(agent->histories().size(), 4u);
    EXPECT_EQ(*store->uptime(project, 7), record);

    // The file holds what a restarted store reads.
    make();
    EXPECT_EQ(store->uptime(project, 7), record);
    EXPECT_TRUE(folder->files[QStringLiteral("agent-uptime.json")].contains("\"hours\":["));
}

TEST_F(Polling, AMissingKeyIsNoKeyButALockedKeyringChangesNothing) {
    make();
    pair(7);
    secrets->items.clear();
    secrets->unavailable = true;
    // A new store has no cached key and must ask the locked keyring.
    make();
    const auto asked = agent->snapshots().size();
    EXPECT_TRUE(poll({serverOf(7)}).empty());
    EXPECT_FALSE(store->state(project, 7));

    secrets->unavailable = false;
    // The same store now finds the keyring open but empty. The earlier failed lookup was not
    // remembered as a missing key, and only this answer sets the problem.
    EXPECT_TRUE(poll({serverOf(7)}).empty());
    EXPECT_EQ(store->state(project, 7)->problem, AgentProblem::noKey());
    EXPECT_EQ(agent->snapshots().size(), asked);
}

TEST_F(Polling, AWaitingRotationIsTriedBeforeTheRead) {
    make();
    pair(7);
    ASSERT_TRUE(await(store->startRotation(project, 7)));
    const std::string pending = *secret(keyOf(7) + ":next");
    poll({serverOf(7)});
    EXPECT_EQ(agent->pairs().back().token, pending);
    // The read already carries the new key, so the rotation was completed before it and not just
    // started.
    EXPECT_EQ(agent->snapshots().back().token, pending);
    EXPECT_FALSE(store->link(project, 7)->rotating);
}

TEST_F(Polling, ContainerHistoryAsksThePairedAgentAndGivesNoneOnAnyFailure) {
    make();
    const auto since = hourAt(1765706400);
    auto read = [&](std::int64_t server) {
        auto future = store->containerHistory(project, server, QStringLiteral("web"), since);
        EXPECT_TRUE(await(future));
        return future.result();
    };
    // No link.
    EXPECT_FALSE(read(7));
    // A link that is not paired yet.
    prepare(7);
    EXPECT_FALSE(read(7));
    EXPECT_TRUE(agent->containerHistories().empty());

    pair(7);
    fernhold::ContainerHistory history;
    history.step = 60;
    history.samples.push_back({since, 2.5, 1024});
    agent->onContainerHistory([&](const auto&) { return history; });
    EXPECT_EQ(read(7), history);
    ASSERT_EQ(agent->containerHistories().size(), 1u);
    EXPECT_EQ(agent->containerHistories()[0].container, "web");
    EXPECT_EQ(agent->containerHistories()[0].since, since);
    EXPECT_EQ(agent->containerHistories()[0].fingerprint, "f1");

    agent->onContainerHistory(
        [](const auto&) -> fernhold::ContainerHistory { throw fernhold::AgentError::timedOut(); });
    EXPECT_FALSE(read(7));

    // The key went missing from the keyring.
    agent->onContainerHistory([&](const auto&) { return history; });
    // The store keeps a key it has loaded, so the keyring is emptied and the store restarted; the
    // working callback leaves the missing key as the only cause.
    secrets->items.clear();
    make();
    EXPECT_FALSE(read(7));
}

}  // namespace
}  // namespace corvane
