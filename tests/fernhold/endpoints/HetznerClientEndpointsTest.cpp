/*
 * Drives the endpoint methods of HetznerClient against a FakeTransport and checks both sides: what
 * is decoded from the answers, and which URLs, methods and bodies were sent. The helpers below
 * build the provider's JSON, and EndpointFixture pairs a transport with a client. A test queues
 * its replies in the order the client will ask for them, or sets a handler that answers by URL,
 * then calls the client and inspects the recorded requests. Since reset() replaces both objects,
 * replies have to be queued after it.
 */
#include <gtest/gtest.h>

#include "fernhold/client/HetznerClient.h"
#include "fernhold/support/Iso8601.h"
#include "support/FakeTransport.h"

namespace fernhold {
namespace {

using testing::FakeTransport;
using namespace std::chrono_literals;

// Builds a full server record in which only the id and the name vary, so serverJson(7) is named
// web-7. The ids then show which page and position an item came from.
std::string serverJson(std::int64_t id) {
    return R"({"id": )" + std::to_string(id) + R"(, "name": "web-)" + std::to_string(id) +
           R"(", "status": "running", "created": "2026-01-01T00:00:00+00:00",
        "public_net": {"ipv4": {"id": 1, "ip": "203.0.113.1", "blocked": false}, "ipv6": null,
                       "floating_ips": [], "firewalls": []},
        "server_type": {"id": 1, "name": "cx22", "description": "CX22", "cores": 2, "memory": 4,
                        "disk": 40, "prices": [], "cpu_type": "shared"},
        "location": {"id": 1, "name": "fsn1", "description": "Falkenstein DC Park 1",
                     "city": "Falkenstein", "country": "DE"},
        "backup_window": null, "outgoing_traffic": 0, "ingoing_traffic": 0,
        "included_traffic": 21990232555520, "protection": {"delete": false, "rebuild": false},
        "labels": {}, "volumes": [], "locked": false, "primary_disk_size": 40,
        "private_net": []})";
}

// started is written as given and must be a timestamp the client can parse; the search tests
// depend on its exact second.
std::string actionJson(std::int64_t id, const std::string& started) {
    return R"({"id": )" + std::to_string(id) +
           R"(, "command": "start_server", "status": "success", "started": ")" + started +
           R"(", "finished": null, "resources": [{"id": 42, "type": "server"}], "error": null})";
}

/// A page with its items under key and, when next is given, a next_page.
std::string page(const std::string& key, const std::vector<std::string>& items, int number,
                 std::optional<int> next) {
    // The body is put together as text, so the items must already be valid JSON and the key needs
    // no escaping.
    std::string body = "{\"" + key + "\": [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comma goes before each item but the first, so an empty list gives [].
        body += (i ? "," : "") + items[i];
    }
    // Tests whether next is present, not its value: 0 is written as 0 and only nullopt as null.
    // The paging test below relies on that difference. per_page is 50 however many items are
    // passed.
    body += "], \"meta\": {\"pagination\": {\"page\": " + std::to_string(number) +
            ", \"per_page\": 50, \"next_page\": " + (next ? std::to_string(*next) : "null") + "}}}";
    return body;
}

// Ids run on from first: servers(51, 50) holds 51 to 100, so adjoining pages neither overlap nor
// leave gaps.
std::vector<std::string> servers(int first, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(serverJson(first + i));
    }
    return out;
}

// The actions share one start time and differ in their ids alone.
std::vector<std::string> actionsStarted(int first, int count, const std::string& started) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(actionJson(first + i, started));
    }
    return out;
}

// Returns what follows the question mark, or an empty text when the URL has none.
std::string query(const HttpRequest& request) {
    auto mark = request.url.find('?');
    return mark == std::string::npos ? "" : request.url.substr(mark + 1);
}

struct EndpointFixture : ::testing::Test {
    // Shared with the client, so that a test can queue replies and read the recorded requests
    // while the client uses it.
    std::shared_ptr<FakeTransport> transport;
    std::unique_ptr<HetznerClient> sut;

