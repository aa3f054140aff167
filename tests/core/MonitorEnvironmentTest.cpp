// The environment the monitor gives its alerts' notifications, and the work after a project's
// first successful poll that moves a project's legacy environment to its servers.

#include <gtest/gtest.h>

#include <chrono>

#include "core/MonitorFixture.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/Project.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/UptimeStore.h"
#include "fernhold/client/HetznerError.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using fernhold::HetznerError;
using fernhold::ServerStatus;

class MonitorEnvironmentTest : public MonitorFixture {};

// An alert's environment travels from the server's label, env=prod, into the subtitle as PROD. The
// first poll, made inside start(), sees the stopped server but posts nothing.
TEST_F(MonitorEnvironmentTest, AFiredAlertIsPostedWithTheEnvironmentOfItsServer) {
    QUuid shop = addProject("Shop");
    auto down = cannedServer(5, "db", ServerStatus::off);
    down.labels = {{"env", "prod"}};
    api(shop).setServers({down});
    start();
    EXPECT_TRUE(notifications->posted.empty());
    // nextPass() fires the loop's timer directly and leaves the manual clock where it is, so the
    // time between the two polls has to be added by hand.
    clock->advance(60s);
    nextPass();  // the second poll of a stopped server fires the alert
    ASSERT_EQ(notifications->posted.size(), 1u);
    EXPECT_EQ(notifications->posted[0].subtitle, QStringLiteral("Shop · PROD"));
    EXPECT_TRUE(notifications->posted[0].critical);

    // The notification's snooze action reaches the project's poller.
    ASSERT_EQ(monitor->allAlerts().size(), 1u);
    // The answer carries the userInfo the notification was posted with, as that is all the monitor
    // gets back to find the alert by. The size check above keeps the wait for an empty list from
    // passing on a list that never held the alert.
    notifications->respond(Notifier::snoozeAction, notifications->posted[0].userInfo);
    ASSERT_TRUE(spinUntil([&] { return monitor->allAlerts().empty(); }));
}

TEST_F(MonitorEnvironmentTest, TheEnvironmentOfAnAlertComesFromTheChoiceThenTheLabels) {
    QUuid shop = addProject("Shop");
    auto labelled = cannedServer(5, "db");
    labelled.labels = {{"Environment", "staging"}};
    api(shop).setServers({labelled, cannedServer(6, "web")});
    start();
    const Project project = *store->project(shop);
    const ProjectPoller& poller = *monitor->poller(shop);

    struct Case {
        const char* name;
        fernhold::RuleKind kind;
        // The rule's kind and the server's id, joined by a colon: "serverDown:7" names a server
        // the provider never listed, which gives none.
        std::string id;
        // Without a value the labels decide. ServerEnvironment::none is a choice in its own right
        // and hides the staging label of server 5.
        std::optional<ServerEnvironment> choice;  // for server 5
        ServerEnvironment expected;
    };
    using fernhold::RuleKind;
    // The budget row ends in 5 as well, yet expects none although server 5 is labelled staging:
    // the number in the id counts only for alerts about a server.
    for (const Case& c : {
             Case{"labels", RuleKind::serverDown, "serverDown:5", std::nullopt,
                  ServerEnvironment::staging},
             Case{"choice", RuleKind::memory, "memory:5", ServerEnvironment::development,
                  ServerEnvironment::development},
             Case{"choice of none", RuleKind::serverDown, "serverDown:5", ServerEnvironment::none,
                  ServerEnvironment::none},
             Case{"no labels", RuleKind::serverDown, "serverDown:6", std::nullopt,
                  ServerEnvironment::none},
             Case{"unknown server", RuleKind::serverDown, "serverDown:7", std::nullopt,
                  ServerEnvironment::none},
             Case{"budget", RuleKind::budget, "budget:5", std::nullopt, ServerEnvironment::none},
         }) {
        SCOPED_TRACE(c.name);
        // Written in every row, also without a value, so that a row is not judged by the choice an
        // earlier one stored.
        settings->setEnvironment(c.choice, shop, 5);
        fernhold::FiringAlert alert;
        alert.id = c.id;
        alert.kind = c.kind;
        EXPECT_EQ(monitor->environment(alert, project, poller), c.expected);
    }
}

TEST_F(MonitorEnvironmentTest, TheLegacyEnvironmentMovesToTheServersOnTheFirstSuccessfulPoll) {
    QUuid shop = addProject("Shop");
    store->update(shop, [](Project& p) { p.environment = ServerEnvironment::production; });
    auto labelled = cannedServer(6, "web");
    labelled.labels = {{"env", "dev"}};
    api(shop).setServers({cannedServer(5, "db"), labelled});
    // Must come before start(), which already runs the first pass.
    api(shop).fail(Endpoint::servers, HetznerError::invalidResponse());
    start();

    // Shows that the poll ran and failed; otherwise the unchanged values below would prove
    // nothing.
    ASSERT_TRUE(monitor->poller(shop)->problem());
    EXPECT_EQ(store->project(shop)->environment, ServerEnvironment::production);
    EXPECT_EQ(settings->environmentChoice(shop, 5), std::nullopt);
    EXPECT_TRUE(monitor->uptime().history().hours.empty());

    api(shop).succeed(Endpoint::servers);
    // The second pass, but the first to succeed: production leaves the project and becomes the
    // choice of server 5, which has no labels.
    nextPass();
    EXPECT_EQ(store->project(shop)->environment, ServerEnvironment::none);
    EXPECT_EQ(settings->environmentChoice(shop, 5), ServerEnvironment::production);
    EXPECT_EQ(settings->environmentChoice(shop, 6), std::nullopt);  // its labels decide
    EXPECT_FALSE(monitor->uptime().history().hours.empty());
    // Looks at the stored defaults themselves, so the cleared environment is known to be saved and
    // not just held by the store.
    ASSERT_TRUE(defaults->values.contains("projects"));
    EXPECT_EQ(defaults->values["projects"][0]["environment"], "none");
}

}  // namespace
}  // namespace corvane::testing
