/*
 * Tests the monthly cost estimate for servers, volumes, addresses, load balancers and storage
 * boxes. Small builders create the resources and pricing() a price list; estimate() runs them
 * through CostEstimator for a given instant. The resulting CostReport has lines for what could be
 * priced and names for most of what could not. A line gives the cost so far and a forecast for the
 * month, both counted in started hours and capped at the monthly price. Amounts are chosen to be
 * worked out by hand, often 0.01 an hour over the 744 hours of December 2026.
 */
#include "fernhold/engine/CostEstimator.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include <string>
#include <unordered_set>

#include "fernhold/support/Iso8601.h"

namespace fernhold {
namespace {

using testing::at;

using testing::dec;

// Takes text and not doubles, since a double cannot hold an amount such as 0.1 exactly.
Price price(const char* net, const char* gross) {
    return Price{dec(net), dec(gross)};
}

LocationPrice monthly(const char* location, Price month) {
    return LocationPrice{location, std::nullopt, month, std::nullopt};
}

// With an hourly price the started hours are multiplied by it, and the monthly price is only the
// cap.
LocationPrice withHourly(const char* location, Price hour, Price month) {
    return LocationPrice{location, hour, month, std::nullopt};
}

// The id is 1 for every name. Prices are matched by the location's name, so the shared id does not
// matter.
Location location(const char* name) {
    return Location{1, name, "Data center " + std::string(name), "Falkenstein", "DE"};
}

// December 2026 has 31 days: 744 hours in UTC.
const Instant december = at("2026-12-01T00:00:00Z");
// Lies before December, so anything created then is charged from the first hour of the month.
const Instant longAgo = at("2026-06-01T00:00:00Z");
const Instant tenHoursIn = at("2026-12-01T10:00:01Z");  // 11 started hours

// The type name and the location match the entry in pricing(), so a server given no prices of its
// own can still be priced from that list. No backup window is set here; a test that wants a backup
// line sets one.
Server server(std::int64_t id, std::string name, std::vector<LocationPrice> prices,
              Instant created = longAgo) {
    Server out;
    out.id = id;
    out.name = std::move(name);
    out.status = ServerStatus::running;
    out.created = created;
    out.serverType.id = 22;
    out.serverType.name = "cx22";
    out.serverType.prices = std::move(prices);
    out.location = location("fsn1");
    return out;
}

// Without a server in to the volume is detached, which the report gives as its idle reason.
Volume volume(std::int64_t id, std::string name, double size, std::optional<std::int64_t> to) {
    Volume out;
    out.id = id;
    out.name = std::move(name);
    out.created = longAgo;
    out.server = to;
    out.location = location("fsn1");
    out.size = size;
    out.status = "available";
    return out;
}

// assigneeType is "server" even when assigneeId is empty, so the missing id alone has to make the
// address idle.
PrimaryIP primaryIP(std::int64_t id, std::string name, IPType type,
                    std::optional<std::int64_t> assignee) {
    PrimaryIP out;
    out.id = id;
    out.name = std::move(name);
    out.ip = type == IPType::ipv4 ? "192.0.2.1" : "2001:db8::/64";
    out.type = type;
    out.created = longAgo;
    out.location = location("fsn1");
    out.assigneeType = "server";
    out.assigneeId = assignee;
    return out;
}

// The address text is the same for both families, so only type tells them apart when a price is
// looked up. The location goes into homeLocation, not location as in the other builders.
FloatingIP floatingIP(std::int64_t id, std::string name, IPType type,
                      std::optional<std::int64_t> to) {
    FloatingIP out;
    out.id = id;
    out.name = std::move(name);
    out.ip = "198.51.100.7";
    out.type = type;
    out.created = longAgo;
    out.server = to;
    out.homeLocation = location("fsn1");
    return out;
}

LoadBalancer loadBalancer(std::int64_t id, std::string name, std::vector<LocationPrice> prices) {
    LoadBalancer out;
    out.id = id;
    out.name = std::move(name);
    out.created = longAgo;
    out.location = location("fsn1");
    out.loadBalancerType = {11, "lb11", std::move(prices)};
    out.includedTraffic = 1;
    return out;
}

StorageBox storageBox(std::int64_t id, std::string name, std::vector<LocationPrice> prices) {
    StorageBox out;
    out.id = id;
    out.name = std::move(name);
    out.status = "active";
    out.created = longAgo;
    out.location = location("fsn1");
    out.storageBoxType = {5, "bx11", "BX11", 1'000'000, std::move(prices)};
    return out;
}

/// A price list in EUR with 19 % tax, a 20 % backup surcharge and amounts that divide evenly
/// by the 744 hours of December.
Pricing pricing() {
    // Per hour, a server costs 7.44 / 744 = 0.01 and a floating IP 3.72 / 744 = 0.005. A volume of
    // 10 GB costs 0.744 a month, or 0.001 an hour. Gross is net times 1.19, so 7.44 becomes
    // 8.8536; keep both in step when changing an amount.
    Pricing out;
    out.currency = "EUR";
    out.vatRate = dec("19");
    // Only IPv4 is listed, here and for floating IPs, so IPv6 addresses have no price unless a
    // test adds one. A full month at 0.001 an hour would be 0.744, so the cap of 0.5 takes effect.
    out.primaryIps = {
        {IPType::ipv4, {withHourly("fsn1", price("0.001", "0.00119"), price("0.5", "0.595"))}}};
    out.floatingIps = {{IPType::ipv4, {monthly("fsn1", price("3.72", "4.4268"))}}};
    out.volumePerGBMonth = price("0.0744", "0.088536");
    out.serverBackupPercentage = dec("20");
    out.serverTypes = {{22, "cx22", {monthly("fsn1", price("7.44", "8.8536"))}}};
    out.loadBalancerTypes = {};
    return out;
}

// Inventory is filled by position: servers, volumes, primary IPs, floating IPs, load balancers,
// storage boxes.
Inventory serversOnly(std::vector<Server> servers) {
    return Inventory{std::move(servers), {}, {}, {}, {}, {}};
}

// user maps a server id to the monthly price entered for it. No calendar is passed, and the month
// then runs in UTC.
CostReport estimate(const std::optional<Pricing>& list, const Inventory& inventory, Instant now,
                    PriceKind kind = PriceKind::net, std::map<std::int64_t, Decimal> user = {}) {
    return CostEstimator(list, kind, std::move(user)).estimate(inventory, now);
}

TEST(CostLineTest, KindsAndIdentifiers) {
    for (auto kind : allCostLineKinds) {
        EXPECT_EQ(parseCostLineKind(rawValue(kind)), kind);
    }
    EXPECT_EQ(rawValue(CostLine::Kind::primaryIP), "primaryIP");
    EXPECT_EQ(parseCostLineKind("PrimaryIP"), std::nullopt);
    CostLine line{CostLine::Kind::backup, 42, "web", {}, {}, {}, false};
    // The identifier is made from the kind and the resource id, so a server and its backup stay
    // distinct although they share the id 42.
    EXPECT_EQ(line.id(), "backup:42");
    line.kind = CostLine::Kind::server;
    EXPECT_EQ(line.id(), "server:42");
}

// Without hourly, the monthly price is spread over the month. The two expected amounts are text
// for dec.
struct ProrationCase {
    const char* what;
    std::optional<Price> hourly;
    Price monthly;
    Instant created;
    Instant now;
    const char* monthToDate;
    const char* forecast;
};

TEST(CostEstimatorTest, ProratesByStartedHoursAndNeverExceedsTheMonthlyPrice) {
    // Hours run from the later of month start and creation, and a started hour counts in full. The
    // forecast counts the same way up to the end of the month.
    const Price month744 = price("7.44", "8.8536");
    // Created on the 16th at 12:00 and seen on the 20th at 00:00 is 84 hours, so 0.84; up to the
    // month's end it is 372 hours, so 3.72. Created at 19:59:59.5 on the last day leaves four
    // hours and half a second, which is five started hours, so 0.05. At 0.01 an hour with a cap of
    // 5, 100 hours cost 1, while 600 hours would cost 6 and stop at 5. At 0.001 an hour, an hour
    // and a half counts as two, so 0.002.
    const ProrationCase cases[] = {
        {"at the first instant", {}, month744, longAgo, december, "0", "7.44"},
        {"one second in",
         {},
         month744,
         longAgo,
         december + std::chrono::seconds(1),
         "0.01",
         "7.44"},
        {"ten hours and a second", {}, month744, longAgo, tenHoursIn, "0.11", "7.44"},
        {"created mid-month",
         {},
         month744,
         at("2026-12-16T12:00:00Z"),
         at("2026-12-20T00:00:00Z"),
         "0.84",
         "3.72"},
        {"created after now", {}, month744, at("2026-12-31T20:00:00Z"), tenHoursIn, "0", "0.04"},
        {"created half a second into an hour",
         {},
         month744,
         at("2026-12-31T19:59:59.5Z"),
         tenHoursIn,
         "0",
         "0.05"},
        {"last second of the month",
         {},
         month744,
         longAgo,
         at("2026-12-31T23:59:59Z"),
         "7.44",
         "7.44"},
        {"hourly price below the cap", price("0.01", "0.0119"), price("5", "5.95"), longAgo,
         december + std::chrono::hours(100), "1", "5"},
        {"hourly price reaching the monthly price", price("0.01", "0.0119"), price("5", "5.95"),
         longAgo, december + std::chrono::hours(600), "5", "5"},
        {"hourly price without a cap within the month", price("0.001", "0.00119"),
         price("5", "5.95"), at("2026-12-31T00:00:00Z"), at("2026-12-31T01:30:00Z"), "0.002",
         "0.024"},
    };
    for (const auto& c : cases) {
        LocationPrice entry{"fsn1", c.hourly, c.monthly, std::nullopt};
        // There is no price list here, so the price comes from the server type itself.
        auto report =
            estimate(std::nullopt, serversOnly({server(1, "web", {entry}, c.created)}), c.now);
        ASSERT_EQ(report.lines.size(), 1u) << c.what;
        EXPECT_EQ(report.lines[0].monthToDate, dec(c.monthToDate))
            << c.what << ": " << report.lines[0].monthToDate.toString();
        EXPECT_EQ(report.lines[0].forecast, dec(c.forecast))
            << c.what << ": " << report.lines[0].forecast.toString();
    }
}

TEST(CostEstimatorTest, MonthFollowsTheCalendarsZone) {
    // October 2026 in Berlin ends summer time: 745 hours, from 30 September 22:00 UTC.
    const LocationPrice entry = monthly("fsn1", price("7.45", "8.8655"));
    CostEstimator berlin(std::nullopt, PriceKind::net, {}, Calendar("Europe/Berlin"));
    auto report =
        berlin.estimate(serversOnly({server(1, "web", {entry})}), at("2026-09-30T23:30:00Z"));
    // Berlin is two hours ahead of UTC when October starts and one hour when it ends, so the month
    // starts at 22:00 and ends at 23:00 UTC.
    EXPECT_EQ(report.monthStart, at("2026-09-30T22:00:00Z"));
    EXPECT_EQ(report.monthEnd, at("2026-10-31T23:00:00Z"));
    // At 23:30 UTC an hour and a half of the Berlin month has passed, which makes two started
    // hours at 7.45 / 745 = 0.01. In UTC it is still September.
    EXPECT_EQ(report.lines.at(0).monthToDate, dec("0.02"));
    EXPECT_EQ(report.lines.at(0).forecast, dec("7.45"));
}

TEST(CostEstimatorTest, EmptyInventory) {
    for (const auto& list : {std::optional<Pricing>(), std::optional<Pricing>(pricing())}) {
        auto report = estimate(list, {}, tenHoursIn);
        EXPECT_TRUE(report.lines.empty());
        EXPECT_TRUE(report.missingPrices.empty());
        EXPECT_EQ(report.monthToDate(), Decimal(0));
        EXPECT_EQ(report.forecast(), Decimal(0));
        EXPECT_EQ(report.idleMonthToDate(), Decimal(0));
        EXPECT_EQ(report.currency, "EUR");
        EXPECT_EQ(report.monthStart, december);
        EXPECT_EQ(report.monthEnd, at("2027-01-01T00:00:00Z"));
    }
    // EUR is also the currency without a list, so only a list in another currency shows that the
    // report takes it from there.
    auto francs = pricing();
    francs.currency = "CHF";
    EXPECT_EQ(estimate(francs, {}, tenHoursIn).currency, "CHF");
}

TEST(CostEstimatorTest, WholeInventoryWithPriceList) {
    Server web = server(1, "web", {monthly("fsn1", price("7.44", "8.8536"))});
    web.backupWindow = "22-02";
    Server stopped = server(2, "stopped", {});  // priced by name from the price list
    // A stopped server is charged like a running one. Its server line and its backup line both
    // carry the idle reason.
    stopped.status = ServerStatus::off;
    stopped.backupWindow = "";
    // Neither its own nbg1 price nor the list's fsn1 price applies in hel1. The server is named
    // once among the missing prices and gets no backup line, although a backup window is set.
    Server elsewhere = server(3, "elsewhere", {monthly("nbg1", price("1", "1.19"))});
    elsewhere.location = location("hel1");
    elsewhere.backupWindow = "22-02";

    Inventory inventory{
        {web, stopped, elsewhere},
        {volume(10, "data", 10, 1), volume(11, "spare", 10, std::nullopt)},
        {primaryIP(20, "v4-used", IPType::ipv4, 1), primaryIP(21, "v4-free", IPType::ipv4, {}),
         primaryIP(22, "v6", IPType::ipv6, 1)},
        {floatingIP(30, "float-free", IPType::ipv4, {}),
         floatingIP(31, "float-v6", IPType::ipv6, 1)},
        {loadBalancer(40, "lb", {withHourly("fsn1", price("0.01", "0.0119"), price("5", "5.95"))}),
         loadBalancer(41, "lb-unpriced", {})},
        {storageBox(50, "box", {monthly("fsn1", price("3.72", "4.4268"))})},
    };
    auto report = estimate(pricing(), inventory, tenHoursIn);

    struct Expected {
        const char* id;
        const char* monthToDate;
        const char* forecast;
        std::optional<std::string> idle;
    };
    // The amounts so far cover 11 started hours. A backup is 20 % of its server: 7.44 gives 1.488
    // a month, 0.002 an hour and 0.022 so far. The primary IPs cost 11 times 0.001, and their
    // forecast of 0.744 is capped at 0.5. The load balancer would reach 7.44 at 0.01 an hour and
    // stops at 5.
    const Expected expected[] = {
        {"server:1", "0.11", "7.44", {}},
        {"backup:1", "0.022", "1.488", {}},
        {"server:2", "0.11", "7.44", "Stopped, still billed"},
        {"backup:2", "0.022", "1.488", "Stopped, still billed"},
        {"volume:10", "0.011", "0.744", {}},
        {"volume:11", "0.011", "0.744", "Detached"},
        {"primaryIP:20", "0.011", "0.5", {}},
        {"primaryIP:21", "0.011", "0.5", "Not assigned"},
        {"floatingIP:30", "0.055", "3.72", "Not assigned"},
        {"loadBalancer:40", "0.11", "5", {}},
        {"storageBox:50", "0.055", "3.72", {}},
    };
    // Lines are compared by position, so their order counts: a server is followed by its backup,
    // then come the other kinds in the order of the inventory. Equal sizes keep expected[i] in
    // range.
    ASSERT_EQ(report.lines.size(), std::size(expected));
    for (std::size_t i = 0; i < report.lines.size(); ++i) {
        const auto& line = report.lines[i];
        EXPECT_EQ(line.id(), expected[i].id) << i;
        EXPECT_EQ(line.monthToDate, dec(expected[i].monthToDate))
            << line.id() << ": " << line.monthToDate.toString();
        EXPECT_EQ(line.forecast, dec(expected[i].forecast))
            << line.id() << ": " << line.forecast.toString();
        EXPECT_EQ(line.idleReason, expected[i].idle) << line.id();
        EXPECT_FALSE(line.userPrice) << line.id();
    }
    // A backup has no name or id of its own; its line carries those of its server.
    EXPECT_EQ(report.lines[1].name, "web");
    EXPECT_EQ(report.lines[1].resourceID, 1);
    // The IPv6 primary IP has no price and is left out without a name.
    EXPECT_EQ(report.missingPrices,
              (std::vector<std::string>{"elsewhere", "float-v6", "lb-unpriced"}));
    EXPECT_EQ(report.monthToDate(), dec("0.528"));
    // Adds up the lines with an idle reason, which are the stopped server and its backup, the
    // detached volume and the two unassigned addresses: 0.11 + 0.022 + 0.011 + 0.011 + 0.055 =
    // 0.209.
    EXPECT_EQ(report.idleMonthToDate(), dec("0.209"));
    EXPECT_EQ(report.forecast(), dec("32.784"));
}

TEST(CostEstimatorTest, WithoutPriceListOnlyTypePricesCount) {
    Server web = server(1, "web", {monthly("fsn1", price("7.44", "8.8536"))});
    // The backup percentage comes from the price list. Without a list the backup gets no line, and
    // the server is not named as missing a price either.
    web.backupWindow = "22-02";
    Inventory inventory{
        {web, server(2, "unpriced", {})},
        {volume(10, "data", 10, 1)},
        {primaryIP(20, "v4", IPType::ipv4, 1), primaryIP(21, "v6", IPType::ipv6, 1)},
        {floatingIP(30, "float", IPType::ipv4, 1), floatingIP(31, "float6", IPType::ipv6, 1)},
        {loadBalancer(40, "lb", {monthly("fsn1", price("7.44", "8.8536"))})},
        {storageBox(50, "box", {monthly("fsn1", price("3.72", "4.4268"))})},
    };
    auto report = estimate(std::nullopt, inventory, tenHoursIn, PriceKind::gross);
    std::vector<std::string> ids;
    for (const auto& line : report.lines) {
        ids.push_back(line.id());
    }
    // Servers, load balancers and storage boxes bring prices with their type. Volumes and
    // addresses are priced from the list alone, so none of them has a line here.
    EXPECT_EQ(ids, (std::vector<std::string>{"server:1", "loadBalancer:40", "storageBox:50"}));
    EXPECT_EQ(report.lines[0].forecast, dec("8.8536"));
    // The IPv6 primary IP is again left out without a name, whereas the IPv6 floating IP is named.
    EXPECT_EQ(report.missingPrices,
              (std::vector<std::string>{"unpriced", "data", "v4", "float", "float6"}));
    EXPECT_EQ(report.currency, "EUR");
    EXPECT_EQ(report.priceKind, PriceKind::gross);
}

TEST(CostEstimatorTest, UserPrices) {
    const std::map<std::int64_t, Decimal> entered{{1, dec("10")}, {2, dec("0")}, {3, dec("-4")}};
    const CostEstimator gross(pricing(), PriceKind::gross, entered);
    const CostEstimator net(pricing(), PriceKind::net, entered);
    const CostEstimator grossWithoutList(std::nullopt, PriceKind::gross, entered);

    // Entered prices are net. In gross the list's tax is added, 10 times 1.19 = 11.9; without a
    // list there is no tax rate, and 10 stays 10.
    EXPECT_EQ(gross.userPrice(1), dec("11.9"));
    EXPECT_EQ(net.userPrice(1), dec("10"));
    EXPECT_EQ(grossWithoutList.userPrice(1), dec("10"));
    // A price of zero, a negative one and a missing entry all count as no user price.
    for (std::int64_t ignored : {2, 3, 4}) {
        EXPECT_EQ(gross.userPrice(ignored), std::nullopt) << ignored;
    }

    Server own = server(1, "own", {monthly("fsn1", price("7.44", "8.8536"))});
    own.backupWindow = "22-02";
    Server zero = server(2, "zero", {monthly("fsn1", price("7.44", "8.8536"))});
    auto report = gross.estimate(serversOnly({own, zero}), tenHoursIn);
    ASSERT_EQ(report.lines.size(), 3u);
    EXPECT_EQ(report.lines[0].id(), "server:1");
    EXPECT_EQ(report.lines[0].forecast, dec("11.9"));
    EXPECT_TRUE(report.lines[0].userPrice);
    // The backup follows the entered price, 20 % of 11.9 being 2.38, and is marked as a user price
    // too.
    EXPECT_EQ(report.lines[1].id(), "backup:1");
    EXPECT_EQ(report.lines[1].forecast, dec("2.38"));
    EXPECT_TRUE(report.lines[1].userPrice);
    // A price of 0 falls back to the list price, in gross.
    EXPECT_EQ(report.lines[2].forecast, dec("8.8536"));
    EXPECT_FALSE(report.lines[2].userPrice);
}

TEST(CostEstimatorTest, UserPriceIsProratedEvenWhenTheListHasAnHourlyPrice) {
    Server web = server(1, "web", {withHourly("fsn1", price("1", "1.19"), price("7.44", "8.85"))});
    // The entered price is monthly, so 7.44 gives 0.01 an hour and 0.11 for 11 hours. Were the
    // type's hourly price of 1 mixed in, the result would be the cap of 7.44, as in the second
    // estimate.
    auto report =
        estimate(std::nullopt, serversOnly({web}), tenHoursIn, PriceKind::net, {{1, dec("7.44")}});
    EXPECT_EQ(report.lines.at(0).monthToDate, dec("0.11"));
    report = estimate(std::nullopt, serversOnly({web}), tenHoursIn);
    EXPECT_EQ(report.lines.at(0).monthToDate, dec("7.44"));  // 11 hours at 1, capped
}

TEST(CostEstimatorTest, ListPriceLooksAtTheTypeFirstThenThePriceListByName) {
    const CostEstimator estimator(pricing(), PriceKind::net, {});
    const CostEstimator withoutList(std::nullopt, PriceKind::net, {});

    // The nbg1 price is for the wrong location, and of the two for fsn1 the first wins, so 2 and
    // not 3. The 7.44 of the price list is not reached.
    Server own = server(1, "own",
                        {monthly("nbg1", price("1", "1.19")), monthly("fsn1", price("2", "2.38")),
                         monthly("fsn1", price("3", "3.57"))});
    EXPECT_EQ(estimator.listPrice(own)->priceMonthly, price("2", "2.38"));

    // Its type has no price for fsn1, so the search moves on to the price list and, without a
    // list, ends with nothing.
    Server fallback = server(2, "fallback", {monthly("nbg1", price("1", "1.19"))});
    EXPECT_EQ(estimator.listPrice(fallback)->priceMonthly, price("7.44", "8.8536"));
    EXPECT_EQ(withoutList.listPrice(fallback), std::nullopt);

    // Only the first type of that name is consulted.
    auto shadowed = pricing();
    // The new entry is the first one named cx22 but covers only hel1. The search stops there and
    // does not go on to the entry with id 22, which has a price for fsn1.
    shadowed.serverTypes.insert(shadowed.serverTypes.begin(),
                                {99, "cx22", {monthly("hel1", price("9", "9"))}});
    EXPECT_EQ(CostEstimator(shadowed, PriceKind::net, {}).listPrice(fallback), std::nullopt);

    Server renamed = fallback;
    // The type id is still 22, so finding nothing shows that types are matched by exact name, case
    // included, and not by id.
    renamed.serverType.name = "CX22";
    EXPECT_EQ(estimator.listPrice(renamed), std::nullopt);
}

TEST(CostEstimatorTest, PrimaryIPsTakeTheFirstEntryOfTheirFamily) {
    auto list = pricing();
    // With these two additions the list has IPv4 for fsn1, IPv6 for fsn1, and a second IPv4 entry
    // for hel1.
    list.primaryIps.push_back({IPType::ipv6, {monthly("fsn1", price("0.744", "0.88536"))}});
    list.primaryIps.push_back({IPType::ipv4, {monthly("hel1", price("9", "9"))}});
    Inventory inventory{
        {}, {}, {primaryIP(20, "v4", IPType::ipv4, {}), primaryIP(21, "v6", IPType::ipv6, {})},
        {}, {}, {}};
    auto report = estimate(list, inventory, tenHoursIn);
    ASSERT_EQ(report.lines.size(), 2u);
    EXPECT_EQ(report.lines[1].id(), "primaryIP:21");
    // 0.744 / 744 is 0.001 an hour, times 11 started hours.
    EXPECT_EQ(report.lines[1].monthToDate, dec("0.011"));

    auto elsewhere = inventory;
    elsewhere.primaryIPs[0].location = location("hel1");
    elsewhere.primaryIPs[1].location = location("hel1");
    report = estimate(list, elsewhere, tenHoursIn);
    EXPECT_TRUE(report.lines.empty());
    // The second IPv4 entry has a price for hel1, but only the first entry of a family is
    // consulted, so v4 is missing. v6 has no price there either and is left out without a name.
    EXPECT_EQ(report.missingPrices, (std::vector<std::string>{"v4"}));

    // An address assigned to something but marked unassigned is idle.
    auto marked = inventory;
    marked.primaryIPs[0].assigneeId = 1;
    marked.primaryIPs[0].assigneeType = "unassigned";
    EXPECT_EQ(estimate(list, marked, tenHoursIn).lines[0].idleReason, "Not assigned");
}

TEST(CostEstimatorTest, ReportsCompareAndHashByContent) {
    Inventory inventory{{server(1, "web", {monthly("fsn1", price("7.44", "8.8536"))})},
                        {volume(10, "data", 10, {})},
                        {},
                        {},
                        {},
                        {}};
    auto a = estimate(pricing(), inventory, tenHoursIn);
    auto b = estimate(pricing(), inventory, tenHoursIn);
    EXPECT_EQ(a, b);
    // Equal reports have to hash alike, or a hash set could hold the same report twice.
    EXPECT_EQ(std::hash<CostReport>()(a), std::hash<CostReport>()(b));
    // One hour later there are 12 started hours instead of 11, so the server's cost so far rises
    // from 0.11 to 0.12.
    auto later = estimate(pricing(), inventory, tenHoursIn + std::chrono::hours(1));
    EXPECT_NE(a, later);
    std::unordered_set<Inventory> inventories{inventory, inventory};
    EXPECT_EQ(inventories.size(), 1u);
}

}  // namespace
}  // namespace fernhold
