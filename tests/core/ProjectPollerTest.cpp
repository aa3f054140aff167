/*
 * Checks what ProjectPoller::refresh reads, stores and returns. A test scripts a
 * FakeHetznerClient, polls at an explicit instant, then compares the poller's data, problem and
 * alert events, and the calls the fake recorded, with what is expected. State carries over from
 * one poll to the next, so further polls at chosen offsets from pollStart show throttling,
 * retained values and alert changes; the table-driven tests build a new client and poller per case
 * to start clean. Tests of overlapping work hold an endpoint in the fake, wait until a call is
 * parked there, act, and then release it.
 */
#include "corvane/core/ProjectPoller.h"

#include <QLocale>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/AlertSettings.h"
#include "support/Literals.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using fernhold::AlertEvent;
using fernhold::HetznerError;
using fernhold::Instant;
using fernhold::ServerStatus;
using fernhold::testing::at;
using testing::await;
using testing::cannedSeries;
using testing::cannedServer;
using testing::FakeHetznerClient;
using testing::spinUntil;
using Endpoint = FakeHetznerClient::Endpoint;

const Instant pollStart = at("2026-03-10T12:00:00Z");

// Starts from the default rules and sets just the diskIO rule. That rule matters to the reads as
// well as the alerts: the week of disk metrics behind the baseline is fetched while it is enabled.
fernhold::AlertSettings settings(bool diskIO) {
    auto value = fernhold::AlertSettings::defaults();
    for (auto& rule : value.rules) {
        if (rule.kind == fernhold::RuleKind::diskIO) {
            rule.enabled = diskIO;
        }
    }
    return value;
}

PollContext contextAt(Instant now, bool diskIO = false) {
    PollContext context;
    context.now = now;
    context.alertSettings = settings(diskIO);
    return context;
}

// A volume without a server is a detached one, and its presence in the list is what makes a poll
// read the volume actions.
fernhold::Volume volume(std::int64_t id, std::string name, std::optional<std::int64_t> server) {
    fernhold::Volume v;
    v.id = id;
    v.name = std::move(name);
    v.server = server;
    return v;
}

fernhold::ServerAction action(std::string command, Instant started,
                              std::vector<fernhold::ServerAction::ResourceRef> resources) {
    fernhold::ServerAction a;
    a.command = std::move(command);
    a.started = started;
    a.resources = std::move(resources);
    return a;
}

fernhold::Firewall firewall(std::int64_t id, std::string name) {
    fernhold::Firewall f;
    f.id = id;
    f.name = std::move(name);
    return f;
}

class PollerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeHetznerClient> api = std::make_shared<FakeHetznerClient>();
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>(pollStart);
    // The poller takes api and clock in its initialiser, so both must be declared above it. It
    // keeps the client it was given: a test that replaces api has to build a new poller too, or
    // its scripted answers reach nobody.
    std::unique_ptr<ProjectPoller> poller = std::make_unique<ProjectPoller>(
        QUuid::createUuid(), fernhold::TokenAccess::readOnly, api, nullptr, clock);

    std::vector<AlertEvent> poll(Instant now, bool diskIO = false) {
        auto future = poller->refresh(contextAt(now, diskIO));
        EXPECT_TRUE(await(future));
        EXPECT_FALSE(future.isCanceled());
        // A cancelled future has no result to read, so the helper reports the failure above and
        // hands back an empty list instead of calling result().
        return future.isCanceled() ? std::vector<AlertEvent>{} : future.result();
    }

    // Keeps the stored order, so the result can be used to check sorting.
    std::vector<std::int64_t> serverIDs() const {
        std::vector<std::int64_t> ids;
        for (const auto& server : poller->data().servers) {
            ids.push_back(server.id);
        }
        return ids;
    }

    // Ids of the servers that have stored metrics. A server whose read failed is absent, while one
    // that answered with no series is present.
    std::set<std::int64_t> metricsKeys() const {
        std::set<std::int64_t> keys;
        for (const auto& [id, metrics] : poller->data().metrics) {
            keys.insert(id);
        }
        return keys;
    }

    // Repeated calls to one endpoint collapse into a single entry. Use api->count() where the
    // number of requests matters.
    std::set<Endpoint> endpointsCalled() const {
        std::set<Endpoint> called;
        for (const auto& call : api->calls()) {
            called.insert(call.endpoint);
        }
        return called;
    }
};

