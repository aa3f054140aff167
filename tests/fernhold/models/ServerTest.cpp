/*
 * Checks the server model from end to end: decoding a full page, the order in which faults are
 * reported, status texts, optional fields, the traffic fraction, and equality. The first server of
 * the page fixture is the base that the cases edit, and each edited copy is wrapped in a page
 * again and decoded from text. This makes error paths begin with "servers[0]". The tables rely on
 * the fixture's contents, such as a second price entry or a first private address, so removing
 * those from the fixture breaks cases far from the page test.
 */
#include "fernhold/models/Server.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include <functional>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::Edit;
using testing::edited;
using testing::remove;
using testing::set;

// Loads the fixture anew for each call, so callers own their copy and may change it freely.
nlohmann::json pageFixture() {
    return testing::loadJsonFixture("models/servers_page.json");
}

// The server with number 42, which has the optional parts filled in: a backup window, volumes, a
// firewall and a private address.
nlohmann::json webServer() {
    return pageFixture()["servers"][0];
}

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a Server. The check for an empty list therefore has to supply a default itself, or
// front() would be called on an empty vector.
Server decodeServer(const nlohmann::json& json) {
    auto items = testing::decodeItems<Server>("servers", nlohmann::json::array({json}));
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? Server{} : items.front();
}

TEST(ServerTest, DecodesARealisticPage) {
    auto page = JSON::decodePage<Server>("servers", pageFixture().dump());
    // Both items are indexed below, so a page of another size must end the test here.
    ASSERT_EQ(page.items.size(), 2u);
    ASSERT_TRUE(page.pagination.has_value());
    EXPECT_EQ(page.pagination->totalEntries, 2);

    const Server& web = page.items[0];
    EXPECT_EQ(web.id, 42);
    EXPECT_EQ(web.status, ServerStatus::running);
    EXPECT_EQ(web.created, testing::utc(2024, 3, 1, 10, 15, 30));
    // The parts are the number, the address text and the blocked flag, in that order.
    EXPECT_EQ(web.publicNet.ipv4, (PublicNet::Address{1001, "203.0.113.10", false}));
    EXPECT_EQ(web.publicNet.floatingIps, (std::vector<std::int64_t>{501}));
    EXPECT_EQ(web.publicNet.firewalls,
              (std::vector<PublicNet::FirewallRef>{{38, std::string("applied")}}));
    // Cores are held as a floating-point number, hence 3.0; a whole number in the JSON is accepted
    // for it, as the last test shows.
    EXPECT_EQ(web.serverType.cores, 3.0);
    EXPECT_EQ(web.serverType.cpuType, "shared");
    ASSERT_EQ(web.serverType.prices.size(), 2u);
    // Parsing an amount yields an optional. It is dereferenced directly because the literal is
    // well formed; a typing error in it would be undefined behaviour rather than a failed check.
    EXPECT_EQ(web.serverType.prices[0].priceMonthly.gross, *Decimal::parse("8.9845"));
    EXPECT_EQ(web.serverType.prices[0].includedTraffic, 21990232555520);
    EXPECT_EQ(web.location.city, "Falkenstein");
    EXPECT_EQ(web.backupWindow, "22-02");
    EXPECT_TRUE(web.backupsEnabled());
    EXPECT_EQ(web.protection, (Server::Protection{true, false}));
    EXPECT_EQ(web.labels, (std::map<std::string, std::string>{{"env", "prod"}, {"role", "web"}}));
    EXPECT_EQ(web.volumes, (std::vector<std::int64_t>{7001, 7002}));
    EXPECT_EQ(web.privateNet, (std::vector<Server::PrivateAddress>{{4711, "10.0.0.2"}}));

    // The second server is the sparse counterpart of the first: no ipv4, no backup window, no
    // traffic counters and no private network. It also separates empty from absent, since its
    // volumes are a present but empty list while the private network is not there at all. The
    // creation time has microseconds, 08:00:00.123456, which must not be rounded. Designated
    // initialisers have to follow the declaration order of the fields, so moving a field in the
    // struct means moving it here.
    Server expected{
        .id = 43,
        .name = "batch-2",
        .status = ServerStatus::off,
        .created = testing::utc(2025, 11, 20, 8) + std::chrono::microseconds(123456),
        .publicNet = {std::nullopt,
                      PublicNet::Address{std::nullopt, "2001:db8:2::/64", true},
                      {},
                      std::nullopt},
        .serverType = {96,
                       "ccx13",
                       "CCX13 Dedicated CPU",
                       2,
                       8,
                       80,
                       "dedicated",
                       {{"hel1",
                         std::nullopt,
                         {*Decimal::parse("12.49"), *Decimal::parse("14.8631")},
                         std::nullopt}}},
        .location = {3, "hel1", "Helsinki DC Park 1", "Helsinki", "FI"},
        .backupWindow = std::nullopt,
        .outgoingTraffic = std::nullopt,
        .ingoingTraffic = std::nullopt,
        .includedTraffic = std::nullopt,
        .protection = {false, false},
        .labels = {},
        .volumes = std::vector<std::int64_t>{},
        .locked = true,
        .primaryDiskSize = 80.5,
        .privateNet = std::nullopt,
    };
    // Compares the whole record at once, so a field decoded wrongly shows up even when no line
    // above looks at it.
    EXPECT_EQ(page.items[1], expected);
}