    EndpointFixture() { reset(); }

    /// A fresh transport and a fresh client on it.
    HetznerClient& reset(TokenAccess access = TokenAccess::readOnly,
                         HetznerAPI api = HetznerAPI::cloud) {
        // The assignment below destroys the previous client, so a reference returned by an earlier
        // reset() must not be used again. Request counts start from zero with the new transport.
        transport = std::make_shared<FakeTransport>();
        sut = std::make_unique<HetznerClient>(api, "token", access, transport);
        return *sut;
    }
};

TEST_F(EndpointFixture, ServerListFollowsPagesUpToItsLimit) {
    // Three pages of 50, 50 and 20 servers make 120, with ids 1 to 120 in page order. The null
    // next_page on the third ends the reading.
    transport->enqueue(200, page("servers", servers(1, 50), 1, 2));
    transport->enqueue(200, page("servers", servers(51, 50), 2, 3));
    transport->enqueue(200, page("servers", servers(101, 20), 3, std::nullopt));
    auto all = sut->servers();
    ASSERT_EQ(all.size(), 120u);
    EXPECT_EQ(all.front().id, 1);
    EXPECT_EQ(all.back().id, 120);
    auto requests = transport->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(query(requests[0]), "page=1&per_page=50");
    EXPECT_EQ(query(requests[2]), "page=3&per_page=50");
    EXPECT_TRUE(requests[0].url.ends_with("/v1/servers?page=1&per_page=50"));

    // The limit counts pages, not servers, and the first page is read whatever it says: 1, 0 and
    // -3 each give 50 servers from one request, although a page 2 is announced.
    for (int limit : {1, 0, -3}) {
        HetznerClient& limited = reset();
        transport->enqueue(200, page("servers", servers(1, 50), 1, 2));
        EXPECT_EQ(limited.servers(limit).size(), 50u) << limit;
        EXPECT_EQ(transport->requestCount(), 1u) << limit;
    }
}

TEST_F(EndpointFixture, PagingStopsWhenTheNextPageDoesNotAdvance) {
    // On page 1 a next page of 1 or 0 does not lead forward. Following it could ask for the same
    // page again and again, so the client stops after one request.
    for (int next : {1, 0}) {
        HetznerClient& client = reset();
        transport->enqueue(200, page("volumes", {}, 1, next));
        EXPECT_TRUE(client.volumes().empty());
        EXPECT_EQ(transport->requestCount(), 1u) << next;
    }
    HetznerClient& client = reset();
    // An answer without meta counts as a complete list of one page.
    transport->enqueue(200, R"({"firewalls": []})");
    EXPECT_TRUE(client.firewalls().empty());
}

TEST_F(EndpointFixture, AFailingPageFailsTheWholeList) {
    transport->enqueue(200, page("servers", servers(1, 50), 1, 2));
    transport->enqueue(200, R"({"servers": [{"id": "bad"}]})");
    // The 50 servers of the first page are not returned: a caller gets the whole list or an error,
    // never a part that looks complete.
    EXPECT_THROW(sut->servers(), HetznerError);
    // The failed call used up both of its replies, so the same client can begin again at page 1.
    transport->enqueue(200, page("servers", servers(1, 50), 1, 2));
    transport->enqueue(503, "");
    try {
        sut->servers();
        FAIL();
    } catch (const HetznerError& error) {
        // The 503 brings no error code of its own, so one is made from the status: http_503.
        EXPECT_EQ(error, HetznerError::api(503, "http_503", ""));
    }
}