TEST_F(PollerTest, OnePollReadsOffTheMainThreadAndStoresItsState) {
    api->setServers({cannedServer(10, "web", ServerStatus::running),
                     cannedServer(1, "db", ServerStatus::running),
                     cannedServer(2, "mail", ServerStatus::off),
                     cannedServer(7, "cache", ServerStatus::starting)});
    api->setMetrics(10, cannedSeries("cpu", {5, 6}, pollStart));
    api->failMetrics(1, std::make_exception_ptr(HetznerError::invalidResponse()));
    int changes = 0;
    std::vector<bool> loading;
    QObject::connect(poller.get(), &ProjectPoller::changed, [&] { ++changes; });
    // Reads isLoading() inside the handler, so the list records the flag as a listener sees it
    // when the signal arrives. A signal sent before the flag was changed would show up as a wrong
    // value.
    QObject::connect(poller.get(), &ProjectPoller::loadingChanged,
                     [&] { loading.push_back(poller->isLoading()); });

    auto events = poll(pollStart, /*diskIO=*/true);

    // The test thread is the one that called refresh(), so no recorded call may carry its id.
    const auto mainThread = std::this_thread::get_id();
    for (const auto& call : api->calls()) {
        EXPECT_NE(call.thread, mainThread);
    }
    ASSERT_EQ(api->calls(Endpoint::servers).size(), 1u);
    EXPECT_EQ(api->calls(Endpoint::servers)[0].pages, fernhold::HetznerClient::allPages);

    // Running servers only: the last hour at a minute's step, and the week without a step.
    std::multiset<std::int64_t> hourly, weekly;
    // Multisets keep repeats, so a server read twice for the same span would fail the comparisons
    // below.
    for (const auto& call : api->calls(Endpoint::metrics)) {
        EXPECT_EQ(call.end, pollStart);
        if (call.step) {
            hourly.insert(call.server);
            EXPECT_EQ(call.start, pollStart - 3600s);
            EXPECT_EQ(*call.step, 60);
            EXPECT_EQ(call.types, (std::vector<fernhold::MetricType>{
                                      fernhold::MetricType::cpu, fernhold::MetricType::disk,
                                      fernhold::MetricType::network}));
        } else {
            weekly.insert(call.server);
            EXPECT_EQ(call.start, pollStart - 604800s);
            EXPECT_EQ(call.types, std::vector<fernhold::MetricType>{fernhold::MetricType::disk});
        }
    }
    EXPECT_EQ(hourly, (std::multiset<std::int64_t>{1, 10}));
    EXPECT_EQ(weekly, (std::multiset<std::int64_t>{1, 10}));
    EXPECT_EQ(metricsKeys(), std::set<std::int64_t>{10});  // the failed read leaves 1 out

    ASSERT_EQ(api->calls(Endpoint::recentServerActions).size(), 1u);
    EXPECT_EQ(api->calls(Endpoint::recentServerActions)[0].pages, 1);
    for (auto list : {Endpoint::volumes, Endpoint::primaryIPs, Endpoint::floatingIPs,
                      Endpoint::loadBalancers, Endpoint::firewalls}) {
        EXPECT_EQ(api->count(list), 1);
    }

    const ProjectData& data = poller->data();
    EXPECT_EQ(data.lastUpdated, pollStart);
    EXPECT_EQ(data.actionsFetched, pollStart);
    EXPECT_EQ(data.resourcesFetched, pollStart);
    EXPECT_EQ(data.baselineFetched, pollStart);
    // An empty map, not an absent value: the poll did read the firewall list and found none. The
    // later on-demand lookup relies on that difference to decide whether to send a request.
    EXPECT_EQ(data.firewallNames, (std::map<std::int64_t, std::string>{}));
    EXPECT_FALSE(poller->problem());
    EXPECT_FALSE(poller->isLoading());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(changes, 1);  // the stored poll, announced once
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));

    // A minute later only the server list and the hour's metrics are read.
    api->clearCalls();
    poll(pollStart + 60s, /*diskIO=*/true);
    EXPECT_EQ(endpointsCalled(), (std::set<Endpoint>{Endpoint::servers, Endpoint::metrics}));
    // One hourly read for each of the running servers 1 and 10. The weekly reads are left out
    // because the baseline is just 60 s old, although the rule is still enabled.
    EXPECT_EQ(api->count(Endpoint::metrics), 2);
    EXPECT_EQ(poller->data().lastUpdated, pollStart + 60s);
    EXPECT_EQ(poller->data().resourcesFetched, pollStart);
}

