// The values the monitor combines for the views, each read from pollers fed by fake providers.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "core/MonitorFixture.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/AppSettings.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/Project.h"
#include "corvane/core/ProjectAlert.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/UptimeStore.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using fernhold::HetznerError;
using fernhold::RateLimit;
using fernhold::RuleKind;
using fernhold::ServerStatus;
using fernhold::Severity;

// Adds the two steps these tests repeat to the fixture: a further pass at a later time, and a
// change of the projects in view. The scope lives in the project store, so a test can poll once
// and then read the monitor's values under several scopes.
class MonitorAggregatesTest : public MonitorFixture {
protected:
    /// Polls every project once more, a minute later.
    void passLater() {
        // The clock moves before the pass, so times the pass records, such as an alert's since,
        // carry the new minute.
        clock->advance(60s);
        nextPass();
    }
    void setScope(std::optional<QUuid> selected) {
        // No selection means all projects. The id selected before is then left as it was.
        store->setShowsAll(!selected);
        if (selected) {
            store->setSelectedID(selected);
        }
    }
};

TEST(ProjectAlertTest, TheIdentityAndTheServerComeFromTheProjectAndTheAlertID) {
    Project project;
    project.id = QUuid(QStringLiteral("6f1c2b9e-aaaa-4222-8333-444455556666"));
    struct Case {
        RuleKind kind;
        std::string id;
        std::optional<std::int64_t> server;
    };
    // The server is the last non-empty part between colons, if that is a number: "diskSpace::17::"
    // gives 17, "memory:seventeen" gives none. The kind counts as well, since "budget:17" and
    // "storageBox:17" end in a number and still name no server.
    for (const Case& c : {
             Case{RuleKind::serverDown, "serverDown:17", 17},
             Case{RuleKind::container, "container:web:17", 17},
             Case{RuleKind::diskSpace, "diskSpace::17::", 17},
             Case{RuleKind::memory, "memory:seventeen", std::nullopt},
             Case{RuleKind::sustainedCPU, "sustainedCPU:", std::nullopt},
             Case{RuleKind::budget, "budget:17", std::nullopt},
             Case{RuleKind::unexpectedChange, "unexpectedChange:server+17", std::nullopt},
             Case{RuleKind::storageBox, "storageBox:17", std::nullopt},
         }) {
        SCOPED_TRACE(c.id);
        fernhold::FiringAlert alert;
        alert.id = c.id;
        alert.kind = c.kind;
        ProjectAlert wrapped{project, alert};
        // Two projects can hold the same alert id, so the project's id in front keeps the
        // identities apart.
        EXPECT_EQ(wrapped.id(), "6F1C2B9E-AAAA-4222-8333-444455556666|" + c.id);
        EXPECT_EQ(wrapped.serverID(), c.server);
    }
}

TEST_F(MonitorAggregatesTest, WithoutProjectsEveryValueIsEmpty) {
    start();
    EXPECT_EQ(monitor->lastUpdated(), std::nullopt);
    EXPECT_EQ(monitor->rateLimit(), std::nullopt);
    EXPECT_EQ(monitor->problem(), std::nullopt);
    EXPECT_TRUE(monitor->allAlerts().empty());
    EXPECT_EQ(monitor->fleetCPU(), std::nullopt);
    EXPECT_EQ(monitor->allProjectsCost(), std::nullopt);
    EXPECT_EQ(monitor->menuDot(), std::nullopt);
    // The readout is chosen in the settings and read straight after, without another pass. QString
    // treats null and empty text as equal, so this checks that there is no text, whichever of the
    // two comes back.
    for (auto readout : allMenuBarReadouts) {
        settings->modify([&](AppSettings& s) { s.readout = readout; });
        EXPECT_EQ(monitor->readoutText(), QString()) << rawValue(readout);
    }
}