TEST_F(EndpointFixture, ResourceListsUseTheirPathsAndKeys) {
    struct Case {
        std::string path;
        std::string key;
        std::function<std::size_t()> call;
    };
    // The lambdas reach sut through the fixture when they are called, so they use the client that
    // reset() has just made and not the one present when the table was built.
    const Case cases[] = {
        {"/volumes", "volumes", [&] { return sut->volumes().size(); }},
        {"/primary_ips", "primary_ips", [&] { return sut->primaryIPs().size(); }},
        {"/floating_ips", "floating_ips", [&] { return sut->floatingIPs().size(); }},
        {"/load_balancers", "load_balancers", [&] { return sut->loadBalancers().size(); }},
        {"/firewalls", "firewalls", [&] { return sut->firewalls().size(); }},
        {"/server_types", "server_types", [&] { return sut->serverTypes().size(); }},
        {"/storage_boxes", "storage_boxes", [&] { return sut->storageBoxes(1).size(); }},
        {"/servers/actions", "actions", [&] { return sut->recentServerActions().size(); }},
        {"/volumes/actions", "actions", [&] { return sut->recentVolumeActions().size(); }},
    };
    for (const auto& c : cases) {
        reset();
        transport->enqueue(200, page(c.key, {}, 1, std::nullopt));
        EXPECT_EQ(c.call(), 0u) << c.path;
        auto request = transport->requests().at(0);
        // The question mark in the searched text pins the end of the path, so a longer path that
        // merely begins the same way does not pass.
        EXPECT_NE(request.url.find("/v1" + c.path + "?"), std::string::npos) << request.url;
        // The items key matters: the same answer under another key fails to decode.
        transport->enqueue(200, R"({"other": []})");
        EXPECT_THROW(c.call(), HetznerError) << c.path;
    }
}

TEST_F(EndpointFixture, RecentActionsSortNewestFirst) {
    // The page offers a next page 2, but recent actions are taken from a single page.
    transport->enqueue(200, page("actions", actionsStarted(1, 3, "2026-05-01T10:00:00Z"), 1, 2));
    EXPECT_EQ(sut->recentServerActions().size(), 3u);
    EXPECT_EQ(transport->requestCount(), 1u);
    // The newest-first order is requested from the provider through the sort parameter, which
    // stands before the paging parameters.
    EXPECT_EQ(query(transport->requests()[0]), "sort=started:desc&page=1&per_page=50");
}

TEST_F(EndpointFixture, ActionsOfAServerUpToALimit) {
    transport->enqueue(200, page("actions", actionsStarted(1, 50, "2026-05-01T10:00:00Z"), 1, 2));
    // Here the limit counts actions, unlike the page limit of servers(): the page brings 50 and
    // the first 10, ids 1 to 10, are kept.
    auto ten = sut->actions(42, 10);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.front().id, 1);
    EXPECT_EQ(ten.back().id, 10);
    EXPECT_TRUE(transport->requests()[0].url.ends_with(
        "/v1/servers/42/actions?sort=started:desc&page=1&per_page=50"));

    // A limit of zero or less returns nothing, yet the request is still sent. That makes 3
    // requests in total, one for the limit of 10 and one for each of these.
    for (int limit : {0, -5}) {
        transport->enqueue(200,
                           page("actions", actionsStarted(1, 50, "2026-05-01T10:00:00Z"), 1, 2));
        EXPECT_TRUE(sut->actions(42, limit).empty());
    }
    EXPECT_EQ(transport->requestCount(), 3u);
}