TEST_F(PollerTest, ServersAndVolumesSortAsAFileBrowserDoes) {
    // Names compare without regard to case and with digit runs as numbers, so web2 (3) comes
    // before Web10 (1), and Vol2 before vol10. The two servers named "app" have equal names and
    // come out as 8, 4, the order in which the list gave them, not by id.
    api->setServers({cannedServer(1, "Web10"), cannedServer(8, "app"), cannedServer(2, "db"),
                     cannedServer(3, "web2"), cannedServer(4, "app")});
    api->setVolumes({volume(21, "vol10", 1), volume(22, "Vol2", 1), volume(23, "backup", 1)});
    poll(pollStart);
    EXPECT_EQ(serverIDs(), (std::vector<std::int64_t>{8, 4, 2, 3, 1}));
    std::vector<std::int64_t> volumes;
    for (const auto& v : poller->data().volumes) {
        volumes.push_back(v.id);
    }
    EXPECT_EQ(volumes, (std::vector<std::int64_t>{23, 22, 21}));
}

// One follow-up poll: how long after the first it comes, how the server list changes in between,
// and which throttled reads it should make. The table fills the fields by position, so a new field
// must go at the end or every row has to be adjusted.
struct ThrottleCase {
    const char* name;
    std::chrono::seconds later;
    std::function<void(std::vector<fernhold::Server>&)> change;
    bool startEmpty = false;
    bool diskIOAfter = true;
    bool actions = false;
    bool resources = false;
    bool baseline = false;
};