TEST_F(MonitorAggregatesTest, LastUpdatedIsTheEarliestInView) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");
    QUuid docs = addProject("Docs");
    // Docs loses its token before the start, so it has no update time. It must not turn the value
    // for all projects into none.
    removeToken(docs);
    start();
    const auto t0 = clock->now();
    clock->advance(20s);
    // With Blog alone in view, refreshNow must leave Shop at t0, which the table relies on below.
    setScope(blog);
    monitor->refreshNow();
    // The refresh finishes later, so the test waits until Blog carries the current clock time
    // before it compares anything.
    ASSERT_TRUE(
        spinUntil([&] { return monitor->poller(blog)->data().lastUpdated == clock->now(); }));

    struct Case {
        std::optional<QUuid> scope;  // none: all projects
        std::optional<fernhold::Instant> expected;
    };
    // Across all projects the times are t0 for Shop, t0 + 20 s for Blog and none for Docs, so the
    // earliest is t0.
    for (const Case& c :
         {Case{std::nullopt, t0}, Case{blog, t0 + 20s}, Case{shop, t0}, Case{docs, std::nullopt}}) {
        setScope(c.scope);
        EXPECT_EQ(monitor->lastUpdated(), c.expected);
    }
}

TEST_F(MonitorAggregatesTest, RateLimitIsTheLargestUsedShareAndTheFirstOnATie) {
    const std::vector<QUuid> projects = {addProject("A"), addProject("B"), addProject("C")};
    start();

    using Reading = std::optional<RateLimit>;
    // The arguments are the limit and what remains of it, so the used share is (limit - remaining)
    // / limit.
    const auto reading = [](std::int64_t limit, std::int64_t remaining) {
        return Reading(RateLimit{limit, remaining, fernhold::Instant{}});
    };
    struct Case {
        const char* name;
        std::vector<Reading> readings;  // A, B, C
        // The index of the project whose reading must win, or none when no reading is expected.
        std::optional<std::size_t> expected;
    };
    // In "largest" the used shares are 600, 3500 and 1600 of 3600, so B wins. In "tie" A and B
    // have both used half, and the first is kept. A limit of zero counts as nothing used: it ties
    // with B's untouched limit and wins by order, but loses once B has used 1 of 3600.
    for (const Case& c : {
             Case{"none", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
             Case{"largest", {reading(3600, 3000), reading(3600, 100), reading(3600, 2000)}, 1},
             Case{"tie", {reading(3600, 1800), reading(1000, 500), reading(3600, 3600)}, 0},
             Case{"zero limit alone", {reading(0, 0), reading(3600, 3600), std::nullopt}, 0},
             Case{"zero limit and more", {reading(0, 0), reading(3600, 3599), std::nullopt}, 1},
             Case{"missing first", {std::nullopt, reading(3600, 3500), reading(3600, 3500)}, 1},
         }) {
        SCOPED_TRACE(c.name);
        // The clients live through the whole table, so each case sets all three, missing readings
        // included, and leaves none from the case before.
        for (std::size_t i = 0; i < projects.size(); ++i) {
            api(projects[i]).setAnswerRateLimit(c.readings[i]);
        }
        passLater();
        if (c.expected) {
            EXPECT_EQ(monitor->rateLimit(), c.readings[*c.expected]);
        } else {
            EXPECT_EQ(monitor->rateLimit(), std::nullopt);
        }
    }
}

TEST_F(MonitorAggregatesTest, TheProblemIsTheFirstInViewNamedWhenSeveralAreInView) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");
    QUuid docs = addProject("Docs");
    removeToken(docs);
    // Blog has to fail before the start, because its problem text is read from the poller right
    // after the first pass.
    api(blog).fail(Endpoint::servers, HetznerError::invalidResponse());
    start();
    const QString blogProblem = *monitor->poller(blog)->problem();

    struct Case {
        const char* name;
        std::optional<QUuid> scope;
        bool blogFails;
        std::optional<QString> expected;
    };
    // Shop is sound, so the first problem in project order is Blog's, and once Blog recovers it is
    // the missing token of Docs. The project's name stands in front when all projects are in view
    // and is left out when one is selected.
    for (const Case& c : {
             Case{"all, a failed poll first", std::nullopt, true, "Blog: " + blogProblem},
             Case{"all, the missing token", std::nullopt, false,
                  "Docs: " + Monitor::missingTokenProblem},
             Case{"the missing token alone", docs, false, Monitor::missingTokenProblem},
             Case{"the failed poll alone", blog, true, blogProblem},
             Case{"a sound project alone", shop, true, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        if (c.blogFails) {
            api(blog).fail(Endpoint::servers, HetznerError::invalidResponse());
        } else {
            api(blog).succeed(Endpoint::servers);
        }
        // All projects are in view during the pass, so the scope left by the previous case has no
        // bearing on it. The case's own scope applies to the reading alone.
        setScope(std::nullopt);
        passLater();
        setScope(c.scope);
        EXPECT_EQ(monitor->problem(), c.expected);
    }
}

TEST_F(MonitorAggregatesTest, AlertsAreListedBySeverityThenLatestFirstAcrossProjects) {
    QUuid a = addProject("A");
    QUuid b = addProject("B");
    api(a).setServers({cannedServer(1, "a-db")});
    // B's server is off from the first pass on, A's from the second. A stopped server fires on the
    // pass after the one that first saw it off, which puts the two alerts a minute apart.
    api(b).setServers({cannedServer(2, "b-db", ServerStatus::off)});
    start();
    const auto t0 = clock->now();
    api(a).setServers({cannedServer(1, "a-db", ServerStatus::off)});
    passLater();  // B's stopped server fires at t0 + 60 s
    api(a).setServers({cannedServer(1, "a-db", ServerStatus::off), cannedServer(3, "a-new")});
    passLater();  // A's fires at t0 + 120 s, and A's new server is an info change

    auto alerts = monitor->allAlerts();
    // A's alert is a minute newer than B's, so it leads among the stopped servers. The info change
    // is as recent as A's alert and still comes last, because severity is compared before time.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].id(), uuidText(a) + "|serverDown:1");
    EXPECT_EQ(alerts[0].alert.since, t0 + 120s);
    EXPECT_EQ(alerts[0].serverID(), 1);
    EXPECT_EQ(alerts[1].id(), uuidText(b) + "|serverDown:2");
    EXPECT_EQ(alerts[1].serverID(), 2);
    EXPECT_EQ(alerts[1].project.name, "B");
    EXPECT_EQ(alerts[2].alert.severity, Severity::info);
    // The change concerns the new server 3, yet its alert names no server.
    EXPECT_EQ(alerts[2].serverID(), std::nullopt);

    settings->modify([](AppSettings& s) { s.readout = MenuBarReadout::alerts; });
    EXPECT_EQ(monitor->readoutText(), QStringLiteral("3"));

    // A snoozed alert is no longer listed.
    monitor->snooze(alerts[0]);
    alerts = monitor->allAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    // With A's alert snoozed, B's moves to the front, and the readout counts the listed alerts
    // without another pass.
    EXPECT_EQ(alerts[0].id(), uuidText(b) + "|serverDown:2");
    EXPECT_EQ(monitor->readoutText(), QStringLiteral("2"));
}

TEST_F(MonitorAggregatesTest, TheDotFollowsProblemsAndTheWorstVisibleAlert) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");

    enum class Alert { none, info, critical, snoozedCritical };
    struct Case {
        const char* name;
        bool shopFails;
        Alert blogAlert;
        std::optional<StatusDot> expected;
    };
    // A critical alert gives red even beside a problem, and a problem without one gives orange. An
    // info alert or a snoozed critical one leaves the dot as it would be without them. The snoozed
    // case stands last, so its snooze cannot reach into another case.
    for (const Case& c : {
             Case{"problem and critical", true, Alert::critical, StatusDot::red},
             Case{"problem alone", true, Alert::none, StatusDot::orange},
             Case{"problem and info", true, Alert::info, StatusDot::orange},
             Case{"critical", false, Alert::critical, StatusDot::red},
             Case{"info", false, Alert::info, StatusDot::green},
             Case{"nothing", false, Alert::none, StatusDot::green},
             Case{"only a snoozed critical", false, Alert::snoozedCritical, StatusDot::green},
         }) {
        SCOPED_TRACE(c.name);
        // The monitor goes before its clients are replaced, so each case polls fresh fakes without
        // the answers set by the case before.
        monitor.reset();
        for (const auto& id : {shop, blog}) {
            apis[id] = std::make_shared<FakeHetznerClient>();
        }
        if (c.shopFails) {
            api(shop).fail(Endpoint::servers, HetznerError::invalidResponse());
        }
        const bool down = c.blogAlert == Alert::critical || c.blogAlert == Alert::snoozedCritical;
        api(blog).setServers(
            {cannedServer(2, "db", down ? ServerStatus::off : ServerStatus::running)});
        start();
        // The new server appears after the first pass, since a change needs an earlier listing to
        // be compared with.
        if (c.blogAlert == Alert::info) {
            api(blog).setServers({cannedServer(2, "db"), cannedServer(3, "new")});
        }
        // This second pass raises the alerts: a server off since the first pass fires now, and an
        // added server shows as a change.
        passLater();
        if (c.blogAlert == Alert::snoozedCritical) {
            // The size is asserted first because the next line takes the first element.
            ASSERT_EQ(monitor->allAlerts().size(), 1u);
            monitor->snooze(monitor->allAlerts()[0]);
        }
        EXPECT_EQ(monitor->menuDot(), c.expected);
    }
}

TEST_F(MonitorAggregatesTest, NoDotBeforeAnyPollerReported) {
    QUuid shop = addProject("Shop");
    api(shop).hold(Endpoint::servers);
    // The monitor is built directly, not through start(), after which the other tests already find
    // the results of a pass. Here the first pass has to be caught midway.
    monitor = std::make_unique<Monitor>(*store, *settings, services());
    // Once the request is held, the pass is known to be under way, so the missing dot below
    // belongs to a poller that has not reported yet.
    ASSERT_TRUE(spinUntil([&] { return api(shop).waiting(Endpoint::servers) == 1; }));
    EXPECT_EQ(monitor->menuDot(), std::nullopt);
    api(shop).release(Endpoint::servers);
    settle();
    EXPECT_EQ(monitor->menuDot(), StatusDot::green);
}

TEST_F(MonitorAggregatesTest, FleetCPUTakesEachServersNewestSampleOverItsCores) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");
    auto twoCores = cannedServer(1, "big");
    twoCores.serverType.cores = 2;
    api(shop).setServers({twoCores, cannedServer(2, "quiet")});
    api(blog).setServers({cannedServer(3, "small"), cannedServer(4, "off", ServerStatus::off)});
    const auto now = clock->now();
    // The newest sample, 80, counts and the older 99 does not.
    api(shop).setMetrics(1, cannedSeries("cpu", {99, 80}, now));          // 40 % of two cores
    api(shop).setMetrics(2, cannedSeries("disk.0.iops.read", {5}, now));  // no CPU series
    api(blog).setMetrics(3, cannedSeries("cpu", {70, 10}, now));
    settings->modify([](AppSettings& s) { s.readout = MenuBarReadout::cpu; });
    start();

    ASSERT_TRUE(monitor->fleetCPU());
    EXPECT_DOUBLE_EQ(monitor->fleetCPU()->busiest, 40);
    // The average is (40 + 10) / 2 = 25. The server without a CPU series and the one that is off
    // are left out; counted as zeros they would bring it down to 12.5.
    EXPECT_DOUBLE_EQ(monitor->fleetCPU()->average, 25);
    EXPECT_EQ(monitor->readoutText(), QStringLiteral("40%"));

    // Without any CPU sample the readout is empty, not "0%".
    api(shop).setMetrics(1, cannedSeries("disk.0.iops.read", {5}, now));
    api(blog).setMetrics(3, cannedSeries("disk.0.iops.read", {5}, now));
    passLater();
    EXPECT_EQ(monitor->fleetCPU(), std::nullopt);
    EXPECT_EQ(monitor->readoutText(), QString());
}