TEST(ServerTest, FailuresNameTheFirstFailingKeyInReadingOrder) {
    // Decoding stops at the first fault, so rows with two faults record the reading order, which
    // is not always the one a reader would guess: location before public_net, firewalls before
    // floating_ips, and prices before cpu_type. Changing the order of reads in the decoder changes
    // which error is reported and breaks these rows. For a label the path ends in the label's own
    // key, as in "labels.env", and for list items it holds the position, as in "prices[1]".
    const std::vector<testing::FailureCase> cases = {
        {"status as a number", {set("/status", 1)}, "Wrong type at \"servers[0].status\""},
        {"no labels", {remove("/labels")}, "Missing member at \"servers[0].labels\""},
        {"null locked", {set("/locked", nullptr)}, "Missing value at \"servers[0].locked\""},
        {"name before server_type",
         {remove("/name"), remove("/server_type")},
         "Missing member at \"servers[0].name\""},
        {"location before public_net although declared later",
         {remove("/public_net"), remove("/location")},
         "Missing member at \"servers[0].location\""},
        {"public_net before server_type",
         {set("/server_type/cores", "3"), remove("/public_net/floating_ips")},
         "Missing member at \"servers[0].public_net.floating_ips\""},
        {"firewalls read before floating_ips",
         {remove("/public_net/floating_ips"), set("/public_net/firewalls", "none")},
         "Wrong type at \"servers[0].public_net.firewalls\""},
        {"address without blocked",
         {remove("/public_net/ipv4/blocked")},
         "Missing member at \"servers[0].public_net.ipv4.blocked\""},
        {"location without city",
         {remove("/location/city")},
         "Missing member at \"servers[0].location.city\""},
        {"cores as text",
         {set("/server_type/cores", "3")},
         "Wrong type at \"servers[0].server_type.cores\""},
        {"type prices before cpu_type",
         {set("/server_type/cpu_type", 1), remove("/server_type/prices")},
         "Missing member at \"servers[0].server_type.prices\""},
        {"malformed amount",
         {set("/server_type/prices/1/price_monthly/gross", "7,55")},
         "Invalid value at \"servers[0].server_type.prices[1].price_monthly.gross\": Invalid "
         "decimal 7,55"},
        {"unreadable creation date",
         {set("/created", "2024-03-01")},
         "Invalid value at \"servers[0].created\": Invalid date 2024-03-01"},
        {"volumes of the wrong type",
         {set("/volumes", "7001")},
         "Wrong type at \"servers[0].volumes\""},
        {"label value not a text",
         {set("/labels/env", 1)},
         "Wrong type at \"servers[0].labels.env\""},
        {"optional traffic of the wrong type",
         {set("/outgoing_traffic", "12")},
         "Wrong type at \"servers[0].outgoing_traffic\""},
        {"private address without ip",
         {remove("/private_net/0/ip")},
         "Missing member at \"servers[0].private_net[0].ip\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description =
            testing::pageFailure<Server>("servers", edited(webServer(), c.edits));
        // Matches the start only, so the description may go on after the path where a row does not
        // spell out the rest.
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

TEST(ServerTest, StatusTextsOutsideTheRawTextsGiveUnknown) {
    // A text that is not recognised gives unknown instead of failing the page, so one server with
    // a new status does not hide the others. The match is exact: a capital letter, a trailing
    // space or an empty text already gives unknown. Leniency ends at the type, as a number for the
    // status is an error in the table above.
    const std::vector<std::pair<std::string, ServerStatus>> cases = {
        {"running", ServerStatus::running},
        {"initializing", ServerStatus::initializing},
        {"starting", ServerStatus::starting},
        {"stopping", ServerStatus::stopping},
        {"off", ServerStatus::off},
        {"deleting", ServerStatus::deleting},
        {"migrating", ServerStatus::migrating},
        {"rebuilding", ServerStatus::rebuilding},
        {"unknown", ServerStatus::unknown},
        {"Running", ServerStatus::unknown},
        {"running ", ServerStatus::unknown},
        {"", ServerStatus::unknown},
    };
    // Goes through full decoding, while the loop below tests the parser and the writer directly.
    for (const auto& [text, status] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeServer(edited(webServer(), {set("/status", text)})).status, status);
    }
    // Covers the complete list of statuses, so one added there without a matching raw text fails
    // here even if the table above is not extended.
    for (ServerStatus status : allServerStatuses) {
        EXPECT_EQ(parseServerStatus(rawValue(status)), status);
        nlohmann::ordered_json json = toJson(status);
        EXPECT_EQ(json, std::string(rawValue(status)));
    }
}

TEST(ServerTest, AbsentAndEmptyOptionalsDecodeAsThePartsSay) {
    struct Case {
        std::string name;
        std::vector<Edit> edits;
        // Each case brings its own check, because the cases look at different fields and some must
        // first make sure that an optional holds something.
        std::function<void(const Server&)> check;
    };
    // What counts is whether a value is present, not what it holds. A null backup window means
    // that backups are off, but an empty text still counts as enabled. In the same way a missing
    // or null volume list is absent, whereas an empty array is a present list with nothing in it.
    const std::vector<Case> cases = {
        {"null backup window",
         {set("/backup_window", nullptr)},
         [](const Server& s) {
             EXPECT_FALSE(s.backupWindow);
             EXPECT_FALSE(s.backupsEnabled());
         }},
        {"empty backup window",
         {set("/backup_window", "")},
         [](const Server& s) { EXPECT_TRUE(s.backupsEnabled()); }},
        {"missing volumes", {remove("/volumes")}, [](const Server& s) { EXPECT_FALSE(s.volumes); }},
        {"null volumes",
         {set("/volumes", nullptr)},
         [](const Server& s) { EXPECT_FALSE(s.volumes); }},
        {"empty volumes",
         {set("/volumes", nlohmann::json::array())},
         [](const Server& s) {
             // A failed ASSERT returns from this lambda only. That is enough to keep the
             // dereference below from running on an empty optional, and the loop still goes on to
             // the next case.
             ASSERT_TRUE(s.volumes);
             EXPECT_TRUE(s.volumes->empty());
         }},
        {"empty private net",
         {set("/private_net", nlohmann::json::array())},
         [](const Server& s) {
             ASSERT_TRUE(s.privateNet);
             EXPECT_TRUE(s.privateNet->empty());
         }},
        {"missing private net",
         {remove("/private_net")},
         [](const Server& s) { EXPECT_FALSE(s.privateNet); }},
        {"empty labels",
         {set("/labels", nlohmann::json::object())},
         [](const Server& s) { EXPECT_TRUE(s.labels.empty()); }},
        {"no firewalls",
         {remove("/public_net/firewalls")},
         [](const Server& s) { EXPECT_FALSE(s.publicNet.firewalls); }},
        {"null ipv4",
         {set("/public_net/ipv4", nullptr)},
         [](const Server& s) {
             // The two families are independent: a null ipv4 must leave ipv6 as it was.
             EXPECT_FALSE(s.publicNet.ipv4);
             EXPECT_TRUE(s.publicNet.ipv6);
         }},
        {"address without id",
         {remove("/public_net/ipv4/id")},
         [](const Server& s) {
             // The number of an address is optional on its own, so the address itself must still
             // be there without it.
             ASSERT_TRUE(s.publicNet.ipv4);
             EXPECT_FALSE(s.publicNet.ipv4->id);
         }},
        {"firewall reference without fields",
         {set("/public_net/firewalls", nlohmann::json::array({nlohmann::json::object()}))},
         [](const Server& s) {
             // The expected list holds one reference with nothing filled in. An empty object is
             // kept as an item; it is neither dropped nor an error.
             EXPECT_EQ(s.publicNet.firewalls, (std::vector<PublicNet::FirewallRef>{{}}));
         }},
        {"no cpu type",
         {remove("/server_type/cpu_type")},
         [](const Server& s) { EXPECT_FALSE(s.serverType.cpuType); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(decodeServer(edited(webServer(), c.edits)));
    }
}

TEST(ServerTest, TrafficFractionNeedsBothCountersAndPositiveIncludedTraffic) {
    struct Case {
        std::optional<std::int64_t> outgoing;
        std::optional<std::int64_t> included;
        std::optional<double> expected;
    };
    // The fraction is outgoing over included, so 500 of 1000 gives 0.5. It is not capped, as 3000
    // of 1000 gives 3.0, and zero use is a real 0.0 rather than absent. An included amount of 0 or
    // -1 gives no result, which also rules out a division by zero.
    const std::vector<Case> cases = {
        {500, 1000, 0.5},
        {3000, 1000, 3.0},
        {0, 1000, 0.0},
        {500, 0, std::nullopt},
        {500, -1, std::nullopt},
        {std::nullopt, 1000, std::nullopt},
        {500, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        nlohmann::json json = webServer();
        // A default-constructed JSON value is null, so an absent counter is written as a null
        // member instead of being left out.
        json["outgoing_traffic"] = c.outgoing ? nlohmann::json(*c.outgoing) : nlohmann::json();
        json["included_traffic"] = c.included ? nlohmann::json(*c.included) : nlohmann::json();
        Server server = decodeServer(json);
        // Exact comparison of floating-point numbers works here because 0.5, 3.0 and 0.0 have
        // exact binary forms; a row such as 1 of 3 would need a tolerance. In the message -99
        // marks an absent counter, a number that no row uses.
        EXPECT_EQ(server.trafficFraction(), c.expected)
            << "outgoing " << c.outgoing.value_or(-99) << " included " << c.included.value_or(-99);
    }
}

TEST(ServerTest, EqualityCoversEveryFieldNestedOnesIncluded) {
    Server base = decodeServer(webServer());
    // Decoded separately from the same text, so the two share nothing and equality has to rest on
    // their contents.
    Server again = decodeServer(webServer());
    EXPECT_EQ(base, again);
    EXPECT_EQ(std::hash<Server>()(base), std::hash<Server>()(again));

    // Each row alters one aspect, and its name tells which part equality ignores if the row fails.
    // Several reach into nested records, down to a single amount in the second price entry. The
    // creation time moves by just one second, from 10:15:30 to 10:15:31. The row for the price
    // order changes only the locations of the two entries, so equality must look at which location
    // each amount belongs to.
    const std::vector<std::pair<std::string, std::vector<Edit>>> changes = {
        {"name", {set("/name", "web-2")}},
        {"status", {set("/status", "off")}},
        {"created", {set("/created", "2024-03-01T10:15:31Z")}},
        {"label value", {set("/labels/env", "dev")}},
        {"outgoing traffic", {set("/outgoing_traffic", 123456790)}},
        {"backup window", {remove("/backup_window")}},
        {"volumes absent instead of listed", {remove("/volumes")}},
        {"locked", {set("/locked", true)}},
        {"disk size", {set("/primary_disk_size", 81)}},
        {"rebuild protection", {set("/protection/rebuild", true)}},
        {"ipv4 blocked", {set("/public_net/ipv4/blocked", true)}},
        {"firewall status", {set("/public_net/firewalls/0/status", "pending")}},
        {"floating ips", {set("/public_net/floating_ips", nlohmann::json::array())}},
        {"type price amount", {set("/server_type/prices/1/price_monthly/net", "7.56")}},
        {"type price order",
         {set("/server_type/prices/0/location", "nbg1"),
          set("/server_type/prices/1/location", "fsn1")}},
        {"location country", {set("/location/country", "AT")}},
        {"private address", {set("/private_net/0/ip", "10.0.0.3")}},
    };
    for (const auto& [name, edits] : changes) {
        SCOPED_TRACE(name);
        // Hashes are left out on purpose of the comparison: two different servers are allowed to
        // share one.
        EXPECT_NE(decodeServer(edited(webServer(), edits)), base);
    }

    // Empty and absent volume lists are told apart.
    Server withoutVolumes = decodeServer(edited(webServer(), {remove("/volumes")}));
    Server withEmptyVolumes =
        decodeServer(edited(webServer(), {set("/volumes", nlohmann::json::array())}));
    // Both differ from the base, which lists two volumes, so only comparing them with each other
    // shows that they are distinct.
    EXPECT_NE(withoutVolumes, withEmptyVolumes);
}

TEST(ServerTest, TypeCoresAcceptAWholeNumberAndUnknownKeysAreIgnored) {
    // Decodes a type on its own, without a page around it. The whole number 2 must be taken for
    // the floating-point core count, although the text "3" is refused in the failure table. An
    // empty price list is valid, and the CPU type may be left out.
    ServerType type = JSON::decode<ServerType>(
        R"({"id": 1, "name": "cx22", "description": "CX22", "cores": 2, "memory": 4, "disk": 40,
            "prices": [], "extra": {"anything": true}})");
    EXPECT_EQ(type.cores, 2.0);
    EXPECT_TRUE(type.prices.empty());
    EXPECT_FALSE(type.cpuType);
}

}  // namespace
}  // namespace fernhold