TEST_F(PollerTest, ThrottledReadsComeWhenDue) {
    auto same = [](std::vector<fernhold::Server>&) {};
    // The limits are strict: at exactly 300 s actions and resource lists are not due, at 301 s
    // they are, and the baseline likewise waits from 3600 s to 3601 s. A known server that stops,
    // starts or disappears brings the action read forward to the next poll, here after 60 s. A
    // server that is merely new does not, nor does a list that was empty before.
    const ThrottleCase cases[] = {
        {"a minute later", 60s, same, false, true, false, false, false},
        {"exactly 300 s", 300s, same, false, true, false, false, false},
        {"301 s", 301s, same, false, true, true, true, false},
        {"exactly an hour", 3600s, same, false, true, true, true, false},
        {"an hour and a second", 3601s, same, false, true, true, true, true},
        {"rule switched off", 3601s, same, false, false, true, true, false},
        {"running server stops", 60s, [](auto& s) { s[1].status = ServerStatus::off; }, false, true,
         true, false, false},
        {"stopped server starts", 60s, [](auto& s) { s[2].status = ServerStatus::running; }, false,
         true, true, false, false},
        {"stopped server deleted", 60s, [](auto& s) { s.pop_back(); }, false, true, true, false,
         false},
        {"new running server", 60s, [](auto& s) { s.push_back(cannedServer(4, "d")); }, false, true,
         false, false, false},
        {"first list was empty", 60s, same, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client and poller per case, as fetch times left over from the previous row would
        // decide what is due in this one.
        api = std::make_shared<FakeHetznerClient>();
        poller = std::make_unique<ProjectPoller>(
            QUuid::createUuid(), fernhold::TokenAccess::readOnly, api, nullptr, clock);
        // The change functions address this vector by position: s[1] is the running "b", and s[2],
        // also the last entry, is the stopped "c".
        std::vector<fernhold::Server> servers{cannedServer(1, "a"), cannedServer(2, "b"),
                                              cannedServer(3, "c", ServerStatus::off)};
        api->setMetrics(1, cannedSeries("disk.0.iops.read", {4, 1, 3}, pollStart));
        api->setServers(c.startEmpty ? std::vector<fernhold::Server>{} : servers);
        poll(pollStart, true);
        // Server 1 is the one with a disk series, so it alone gets a baseline. With an empty first
        // list there is no server to read, yet the baseline still counts as fetched at pollStart,
        // as checked further down.
        EXPECT_EQ(poller->data().iopsBaseline.size(), c.startEmpty ? 0u : 1u);
        const auto baseline = poller->data().iopsBaseline;

        c.change(servers);
        api->setServers(servers);
        api->clearCalls();
        poll(pollStart + c.later, c.diskIOAfter);

        EXPECT_EQ(api->count(Endpoint::recentServerActions), c.actions ? 1 : 0);
        EXPECT_EQ(api->count(Endpoint::volumes), c.resources ? 1 : 0);
        EXPECT_EQ(api->count(Endpoint::firewalls), c.resources ? 1 : 0);
        // A metrics call without a step is a weekly read, so a single one is enough to show that
        // the baseline was fetched.
        bool weekly = false;
        for (const auto& call : api->calls(Endpoint::metrics)) {
            weekly = weekly || !call.step;
        }
        EXPECT_EQ(weekly, c.baseline);
        // The fetch time moves exactly when the read was made. Moving it without a read would
        // postpone the next one.
        EXPECT_EQ(poller->data().actionsFetched, c.actions ? pollStart + c.later : pollStart);
        EXPECT_EQ(poller->data().resourcesFetched, c.resources ? pollStart + c.later : pollStart);
        // Without a weekly read both the stored baseline and its time must stay untouched. This
        // includes the row that switches the rule off: the old values are kept, not cleared.
        if (!c.baseline) {
            EXPECT_EQ(poller->data().iopsBaseline, baseline);
            EXPECT_EQ(poller->data().baselineFetched, pollStart);
        }
    }
}

TEST_F(PollerTest, BaselineIsTheMedianOfSummedDiskOperations) {
    api->setServers({cannedServer(1, "even"), cannedServer(2, "empty"),
                     cannedServer(3, "starting", ServerStatus::starting), cannedServer(4, "summed"),
                     cannedServer(5, "failing")});
    // The handler answers hourly and weekly reads alike. Server 1 gives 10, 40, 20, 30, which sort
    // to 10, 20, 30, 40, so the median is the mean of 20 and 30, 25. Server 4 has reads 1, 2, 3
    // and writes 1, 1, 1, which sum to 2, 3, 4 with median 3. Server 2 gets metrics without any
    // series and so no baseline entry.
    api->setMetricsHandler([](const FakeHetznerClient::Call& call) {
        fernhold::ServerMetrics m;
        if (call.server == 1) {
            m = cannedSeries("disk.0.iops.read", {10, 40, 20, 30}, call.end);
        } else if (call.server == 4) {
            m = cannedSeries("disk.0.iops.read", {1, 2, 3}, call.end);
            // cannedSeries returns a whole ServerMetrics, so the one series is taken out of it and
            // filed under the write key. Same end and same length make its points line up with the
            // reads they are added to.
            m.series["disk.0.iops.write"] = cannedSeries("x", {1, 1, 1}, call.end).series["x"];
        }
        return m;
    });
    api->failMetrics(5, std::make_exception_ptr(HetznerError::invalidResponse()));
    poll(pollStart, true);
    EXPECT_EQ(poller->data().iopsBaseline, (std::map<std::int64_t, double>{{1, 25}, {4, 3}}));
    EXPECT_EQ(poller->data().baselineFetched, pollStart);
    EXPECT_EQ(metricsKeys(), (std::set<std::int64_t>{1, 2, 4}));
    for (const auto& call : api->calls(Endpoint::metrics)) {
        EXPECT_NE(call.server, 3);
    }

    // Every weekly read failing still counts as a baseline read: none again for an hour.
    api->failMetrics(1, std::make_exception_ptr(HetznerError::invalidResponse()));
    api->failMetrics(4, std::make_exception_ptr(HetznerError::invalidResponse()));
    poll(pollStart + 3601s, true);
    // Unlike the resource lists, an old baseline is not kept when its reads fail: the map is
    // replaced by what this round produced, here nothing.
    EXPECT_TRUE(poller->data().iopsBaseline.empty());
    EXPECT_EQ(poller->data().baselineFetched, pollStart + 3601s);
}

TEST_F(PollerTest, ResourceListsKeepWhatAFailedReadWouldLose) {
    using Ref = fernhold::ServerAction::ResourceRef;
    api->setVolumes({volume(11, "data", 1), volume(12, "logs", std::nullopt)});
    // The newest detach of a volume counts: volume 12 has them 10 and 50 minutes back, and 10
    // wins. Volume 13 gets a time although it is not in the volume list. References to servers are
    // ignored, both server 1 beside volume 12 and server 14 on its own.
    api->setVolumeActions({
        action("detach_volume", pollStart - 10min, {{12, "volume"}, {1, "server"}}),
        action("attach_volume", pollStart - 20min, {{12, "volume"}}),
        action("detach_volume", pollStart - 50min, {{12, "volume"}}),
        action("detach_volume", pollStart - 60min, {{13, "volume"}}),
        action("detach_volume", pollStart - 70min, {Ref{14, "server"}}),
    });
    // Two firewalls share id 5. The stored list keeps all three entries, while the name map has
    // one per id and takes the first name, "web".
    api->setFirewalls({firewall(5, "web"), firewall(5, "copy"), firewall(6, "db")});
    fernhold::PrimaryIP ip;
    ip.id = 31;
    api->setPrimaryIPs({ip});
    poll(pollStart);
    const ProjectData& first = poller->data();
    EXPECT_EQ(first.detachedSince,
              (std::map<std::int64_t, Instant>{{12, pollStart - 10min}, {13, pollStart - 60min}}));
    EXPECT_EQ(first.firewallNames, (std::map<std::int64_t, std::string>{{5, "web"}, {6, "db"}}));
    EXPECT_EQ(first.firewalls.size(), 3u);
    EXPECT_EQ(first.primaryIPs.size(), 1u);

    // All volumes attached: no volume actions are read and the detach times stay. Failed lists
    // stay as they were; the fetch time moves all the same.
    api->setVolumes({volume(11, "data", 1), volume(12, "logs", 1)});
    // Had the poll read this empty list, it would have found no detaches, so the times checked
    // below can only be the earlier ones.
    api->setVolumeActions({});
    api->fail(Endpoint::firewalls, HetznerError::invalidResponse());
    api->fail(Endpoint::primaryIPs, HetznerError::invalidResponse());
    api->clearCalls();
    poll(pollStart + 301s);
    const ProjectData& second = poller->data();
    EXPECT_EQ(api->count(Endpoint::recentVolumeActions), 0);
    EXPECT_EQ(second.detachedSince,
              (std::map<std::int64_t, Instant>{{12, pollStart - 10min}, {13, pollStart - 60min}}));
    // Index 1 is volume 12, as "data" sorts before "logs". The volume list itself was read
    // successfully, so the new attachment is stored even while the lists that failed keep their
    // old content.
    EXPECT_TRUE(second.volumes[1].server);
    EXPECT_EQ(second.firewallNames, (std::map<std::int64_t, std::string>{{5, "web"}, {6, "db"}}));
    EXPECT_EQ(second.firewalls.size(), 3u);
    EXPECT_EQ(second.primaryIPs.size(), 1u);
    EXPECT_EQ(second.resourcesFetched, pollStart + 301s);
}

// The error is held as an exception_ptr so that one table can carry unrelated types, down to a
// plain int that is no std::exception.
struct FailureCase {
    const char* name;
    std::exception_ptr error;
    const char* text;
};

TEST_F(PollerTest, AFailedServerListKeepsTheLastSuccessAndSaysWhy) {
    // Times in the text follow the user's zone and locale: here UTC and a 24-hour clock.
    qputenv("TZ", "UTC");
    // The C library takes over a changed TZ when tzset() is called, so this must follow the line
    // above and come before any time is formatted.
    tzset();
    // A default-constructed QLocale is the current default. It is saved here and put back at the
    // end because the default applies to the whole process and would reach later tests.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Status 401 alone means a rejected token, whatever the code says, and a token that cannot be
    // sent reads the same. The code "%1 broken" must appear literally: filling the message with
    // one arg() after another could take the inserted %1 for a placeholder. The reset at 14:05 UTC
    // shows as 14:05 thanks to the zone and locale set above.
    const FailureCase cases[] = {
        {"forbidden", std::make_exception_ptr(HetznerError::api(403, "forbidden", "no access")),
         "Hetzner answered with an error (HTTP 403, forbidden)."},
        {"code with a placeholder",
         std::make_exception_ptr(HetznerError::api(500, "%1 broken", "")),
         "Hetzner answered with an error (HTTP 500, %1 broken)."},
        {"token rejected", std::make_exception_ptr(HetznerError::api(401, "unauthorized", "")),
         "Hetzner rejected the token. It may have been deleted in the Hetzner Console."},
        {"token rejected, other code", std::make_exception_ptr(HetznerError::api(401, "x", "")),
         "Hetzner rejected the token. It may have been deleted in the Hetzner Console."},
        {"token that cannot be sent", std::make_exception_ptr(fernhold::InvalidTokenError()),
         "Hetzner rejected the token. It may have been deleted in the Hetzner Console."},
        {"rate limit with reset",
         std::make_exception_ptr(HetznerError::rateLimited(at("2026-03-10T14:05:00Z"))),
         "Hetzner rate limit reached. Retrying after 14:05."},
        {"rate limit without reset", std::make_exception_ptr(HetznerError::rateLimited({})),
         "Hetzner rate limit reached. Retrying after a minute."},
        {"decoding", std::make_exception_ptr(HetznerError::decoding("servers[0].id")),
         "Could not reach Hetzner. Retrying at the next poll."},
        {"write refused", std::make_exception_ptr(HetznerError::writeNotAllowed("/servers")),
         "Could not reach Hetzner. Retrying at the next poll."},
        {"transport",
         std::make_exception_ptr(
             fernhold::TransportError(fernhold::TransportError::Kind::timedOut, "timed out")),
         "Could not reach Hetzner. Retrying at the next poll."},
        {"anything else", std::make_exception_ptr(42),
         "Could not reach Hetzner. Retrying at the next poll."},
    };
    const fernhold::RateLimit before{3600, 3500, pollStart + 1h};
    // Differs from the earlier limit in what remains and in the reset time, so the checks can tell
    // that the failed poll's limit was taken over.
    const fernhold::RateLimit after{3600, 0, pollStart + 2h};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api = std::make_shared<FakeHetznerClient>();
        poller = std::make_unique<ProjectPoller>(
            QUuid::createUuid(), fernhold::TokenAccess::readOnly, api, nullptr, clock);
        api->setServers({cannedServer(1, "db", ServerStatus::off)});
        api->setAnswerRateLimit(before);
        poll(pollStart);
        // A copy, not a reference: the comparison below needs the state from before the failed
        // poll.
        const ProjectData good = poller->data();
        ASSERT_EQ(good.rateLimit, before);

        api->setAnswerRateLimit(after);
        api->fail(Endpoint::servers, c.error);
        api->clearCalls();
        int changes = 0;
        QObject::connect(poller.get(), &ProjectPoller::changed, [&] { ++changes; });
        auto events = poll(pollStart + 60s);

        // A second successful poll with this server off would fire serverDown. A failed list must
        // not count as such a sighting, so there are no events.
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(endpointsCalled(), std::set<Endpoint>{Endpoint::servers});
        EXPECT_EQ(poller->problem().value_or(QString()).toStdString(), c.text);
        EXPECT_FALSE(poller->isLoading());
        EXPECT_EQ(poller->data().rateLimit, after);
        ProjectData expected = good;
        expected.rateLimit = after;
        EXPECT_EQ(poller->data(), expected);  // lastUpdated, servers, alerts: all as before
        EXPECT_EQ(changes, 1);                // the problem, announced once

        // The next successful poll clears the problem by itself. Nothing has to be reset by hand.
        api->succeed(Endpoint::servers);
        poll(pollStart + 120s);
        EXPECT_FALSE(poller->problem());
        EXPECT_EQ(poller->data().lastUpdated, pollStart + 120s);
    }
    QLocale::setDefault(previousLocale);
}