TEST_F(EndpointFixture, SearchBackToAnInstant) {
    // The boundary is tested to the second: an action that started exactly at since does not end
    // the search, while one a second earlier does.
    const Instant since = parseIso8601("2026-04-01T00:00:00Z").value();
    const std::string newer = "2026-04-15T00:00:00Z";
    const std::string exactly = "2026-04-01T00:00:00Z";
    const std::string older = "2026-03-31T23:59:59Z";

    struct Case {
        const char* name;
        int pages;        // pages the history has, all full
        int olderOnPage;  // page holding an action before since (0: none)
        // The most pages to read; at least one is read even when this is 0.
        int maxPages;
        std::size_t expectedActions;
        std::size_t expectedRequests;
        // True when the search got back to since or to the start of the history, false when the
        // page limit cut it off first.
        bool complete;
    };
    // Pages hold 50 actions, so a limit of 10 gives 500. Reaching the limit means incomplete,
    // unless the last page allowed already holds an older action, as in the final case. The first
    // case still counts 50: the older action that ends the search is returned with its page.
    const Case cases[] = {
        {"older action on the first page", 20, 1, 10, 50, 1, true},
        {"history ends before the limit", 3, 0, 10, 150, 3, true},
        {"limit reached", 20, 0, 10, 500, 10, false},
        {"limit of one", 20, 0, 1, 50, 1, false},
        {"limit of zero", 20, 0, 0, 50, 1, false},
        {"older action on the last allowed page", 20, 10, 10, 500, 10, true},
    };
    for (const auto& c : cases) {
        HetznerClient& client = reset();
        for (int p = 1; p <= c.pages; ++p) {
            // 49 newer actions and one more make a full page. The special one comes last, where
            // the oldest belongs in a newest-first list. Ids step by 100 for each page, so page 2
            // has 200 to 248 and 299.
            auto items = actionsStarted(p * 100, 49, newer);
            items.push_back(actionJson(p * 100 + 99, p == c.olderOnPage ? older : exactly));
            transport->enqueue(200, page("actions", items, p,
                                         p < c.pages ? std::optional<int>(p + 1) : std::nullopt));
        }
        // An Instant as second argument selects the search; a number there would select the
        // overload that limits the count of actions.
        auto search = client.actions(42, since, c.maxPages);
        EXPECT_EQ(search.actions.size(), c.expectedActions) << c.name;
        EXPECT_EQ(transport->requestCount(), c.expectedRequests) << c.name;
        EXPECT_EQ(search.complete, c.complete) << c.name;
    }
}

TEST_F(EndpointFixture, MetricsQuery) {
    const std::string answer = R"({"metrics": {"start": "2026-05-01T10:00:00Z",
        "end": "2026-05-01T11:00:00Z", "step": 60, "time_series": {}}})";
    // The 750 ms are there to show that the query carries whole seconds: start is sent as
    // 10:00:00Z and end, an hour later, as 11:00:00Z.
    const Instant start = parseIso8601("2026-05-01T10:00:00.750Z").value();
    const Instant end = start + 1h;
    transport->enqueue(200, answer);
    sut->metrics(7, {MetricType::cpu, MetricType::disk, MetricType::network}, start, end);
    transport->enqueue(200, answer);
    sut->metrics(7, {MetricType::network, MetricType::cpu}, start, end, 60);
    auto requests = transport->requests();
    // The types are joined by commas in the order the caller gave, and without a step argument the
    // query has no step at all.
    EXPECT_TRUE(requests[0].url.ends_with(
        "/v1/servers/7/metrics?type=cpu,disk,network&start=2026-05-01T10:00:00Z"
        "&end=2026-05-01T11:00:00Z"));
    EXPECT_TRUE(requests[1].url.ends_with(
        "?type=network,cpu&start=2026-05-01T10:00:00Z&end=2026-05-01T11:00:00Z&step=60"));

    // The fields must sit under a metrics member; the same data at the top level is refused.
    transport->enqueue(200, R"({"start": "2026-05-01T10:00:00Z"})");
    EXPECT_THROW(sut->metrics(7, {MetricType::cpu}, start, end), HetznerError);
}

