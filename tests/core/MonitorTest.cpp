// The monitor's first poller, poll loop, price list, power follow-ups, sleep, lock and agents; the
// environments of its alerts are in MonitorEnvironmentTest.cpp, its token reads in
// MonitorTokensTest.cpp.

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "core/MonitorFixture.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/AppSettings.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/Project.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/UptimeStore.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using fernhold::HetznerError;
using fernhold::ServerStatus;
using fernhold::TokenAccess;

class MonitorTest : public MonitorFixture {};

fernhold::Pricing pricingIn(const std::string& currency) {
    fernhold::Pricing pricing;
    pricing.currency = currency;
    return pricing;
}

TEST_F(MonitorTest, WithoutProjectsNothingRunsUntilTheFirstProjectArrives) {
    start();
    EXPECT_TRUE(monitor->pollers().empty());
    EXPECT_FALSE(monitor->looping());
    EXPECT_FALSE(monitor->notifier().requested());
    EXPECT_TRUE(armedTimers().empty());

    QUuid shop = addProject("Shop");
    settle();
    ASSERT_NE(monitor->poller(shop), nullptr);
    EXPECT_TRUE(monitor->notifier().requested());
    EXPECT_EQ(api(shop).count(Endpoint::servers), 1);  // polled at once
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].token, "token-Shop");
}

TEST_F(MonitorTest, RemovingTheLastProjectDuringAPassLeavesNoLoopBehind) {
    QUuid shop = addProject("Shop");
    start();
    api(shop).hold(Endpoint::servers);
    nextPassStarted();
    ASSERT_TRUE(spinUntil([&] { return api(shop).waiting(Endpoint::servers) == 1; }));

    ASSERT_NO_THROW(resultOf(store->remove(shop)));
    EXPECT_TRUE(monitor->pollers().empty());
    EXPECT_FALSE(monitor->looping());

    // The pass that was under way ends, and arms nothing.
    api(shop).release(Endpoint::servers);
    ASSERT_TRUE(spinUntil([&] { return !api(shop).waiting(Endpoint::servers); }));
    ASSERT_TRUE(waitUntilIdle({&ioPool()}));
    EXPECT_TRUE(armedTimers().empty());
}