TEST_F(PollerTest, ASecondRefreshWhileOneRunsChangesNothing) {
    api->setServers({cannedServer(1, "db")});
    // Parks the first refresh inside its server request, so that the second one is sure to arrive
    // while it is still running.
    api->hold(Endpoint::servers);
    auto first = poller->refresh(contextAt(pollStart));
    // The request is made on another thread, so the test has to wait until it has reached the fake
    // before going on.
    ASSERT_TRUE(spinUntil([&] { return api->waiting(Endpoint::servers) == 1; }));
    EXPECT_TRUE(poller->isLoading());

    int changes = 0;
    QObject::connect(poller.get(), &ProjectPoller::changed, [&] { ++changes; });
    auto second = poller->refresh(contextAt(pollStart + 1s));
    // The second call is answered at once with an empty list and is not queued: later the server
    // list has been read once and lastUpdated is pollStart, not a second after it.
    ASSERT_TRUE(second.isFinished());
    EXPECT_TRUE(second.result().empty());
    EXPECT_TRUE(poller->isLoading());
    EXPECT_EQ(changes, 0);

    api->release(Endpoint::servers);
    ASSERT_TRUE(await(first));
    EXPECT_FALSE(poller->isLoading());
    EXPECT_EQ(api->count(Endpoint::servers), 1);
    EXPECT_EQ(poller->data().lastUpdated, pollStart);
    EXPECT_EQ(changes, 1);
}