TEST_F(EndpointFixture, MetricsOfManyServersGoOutTogetherAndFailAlone) {
    const Instant start = parseIso8601("2026-05-01T10:00:00Z").value();
    const std::string answer = R"({"metrics": {"start": "2026-05-01T10:00:00Z",
        "end": "2026-05-01T11:00:00Z", "step": 60, "time_series": {"cpu": {"values":
        [[1777629600, "12.5"]]}}}})";
    // Server 2 is unknown to the provider, server 3's answer never arrives, server 4's is not
    // metrics; every other server answers.
    transport->setHandler([&](const HttpRequest& request) {
        FakeTransport::Reply reply;
        // The slash after the number matters: without it, "/servers/2" would also match servers 20
        // to 29 and others.
        if (request.url.find("/servers/2/") != std::string::npos) {
            reply.status = 404;
            reply.body = R"({"error": {"code": "not_found", "message": "gone"}})";
        } else if (request.url.find("/servers/3/") != std::string::npos) {
            // Throws in place of an answer, as a transport does when a request times out.
            reply.fail = [] { throw TransportError(TransportError::Kind::timedOut, "late"); };
        } else if (request.url.find("/servers/4/") != std::string::npos) {
            reply.body = "{}";
        } else {
            reply.body = answer;
        }
        return reply;
    });
    std::vector<std::int64_t> ids;
    // 150 ids are more than fit into one group, so the requests go out as 100 and then 50.
    for (std::int64_t id = 1; id <= 150; ++id) {
        ids.push_back(id);
    }
    auto reads = sut->metricsOf(ids, {MetricType::cpu}, start, start + 1h, 60);
    // Fatal, because the loop below indexes ids and reads side by side.
    ASSERT_EQ(reads.size(), ids.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].server, ids[i]);
        // True for server 1 and those from 5 on. The failures of 2, 3 and 4 stay in their own
        // entries, in the order of the ids, and do not disturb their neighbours.
        EXPECT_EQ(reads[i].metrics.has_value(), ids[i] > 4 || ids[i] == 1) << ids[i];
        // A read holds either metrics or an error, never both and never neither.
        EXPECT_EQ(static_cast<bool>(reads[i].error), !reads[i].metrics) << ids[i];
    }
    EXPECT_EQ(reads[0].metrics->series.at("cpu").size(), 1u);
    // An exception_ptr cannot be inspected directly, so the error is thrown again and sorted by
    // type. The pointer must not be null. status() is dereferenced only for the api kind.
    auto kindOf = [](const std::exception_ptr& error) -> std::string {
        try {
            std::rethrow_exception(error);
        } catch (const HetznerError& e) {
            return e.kind() == HetznerError::Kind::api ? "api " + std::to_string(*e.status())
                                                       : "hetzner";
        } catch (const TransportError&) {
            return "transport";
        } catch (...) {
            return "other";
        }
    };
    EXPECT_EQ(kindOf(reads[1].error), "api 404");
    EXPECT_EQ(kindOf(reads[2].error), "transport");
    EXPECT_EQ(kindOf(reads[3].error), "hetzner");
    // The requests travel in large groups, each carrying the same query as metrics().
    EXPECT_EQ(transport->batches(), (std::vector<std::size_t>{100, 50}));
    // Index 7 belongs to server 8, because the ids start at 1 and the requests are recorded in the
    // order of the ids.
    EXPECT_TRUE(transport->requests()[7].url.ends_with(
        "/v1/servers/8/metrics?type=cpu&start=2026-05-01T10:00:00Z&end=2026-05-01T11:00:00Z"
        "&step=60"));

    // An exhausted budget refuses every read before anything is sent.
    sut->setRateLimit(RateLimit{3600, 0, start + 24h * 365 * 30});
    const std::size_t sent = transport->requestCount();
    // The refusal is reported inside each entry and not thrown by metricsOf, so a caller handles
    // it in the same way as any failed read.
    for (const auto& read : sut->metricsOf({1, 2}, {MetricType::cpu}, start, start + 1h)) {
        EXPECT_EQ(kindOf(read.error), "hetzner");
    }
    // An unchanged count proves that the reads were refused before they reached the transport.
    EXPECT_EQ(transport->requestCount(), sent);
}

TEST_F(EndpointFixture, PricingNeedsItsMember) {
    // Valid JSON under the wrong member name: the failure has to be a decoding error that names
    // the member looked for.
    transport->enqueue(200, R"({"price_list": {}})");
    try {
        sut->pricing();
        FAIL();
    } catch (const HetznerError& error) {
        EXPECT_EQ(error.kind(), HetznerError::Kind::decoding);
        EXPECT_NE(error.text().find("pricing"), std::string::npos) << error.text();
    }
    EXPECT_TRUE(transport->requests()[0].url.ends_with("/v1/pricing"));
}