TEST_F(MonitorAggregatesTest, CostsNeedShownCostsAPriceListAndEveryProjectsResources) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");
    fernhold::Pricing pricing;
    pricing.currency = "EUR";
    api(shop).setPricing(pricing);  // whichever client is asked
    api(blog).setPricing(pricing);
    api(shop).setServers({cannedServer(5, "db")});
    // Server id 5 exists in both projects at different prices, so a lookup by server id alone
    // would mix them up.
    api(blog).setServers({cannedServer(5, "web"), cannedServer(6, "cache")});
    settings->setPrice(fernhold::Decimal(310), shop, 5);
    settings->setPrice(fernhold::Decimal(620), blog, 5);
    settings->setPrice(fernhold::Decimal(93), blog, 6);
    settings->modify([](AppSettings& s) { s.readout = MenuBarReadout::cost; });
    start();

    // Each project's estimator holds only its own prices.
    EXPECT_EQ(monitor->costEstimator(shop).serverPrices(),
              (std::map<std::int64_t, fernhold::Decimal>{{5, fernhold::Decimal(310)}}));
    EXPECT_EQ(monitor->costEstimator(blog).serverPrices().size(), 2u);

    auto shopReport = monitor->costReport(shop);
    auto blogReport = monitor->costReport(blog);
    ASSERT_TRUE(shopReport && blogReport);
    EXPECT_EQ(shopReport->currency, "EUR");
    // A forecast above zero keeps the sums below from passing as zero equal to zero.
    EXPECT_GT(shopReport->forecast(), fernhold::Decimal(0));
    auto total = monitor->allProjectsCost();
    ASSERT_TRUE(total);
    EXPECT_EQ(total->monthToDate, shopReport->monthToDate() + blogReport->monthToDate());
    EXPECT_EQ(total->forecast, shopReport->forecast() + blogReport->forecast());
    const QString readout = monitor->readoutText();
    // The readout carries the sign of the price list's currency and has no decimal point.
    EXPECT_TRUE(readout.startsWith(QStringLiteral("€"))) << readout.toStdString();
    EXPECT_FALSE(readout.contains(u'.'));

    // Hidden costs: no report, no total, no readout.
    settings->modify([](AppSettings& s) { s.showsCosts = false; });
    // The setting is read when the values are asked for, so hiding costs takes effect without a
    // new pass.
    EXPECT_EQ(monitor->costReport(shop), std::nullopt);
    EXPECT_EQ(monitor->allProjectsCost(), std::nullopt);
    EXPECT_EQ(monitor->readoutText(), QString());
    // Costs are shown again, so that the missing total below comes from the project without a
    // token.
    settings->modify([](AppSettings& s) { s.showsCosts = true; });

    // A project without a poller leaves the total unknown.
    addProjectWithoutToken("Docs");
    settle();
    EXPECT_TRUE(monitor->costReport(shop));
    // A sum over the remaining projects would look like the full cost, so the total is none as
    // soon as one project's share is unknown. Shop's own report is not affected.
    EXPECT_EQ(monitor->allProjectsCost(), std::nullopt);
    EXPECT_EQ(monitor->readoutText(), QString());
}

TEST_F(MonitorAggregatesTest, NoCostReportBeforeThePriceListOrTheResources) {
    QUuid shop = addProject("Shop");
    // Just the price list fails here. The resources do arrive, so the missing report can be put
    // down to the prices.
    api(shop).fail(Endpoint::pricing, HetznerError::invalidResponse());
    start();
    ASSERT_TRUE(monitor->poller(shop)->data().resourcesFetched);
    EXPECT_EQ(monitor->costReport(shop), std::nullopt);  // no price list yet

    fernhold::Pricing pricing;
    pricing.currency = "EUR";
    api(shop).setPricing(pricing);
    api(shop).succeed(Endpoint::pricing);
    api(shop).fail(Endpoint::servers, HetznerError::invalidResponse());
    // A new monitor is needed for the second half, because the first one has already fetched the
    // resources. This time the prices arrive and the servers fail.
    monitor.reset();
    start();
    ASSERT_TRUE(monitor->pricing());
    EXPECT_FALSE(monitor->poller(shop)->data().resourcesFetched);
    EXPECT_EQ(monitor->costReport(shop), std::nullopt);
}

}  // namespace
}  // namespace corvane::testing