TEST_F(MonitorTest, ARestartDuringAPassPollsAtOnceAndTheOldPassArmsNothingOfItsOwn) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");
    start();
    api(shop).hold(Endpoint::servers);
    nextPassStarted();
    ASSERT_TRUE(spinUntil([&] { return api(shop).waiting(Endpoint::servers) == 1; }));
    // Blog's poll of that pass has ended (a poll asked for while one runs would join it).
    ASSERT_TRUE(spinUntil([&] {
        return api(blog).count(Endpoint::servers) == 2 && !monitor->poller(blog)->isLoading();
    }));

    // A new interval restarts the loop: the new loop's pass polls Blog at once (Shop is still
    // refreshing and ignores it) and then waits on its timer, while the old pass still waits for
    // Shop.
    settings->modify([](AppSettings& s) { s.pollInterval = 120; });
    settle();
    EXPECT_EQ(api(blog).count(Endpoint::servers), 3);
    EXPECT_EQ(loopTimer().interval(), 120'000);

    // Another interval restarts it again, and this loop's pass waits for Blog. The first pass
    // ends meanwhile and arms nothing: the wait is the newest loop's alone, after its pass.
    api(blog).hold(Endpoint::servers);
    settings->modify([](AppSettings& s) { s.pollInterval = 30; });
    ASSERT_TRUE(spinUntil([&] { return api(blog).waiting(Endpoint::servers) == 1; }));
    EXPECT_FALSE(loopTimer().isActive());
    api(shop).release(Endpoint::servers);
    ASSERT_TRUE(spinUntil([&] { return !monitor->poller(shop)->isLoading(); }));
    deliverPosted();  // Blog's poll still waits on the pool

    EXPECT_TRUE(armedTimers().empty());
    api(blog).release(Endpoint::servers);
    settle();
    EXPECT_EQ(loopTimer().interval(), 30'000);
    EXPECT_EQ(armedTimers().size(), 1u);
}

TEST_F(MonitorTest, AnExpiryOfTheTimerArmedBeforeARestartStartsNoPass) {
    QUuid shop = addProject("Shop");
    start();
    // The new loop's pass waits for Shop; the timer the old loop armed was stopped.
    api(shop).hold(Endpoint::servers);
    settings->modify([](AppSettings& s) { s.pollInterval = 120; });
    ASSERT_TRUE(spinUntil([&] { return api(shop).waiting(Endpoint::servers) == 1; }));
    ASSERT_FALSE(loopTimer().isActive());

    // An expiry of the old loop's timer that comes all the same carries the old loop's
    // generation: it starts no pass, and so arms no wait before the new loop's pass has ended.
    QMetaObject::invokeMethod(&loopTimer(), "timeout", Qt::DirectConnection);
    deliverPosted();
    EXPECT_FALSE(loopTimer().isActive());

    api(shop).release(Endpoint::servers);
    settle();
    EXPECT_EQ(loopTimer().interval(), 120'000);
    EXPECT_EQ(armedTimers().size(), 1u);
    EXPECT_EQ(api(shop).count(Endpoint::servers), 2);
}

TEST_F(MonitorTest, TheIntervalIsReadAgainInEveryCycle) {
    QUuid shop = addProject("Shop");
    start();
    EXPECT_EQ(loopTimer().interval(), 60'000);

    struct Case {
        double stored;
        int waitMs;
    };
    for (const Case& c :
         {Case{120, 120'000}, Case{30, 30'000}, Case{10, 30'000}, Case{-5, 30'000},
          Case{std::numeric_limits<double>::quiet_NaN(), 30'000}, Case{300, 300'000}}) {
        SCOPED_TRACE(c.stored);
        settings->modify([&](AppSettings& s) { s.pollInterval = c.stored; });
        settle();
        const int before = api(shop).count(Endpoint::servers);
        nextPass();
        EXPECT_EQ(api(shop).count(Endpoint::servers), before + 1);
        EXPECT_EQ(loopTimer().interval(), c.waitMs);
    }
}

TEST_F(MonitorTest, BetweenPassesTheLoopsTimerIsTheOnlyOneArmed) {
    addProject("Shop");
    addProject("Blog");
    addProject("Docs");
    start();
    nextPass();
    auto armed = armedTimers();
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0], &loopTimer());
    EXPECT_TRUE(loopTimer().isSingleShot());
}

class MonitorSleepTest : public MonitorFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(MonitorSleepTest, SleepSkipsPassesAndLocksWhenAskedAndWakingPollsWithoutUnlocking) {
    const bool lockSetting = GetParam();
    QUuid shop = addProject("Shop");
    settings->modify([&](AppSettings& s) { s.lockWithTouchID = lockSetting; });
    start();
    const int before = api(shop).count(Endpoint::servers);

    sleepWatcher->sleep();
    EXPECT_TRUE(monitor->asleep());
    EXPECT_EQ(monitor->locked(), lockSetting);
    nextPass();
    nextPass();
    EXPECT_EQ(api(shop).count(Endpoint::servers), before);
    EXPECT_TRUE(loopTimer().isActive());  // the loop still wakes every interval

    sleepWatcher->wake();
    EXPECT_FALSE(monitor->asleep());
    settle();
    EXPECT_EQ(api(shop).count(Endpoint::servers), before + 1);
    EXPECT_EQ(monitor->locked(), lockSetting);
}

INSTANTIATE_TEST_SUITE_P(LockSetting, MonitorSleepTest, ::testing::Bool());

TEST_F(MonitorTest, UnlockingFollowsThePasswordCheck) {
    addProject("Shop");
    settings->modify([](AppSettings& s) { s.lockWithTouchID = true; });

    struct Case {
        const char* name;
        std::optional<OwnerAuthAnswer> fixed;
        QString password;
        bool locked;
        std::optional<QString> problem;
    };
    const QString noService = QStringLiteral("No PAM service \"corvane\" is installed.");
    for (const Case& c : {
             Case{"wrong password", std::nullopt, QStringLiteral("guess"), true, std::nullopt},
             Case{"cannot check", OwnerAuthAnswer{OwnerAuthAnswer::Kind::unavailable, noService},
                  QStringLiteral("secret"), true, noService},
             Case{"right password", std::nullopt, QStringLiteral("secret"), false, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        monitor.reset();
        ownerAuth = std::make_shared<FakeOwnerAuth>(QStringLiteral("secret"));
        if (c.fixed) {
            ownerAuth->answerAlways(*c.fixed);
        }
        start();
        sleepWatcher->sleep();
        sleepWatcher->wake();
        ASSERT_TRUE(monitor->locked());

        auto answer = monitor->unlock(c.password);
        ASSERT_TRUE(await(answer));
        EXPECT_EQ(monitor->locked(), c.locked);
        EXPECT_EQ(monitor->lockProblem(), c.problem);
        EXPECT_EQ(ownerAuth->asked(), QStringList{c.password});
    }
}

TEST_F(MonitorTest, AnAcceptedPowerActionPollsAgainAfter3And13And38Seconds) {
    QUuid shop = addProject("Shop", TokenAccess::readWrite);
    start();
    auto done = monitor->power(fernhold::PowerAction::reboot, 5, shop);
    ASSERT_TRUE(await(done));
    ASSERT_TRUE(done.result().ok());

    auto* followUps = monitor->findChild<QTimer*>(Monitor::followUpTimerName);
    ASSERT_NE(followUps, nullptr);
    for (int waitMs : {3'000, 10'000, 25'000}) {
        SCOPED_TRACE(waitMs);
        ASSERT_TRUE(followUps->isActive());
        EXPECT_EQ(followUps->interval(), waitMs);
        const int before = api(shop).count(Endpoint::servers);
        fire(*followUps);
        settle();
        EXPECT_EQ(api(shop).count(Endpoint::servers), before + 1);
    }
    // The last one is done with: its timer is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(monitor->findChild<QTimer*>(Monitor::followUpTimerName), nullptr);
    EXPECT_EQ(armedTimers().size(), 1u);
}

TEST_F(MonitorTest, AFailedPowerActionStartsNoFollowUps) {
    QUuid shop = addProject("Shop", TokenAccess::readOnly);
    start();

    struct Case {
        const char* name;
        QUuid project;
        HetznerError::Kind kind;
    };
    for (const Case& c :
         {Case{"read-only token", shop, HetznerError::Kind::writeNotAllowed},
          Case{"no poller", QUuid::createUuid(), HetznerError::Kind::invalidResponse}}) {
        SCOPED_TRACE(c.name);
        auto done = monitor->power(fernhold::PowerAction::powerOff, 5, c.project);
        ASSERT_TRUE(await(done));
        ASSERT_FALSE(done.result().ok());
        try {
            std::rethrow_exception(done.result().error());
        } catch (const HetznerError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
        EXPECT_EQ(monitor->findChild<QTimer*>(Monitor::followUpTimerName), nullptr);
    }
    EXPECT_EQ(api(shop).count(Endpoint::power), 0);
}

TEST_F(MonitorTest, ThePriceListIsFetchedOnceADayAndAgainAfterAFailure) {
    QUuid shop = addProject("Shop");
    api(shop).setPricing(pricingIn("EUR"));
    start();
    EXPECT_EQ(api(shop).count(Endpoint::pricing), 1);
    ASSERT_TRUE(monitor->pricing());
    EXPECT_EQ(monitor->pricing()->currency, "EUR");

    clock->advance(86'400s);
    nextPass();
    EXPECT_EQ(api(shop).count(Endpoint::pricing), 1);  // exactly a day: not yet

    clock->advance(1s);
    api(shop).setPricing(pricingIn("USD"));
    api(shop).fail(Endpoint::pricing, HetznerError::invalidResponse());
    nextPass();
    EXPECT_EQ(api(shop).count(Endpoint::pricing), 2);
    EXPECT_EQ(monitor->pricing()->currency, "EUR");  // a failure keeps the old list

    api(shop).succeed(Endpoint::pricing);
    nextPass();
    EXPECT_EQ(api(shop).count(Endpoint::pricing), 3);
    EXPECT_EQ(monitor->pricing()->currency, "USD");
    nextPass();
    EXPECT_EQ(api(shop).count(Endpoint::pricing), 3);
}

TEST_F(MonitorTest, OpeningThePanelPollsOnlyStaleProjectsAndRefreshAlwaysPolls) {
    QUuid shop = addProject("Shop");
    start();
    ASSERT_EQ(api(shop).count(Endpoint::servers), 1);

    struct Case {
        std::chrono::seconds later;
        bool now;  // refreshNow instead of refreshIfStale
        bool polls;
    };
    int expected = 1;
    for (const Case& c : {Case{10s, false, false}, Case{0s, true, true}, Case{14s, false, false},
                          Case{15s, false, true}, Case{0s, false, false}}) {
        clock->advance(c.later);
        c.now ? monitor->refreshNow() : monitor->refreshIfStale();
        expected += c.polls ? 1 : 0;
        if (c.polls) {
            ASSERT_TRUE(spinUntil(
                [&] { return monitor->poller(shop)->data().lastUpdated == clock->now(); }));
        } else {
            drain();
        }
        EXPECT_EQ(api(shop).count(Endpoint::servers), expected);
    }
}

TEST_F(MonitorTest, APollAskedForWhileOneRunsReadsNoAgentAgain) {
    QUuid shop = addProject("Shop");
    api(shop).setServers({cannedServer(5, "db")});
    start();
    ASSERT_TRUE(await(monitor->agents().prepare(shop, 5, AgentAddress::publicIPv4,
                                                QStringLiteral("203.0.113.7"), 7311)));
    ASSERT_TRUE(await(monitor->agents().tryPair(shop, 5)));
    ASSERT_TRUE(monitor->agents().link(shop, 5)->isPaired());

    // Opening the panel, the hot key and the refresh key may all ask in the same turn.
    clock->advance(60s);
    const auto snapshotsBefore = agentClient->snapshots().size();
    const int serversBefore = api(shop).count(Endpoint::servers);
    monitor->refreshIfStale();
    monitor->refreshIfStale();
    monitor->refreshNow();
    ASSERT_TRUE(
        spinUntil([&] { return monitor->poller(shop)->data().lastUpdated == clock->now(); }));
    drain();
    EXPECT_EQ(agentClient->snapshots().size(), snapshotsBefore + 1);
    EXPECT_EQ(api(shop).count(Endpoint::servers), serversBefore + 1);
}

TEST_F(MonitorTest, AProjectsFirstPollReadsNoAgentAndTheNextReadsTheServersItFound) {
    QUuid shop = addProject("Shop");
    api(shop).setServers({cannedServer(5, "db"), cannedServer(6, "web")});
    start();
    ASSERT_TRUE(await(monitor->agents().prepare(shop, 5, AgentAddress::publicIPv4,
                                                QStringLiteral("203.0.113.7"), 7311)));
    ASSERT_TRUE(await(monitor->agents().tryPair(shop, 5)));

    // The next launch knows the link but not yet the servers: its first poll hands the agent
    // store the servers of no earlier poll, so no agent is read.
    monitor.reset();
    drain();
    const auto before = agentClient->snapshots().size();
    start();
    drain();
    ASSERT_TRUE(monitor->poller(shop)->data().lastUpdated);
    EXPECT_EQ(agentClient->snapshots().size(), before);
    const std::optional<AgentState> first = monitor->agents().state(shop, 5);
    EXPECT_FALSE(first && first->snapshot);

    // The next pass reads the agent of the servers the first one found, once.
    clock->advance(60s);
    nextPass();
    drain();
    EXPECT_EQ(agentClient->snapshots().size(), before + 1);
    const std::optional<AgentState> second = monitor->agents().state(shop, 5);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->snapshot);
}

TEST_F(MonitorTest, RemovingAProjectRemovesItsAgents) {
    QUuid shop = addProject("Shop");
    start();
    ASSERT_TRUE(await(monitor->agents().prepare(shop, 5, AgentAddress::publicIPv4,
                                                QStringLiteral("203.0.113.7"), 7311)));
    ASSERT_TRUE(monitor->agents().link(shop, 5));
    ASSERT_NO_THROW(resultOf(store->remove(shop)));
    EXPECT_FALSE(monitor->agents().link(shop, 5));
}

}  // namespace
}  // namespace corvane::testing