TEST_F(EndpointFixture, PowerIsAPostWithoutBody) {
    // power() requires write access, which the fixture's default client does not have.
    HetznerClient& writer = reset(TokenAccess::readWrite);
    // The action object is empty and power() still succeeds, so it does not depend on the members
    // of an action.
    transport->enqueue(201, R"({"action": {}})");
    writer.power(PowerAction::start, 42);
    auto request = transport->requests().at(0);
    EXPECT_EQ(request.method, "POST");
    // The path has its own word for the action: start is sent as poweron.
    EXPECT_TRUE(request.url.ends_with("/v1/servers/42/actions/poweron"));
    // The body is absent rather than empty, and no Content-Type is announced for it.
    EXPECT_FALSE(request.body.has_value());
    EXPECT_EQ(headerValue(request.headers, "Content-Type"), std::nullopt);

    // Two clients that must be refused for different reasons: the first may only read, while the
    // second may write but talks to the other API, which has no servers to switch. Both share the
    // transport above, so the final count of 1 shows that neither sent anything.
    HetznerClient reader(HetznerAPI::cloud, "token", TokenAccess::readOnly, transport);
    HetznerClient boxes(HetznerAPI::hetzner, "token", TokenAccess::readWrite, transport);
    for (HetznerClient* refused : {&reader, &boxes}) {
        try {
            refused->power(PowerAction::reboot, 42);
            FAIL();
        } catch (const HetznerError& error) {
            // The error names the path without the /v1 prefix.
            EXPECT_EQ(error, HetznerError::writeNotAllowed("/servers/42/actions/reboot"));
        }
    }
    EXPECT_EQ(transport->requestCount(), 1u);
}

TEST_F(EndpointFixture, ProbeIsAPutOfAnEmptyObject) {
    transport->enqueue(200, "raw answer");
    // The fixture's client is read-only and power() would be refused on it, yet the probe goes
    // out, since finding out about write access is its purpose. The answer comes back as raw text,
    // so it need not be JSON.
    EXPECT_EQ(sut->probe(WriteProbe::cloud()), "raw answer");
    auto request = transport->requests().at(0);
    EXPECT_EQ(request.method, "PUT");
    EXPECT_TRUE(request.url.ends_with("/v1/servers/9007199254740991"));
    // Unlike power(), the probe carries a body, an empty object, and therefore a Content-Type too.
    EXPECT_EQ(request.body, std::optional<std::string>("{}"));
    EXPECT_EQ(headerValue(request.headers, "Content-Type"),
              std::optional<std::string>("application/json"));
}

TEST(PowerActionOfferTest, TitlesAndOffersByStatus) {
    // Vectors are compared in order, so this fixes the order of the offer as well as its content.
    EXPECT_EQ(available(ServerStatus::running),
              (std::vector<PowerAction>{PowerAction::shutdown, PowerAction::reboot,
                                        PowerAction::powerOff, PowerAction::reset}));
    EXPECT_EQ(available(ServerStatus::off), std::vector<PowerAction>{PowerAction::start});
    // In any other status, such as one between running and off, no action is offered. Going
    // through the full list covers a status added to it later.
    for (ServerStatus status : allServerStatuses) {
        if (status != ServerStatus::running && status != ServerStatus::off) {
            EXPECT_TRUE(available(status).empty()) << rawValue(status);
        }
    }
    std::vector<PowerAction> destructive;
    // Collects in the order of allPowerActions, so the comparison below also depends on powerOff
    // standing before reset there.
    for (PowerAction action : allPowerActions) {
        if (isDestructive(action)) {
            destructive.push_back(action);
        }
    }
    EXPECT_EQ(destructive, (std::vector<PowerAction>{PowerAction::powerOff, PowerAction::reset}));
    EXPECT_EQ(title(PowerAction::shutdown), "Shut Down");
    EXPECT_EQ(title(PowerAction::powerOff), "Power Off");
    EXPECT_EQ(detail(PowerAction::reset),
              "Hard restart, like pressing the reset button. Unsaved data can be lost.");
}

}  // namespace
}  // namespace fernhold