TEST_F(PollerTest, TheEngineJudgesEachPollAndItsEventsComeBack) {
    api->setServers({cannedServer(5, "db", ServerStatus::off)});
    auto first = poll(pollStart);
    EXPECT_TRUE(first.empty());
    // The first sighting of a stopped server fires nothing; the second, 60 s later, does. The
    // alert's start is the time of this second poll, not of the first sighting.
    auto second = poll(pollStart + 60s);
    ASSERT_EQ(second.size(), 1u);
    const auto* fired = second[0].asFired();
    ASSERT_NE(fired, nullptr);
    EXPECT_EQ(fired->alert.id, "serverDown:5");
    EXPECT_EQ(fired->alert.since, pollStart + 60s);  // the poll's time, not the clock's
    ASSERT_EQ(poller->visibleAlerts().size(), 1u);
    EXPECT_EQ(poller->visibleAlerts()[0].id, "serverDown:5");

    api->setServers({cannedServer(5, "db", ServerStatus::running)});
    // Recovery takes two polls as well: the first one that sees the server running does not yet
    // resolve the alert, and the single resolved event comes with the next.
    poll(pollStart + 120s);
    auto resolved = poll(pollStart + 180s);
    ASSERT_EQ(resolved.size(), 1u);
    ASSERT_NE(resolved[0].asResolved(), nullptr);
    EXPECT_TRUE(poller->visibleAlerts().empty());
}

