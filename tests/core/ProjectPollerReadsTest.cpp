/*
 * Exercises the calls a ProjectPoller answers outside its regular poll: power actions, metric
 * history, power history, recent actions, firewall names and snoozing. The fixture joins a poller
 * to a FakeHetznerClient, which records calls and plays back scripted answers or errors, and to a
 * ManualClock that moves when a test advances it. A test scripts the fake, makes a call, then
 * checks both the result and what reached the fake. Tests that depend on polled state first run
 * poll() for a chosen instant. The fixture's poller has no control client, so the power tests
 * build their own.
 */
#include <QObject>

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "corvane/core/ProjectPoller.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/AlertSettings.h"
#include "support/Literals.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"

namespace corvane {

/// Which clients a poller holds.
struct ProjectPollerProbe {
    static const std::shared_ptr<fernhold::HetznerClient>& client(const ProjectPoller& poller) {
        return poller.client();
    }
    static const std::shared_ptr<fernhold::HetznerClient>& controlClient(
        const ProjectPoller& poller) {
        return poller.controlClient();
    }
};

namespace {

using namespace std::chrono_literals;
using fernhold::HetznerError;
using fernhold::Instant;
using fernhold::PowerAction;
using fernhold::ServerStatus;
using fernhold::testing::at;
using testing::await;
using testing::cannedServer;
using testing::FakeHetznerClient;
using Endpoint = FakeHetznerClient::Endpoint;

const Instant t0 = at("2026-03-10T12:00:00Z");

fernhold::ServerAction actionOn(std::int64_t id, std::int64_t server) {
    fernhold::ServerAction action;
    action.id = id;
    action.command = "reboot_server";
    // A higher id means an older action: id 1 starts one minute before t0 and id 12 twelve minutes
    // before, so a list built with rising ids runs newest first.
    action.started = t0 - std::chrono::minutes(id);
    action.resources = {{server, "server"}};
    return action;
}

template <class T>
T resultOf(const QFuture<T>& future) {
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns T.
    EXPECT_TRUE(await(future));
    EXPECT_FALSE(future.isCanceled());
    return future.result();
}

class PollerReadsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeHetznerClient> api = std::make_shared<FakeHetznerClient>();
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>(t0);
    // Members are initialised in declaration order, so api and clock must stay declared above the
    // poller that takes them. The nullptr is the control client.
    std::unique_ptr<ProjectPoller> poller = std::make_unique<ProjectPoller>(
        QUuid::createUuid(), fernhold::TokenAccess::readOnly, api, nullptr, clock);