TEST_F(PollerTest, WhatTheUserDidDuringARefreshSurvivesIt) {
    api->setServers({cannedServer(5, "db", ServerStatus::off)});
    // Failing this read leaves firewallNames unset after the polls, so the lookup made during the
    // refresh really has to ask the fake.
    api->fail(Endpoint::firewalls, HetznerError::invalidResponse());
    poll(pollStart);
    poll(pollStart + 60s);
    ASSERT_EQ(poller->visibleAlerts().size(), 1u);
    ASSERT_FALSE(poller->data().firewallNames);

    api->succeed(Endpoint::firewalls);
    api->setFirewalls({firewall(6, "db")});
    api->hold(Endpoint::servers);
    // Only 120 s after the first poll the resource lists are not due, even though the firewall
    // read failed. Names found after this refresh must therefore come from the separate lookup.
    auto refresh = poller->refresh(contextAt(pollStart + 120s));
    ASSERT_TRUE(spinUntil([&] { return api->waiting(Endpoint::servers) == 1; }));

    // The snooze and the names arrive after the refresh has begun. If it wrote back a copy of the
    // state taken at its start, both would be lost, so it has to keep what changed meanwhile.
    poller->snooze("serverDown:5");
    auto names = poller->firewallNames();
    ASSERT_TRUE(await(names));
    EXPECT_TRUE(poller->visibleAlerts().empty());
    EXPECT_TRUE(poller->data().firewallNames);

    api->release(Endpoint::servers);
    ASSERT_TRUE(await(refresh));
    EXPECT_EQ(poller->data().lastUpdated, pollStart + 120s);
    EXPECT_TRUE(poller->visibleAlerts().empty());
    // The refresh saw the server off again, so the alert still fires. It is the snooze that keeps
    // it out of visibleAlerts().
    EXPECT_EQ(poller->data().alerts.firing().size(), 1u);
    EXPECT_EQ(poller->data().firewallNames, (std::map<std::int64_t, std::string>{{6, "db"}}));
}

TEST_F(PollerTest, APollerDestroyedMidRefreshAppliesNothing) {
    api->setServers({cannedServer(1, "db"), cannedServer(2, "web")});
    api->hold(Endpoint::metrics);
    auto refresh = poller->refresh(contextAt(pollStart));
    // Both metrics reads must be parked before the poller goes away. This also shows that they run
    // side by side, since neither has been answered yet.
    ASSERT_TRUE(spinUntil([&] { return api->waiting(Endpoint::metrics) == 2; }));

    // Destroys the poller while its reads are still waiting. The fixture's own api pointer keeps
    // the fake usable, and releasing the endpoint afterwards lets the parked calls return.
    poller.reset();
    api->release(Endpoint::metrics);
    ASSERT_TRUE(spinUntil([&] { return refresh.isFinished(); }));
    // The future still finishes, but as cancelled, so whoever holds it is not left waiting and has
    // to check isCanceled() before asking for a result.
    EXPECT_TRUE(refresh.isCanceled());
}

}  // namespace
}  // namespace corvane