    void poll(Instant now) {
        PollContext context;
        context.now = now;
        context.alertSettings = fernhold::AlertSettings::defaults();
        // A failed ASSERT leaves this helper but not the test that called it. The instant passed
        // in is independent of the fixture's clock, which a poll does not move.
        ASSERT_TRUE(await(poller->refresh(context)));
    }
};

TEST_F(PollerReadsTest, PowerOnAReadOnlyProjectIsRefusedBeforeAnythingIsSent) {
    // The poller as the monitor builds it: a read-only token gets no control client at all.
    ProjectPoller readOnly(QUuid::createUuid(), "token", fernhold::TokenAccess::readOnly);
    EXPECT_EQ(ProjectPollerProbe::controlClient(readOnly), nullptr);
    auto refused = readOnly.power(PowerAction::start, 42);
    ASSERT_TRUE(refused.isFinished());  // no call on the I/O pool, no request
    const auto outcome = refused.result();
    ASSERT_FALSE(outcome.ok());
    try {
        outcome.get();
        FAIL() << "power went through";
    } catch (const HetznerError& e) {
        EXPECT_EQ(e.kind(), HetznerError::Kind::writeNotAllowed);
        // For a refused write, text() holds the request path: start has become poweron and the
        // server id 42 is filled in.
        EXPECT_EQ(e.text(), "/servers/42/actions/poweron");
    }

    ProjectPoller readWrite(QUuid::createUuid(), "token", fernhold::TokenAccess::readWrite);
    ASSERT_NE(ProjectPollerProbe::controlClient(readWrite), nullptr);
    EXPECT_EQ(ProjectPollerProbe::controlClient(readWrite)->access(),
              fernhold::TokenAccess::readWrite);
    // Even with a read-write token, the client used for reads is limited to read-only access.
    EXPECT_EQ(ProjectPollerProbe::client(readWrite)->access(), fernhold::TokenAccess::readOnly);
}

TEST_F(PollerReadsTest, PowerGoesThroughTheControlClientAndItsErrorsPassThrough) {
    // Two separate fakes, so the one that recorded a call shows which client the poller chose.
    auto control = std::make_shared<FakeHetznerClient>(fernhold::TokenAccess::readWrite);
    ProjectPoller writer(QUuid::createUuid(), fernhold::TokenAccess::readWrite, api, control,
                         clock);
    int changes = 0;
    QObject::connect(&writer, &ProjectPoller::changed, [&] { ++changes; });

    EXPECT_TRUE(resultOf(writer.power(PowerAction::reboot, 7)).ok());
    ASSERT_EQ(control->count(Endpoint::power), 1);
    EXPECT_EQ(control->calls(Endpoint::power)[0].action, PowerAction::reboot);
    EXPECT_EQ(control->calls(Endpoint::power)[0].server, 7);
    // The request must run on another thread than the caller's, which would otherwise block for
    // the length of the call.
    EXPECT_NE(control->calls(Endpoint::power)[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(api->calls().empty());  // reads and writes keep to their own clients

    control->fail(Endpoint::power, HetznerError::api(409, "locked", "server is locked"));
    const auto failed = resultOf(writer.power(PowerAction::shutdown, 7));
    ASSERT_FALSE(failed.ok());
    try {
        failed.get();
        FAIL() << "power went through";
    } catch (const HetznerError& e) {
        EXPECT_EQ(e, HetznerError::api(409, "locked", "server is locked"));
    }
    // Neither the accepted reboot nor the failed shutdown may emit changed, as power calls leave
    // the polled data alone.
    EXPECT_EQ(changes, 0);
}

TEST_F(PollerReadsTest, HistoryAsksForTheRangesWindowAndStep) {
    struct Case {
        std::chrono::seconds window;
        int step;
    };
    // The steps keep the number of points steady: the hour gives 3600 / 60 = 60, and the longer
    // windows give 120, for example 86400 / 720.
    const Case cases[] = {
        {3600s, 60}, {21600s, 180}, {86400s, 720}, {604800s, 5040}, {2592000s, 21600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.count());
        api->clearCalls();
        clock->advance(1h);  // on-demand reads follow the clock
        ASSERT_TRUE(resultOf(poller->history(9, c.window)).ok());
        ASSERT_EQ(api->count(Endpoint::metrics), 1);
        const auto call = api->calls(Endpoint::metrics)[0];
        EXPECT_EQ(call.server, 9);
        EXPECT_EQ(call.end, clock->now());
        EXPECT_EQ(call.start, clock->now() - c.window);
        EXPECT_EQ(call.step, c.step);
        EXPECT_EQ(call.types.size(), 3u);
    }

    api->fail(Endpoint::metrics, HetznerError::invalidResponse());
    EXPECT_FALSE(resultOf(poller->history(9, 3600s)).ok());
    // A failed history read is reported through its own result. It must not set problem(), which
    // describes the state of polling.
    EXPECT_FALSE(poller->problem());
}

TEST_F(PollerReadsTest, PowerHistoryCoversThirtyOneDaysOrNothing) {
    fernhold::ActionSearch cut{{actionOn(1, 5), actionOn(2, 5)}, false};
    api->setActionSearch(cut);
    EXPECT_EQ(resultOf(poller->powerHistory(5)), cut);
    ASSERT_EQ(api->count(Endpoint::actionSearch), 1);
    const auto call = api->calls(Endpoint::actionSearch)[0];
    // 2678400 s is 31 days of 86400 s, counted back from the clock, which still stands at t0.
    EXPECT_EQ(call.since, t0 - 2678400s);
    EXPECT_EQ(call.pages, 10);

    api->fail(Endpoint::actionSearch, HetznerError::invalidResponse());
    // A failed search gives nullopt rather than an empty result, so a caller can tell "could not
    // be read" from "no actions".
    EXPECT_EQ(resultOf(poller->powerHistory(5)), std::nullopt);
}

TEST_F(PollerReadsTest, RecentActionsFallBackToThePolledOnes) {
    std::vector<fernhold::ServerAction> polled;
    for (int i = 1; i <= 12; ++i) {
        polled.push_back(actionOn(i, 5));
    }
    // One action of server 6 is placed among the twelve of server 5, so the fallback has to filter
    // by server: 13 polled actions, 12 returned.
    polled.insert(polled.begin() + 3, actionOn(99, 6));
    api->setServers({cannedServer(5, "db")});
    api->setServerActions(polled);

    // Before any poll the fallback has nothing.
    api->fail(Endpoint::serverActions, HetznerError::invalidResponse());
    EXPECT_TRUE(resultOf(poller->recentActions(5)).empty());

    poll(t0);
    const auto fallback = resultOf(poller->recentActions(5));
    ASSERT_EQ(fallback.size(), 12u);  // every polled action of the server, in order, uncut
    EXPECT_EQ(fallback.front().id, 1);
    EXPECT_EQ(fallback.back().id, 12);

    api->succeed(Endpoint::serverActions);
    api->setActionsOf(5, polled);
    api->clearCalls();
    const auto fresh = resultOf(poller->recentActions(5));
    // A fresh answer is cut to ten entries, while the fallback above returned its twelve uncut.
    EXPECT_EQ(fresh.size(), 10u);
    EXPECT_EQ(api->calls(Endpoint::serverActions)[0].pages, 10);
}

TEST_F(PollerReadsTest, FirewallNamesAreReadOnceAndThenCached) {
    int changes = 0;
    QObject::connect(poller.get(), &ProjectPoller::changed, [&] { ++changes; });

    api->fail(Endpoint::firewalls, HetznerError::invalidResponse());
    EXPECT_TRUE(resultOf(poller->firewallNames()).empty());
    EXPECT_FALSE(poller->data().firewallNames);  // an error caches nothing
    EXPECT_EQ(changes, 0);

    // Both firewalls have id 3. The name map keeps the first one it meets, so "web" stays and
    // "copy" is dropped.
    fernhold::Firewall first, copy;
    first.id = 3;
    first.name = "web";
    copy.id = 3;
    copy.name = "copy";
    api->succeed(Endpoint::firewalls);
    api->setFirewalls({first, copy});
    const std::map<std::int64_t, std::string> expected{{3, "web"}};
    EXPECT_EQ(resultOf(poller->firewallNames()), expected);
    EXPECT_EQ(poller->data().firewallNames, expected);
    EXPECT_EQ(changes, 1);

    api->clearCalls();
    // The fake would now answer with no firewalls, so getting the old name back shows that the
    // cache replied.
    api->setFirewalls({});
    EXPECT_EQ(resultOf(poller->firewallNames()), expected);
    EXPECT_EQ(api->count(Endpoint::firewalls), 0);

    // A poll that finds no firewalls caches the empty answer: no request for it either.
    poll(t0);
    api->clearCalls();
    EXPECT_TRUE(resultOf(poller->firewallNames()).empty());
    EXPECT_EQ(api->count(Endpoint::firewalls), 0);
}

TEST_F(PollerReadsTest, ASnoozeHidesAnAlertForADay) {
    api->setServers({cannedServer(5, "db", ServerStatus::off)});
    // The alert needs two polls that see the server off. One poll alone would leave nothing to
    // snooze.
    poll(t0);
    poll(t0 + 60s);
    ASSERT_EQ(poller->visibleAlerts().size(), 1u);

    int changes = 0;
    QObject::connect(poller.get(), &ProjectPoller::changed, [&] { ++changes; });
    poller->snooze("serverDown:5");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(poller->visibleAlerts().empty());
    EXPECT_EQ(poller->data().alerts.firing().size(), 1u);  // still firing, only hidden

    // The day runs from the clock at the time of the snooze, t0, not from the last poll at t0 + 60
    // s. At 86399 s the alert is still hidden, and at exactly 86400 s it is back.
    clock->advance(86400s - 1s);
    EXPECT_TRUE(poller->visibleAlerts().empty());
    clock->advance(1s);
    EXPECT_EQ(poller->visibleAlerts().size(), 1u);  // no poll needed to show it again
}

}  // namespace
}  // namespace corvane
