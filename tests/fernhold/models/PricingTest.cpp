/*
 * Checks decoding of the whole price list, the lookups of address prices by family and location,
 * and equality and hashing of the result. The tests load a shared JSON fixture, change it at JSON
 * pointers where needed, and decode it again from text. Lookups go through two steps, first the
 * entry of the address family and then the location within that entry, and several cases exist to
 * pin down what happens when either step finds nothing. Expected amounts repeat values of the
 * fixture, so the two must be changed together.
 */
#include "fernhold/models/Pricing.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

using testing::dec;

nlohmann::json priceList() {
    // Only the inner "pricing" object is used, so the pointers in the edits and the paths in the
    // expected errors start below it.
    return testing::loadJsonFixture("models/pricing.json")["pricing"];
}

// Goes through text rather than handing over the JSON value, so number and string types are seen
// as the parser reports them.
Pricing decodePricing(const nlohmann::json& json) {
    return JSON::decode<Pricing>(json.dump());
}

TEST(PricingTest, DecodesThePriceList) {
    Pricing pricing = decodePricing(priceList());
    EXPECT_EQ(pricing.currency, "EUR");
    EXPECT_EQ(pricing.vatRate, dec("19"));
    EXPECT_EQ(pricing.volumePerGBMonth, (Price{dec("0.044"), dec("0.05236")}));
    EXPECT_EQ(pricing.serverBackupPercentage, dec("20"));
    // The size assertions end the test before an index below could run past the end of a shorter
    // list.
    ASSERT_EQ(pricing.primaryIps.size(), 2u);
    EXPECT_EQ(pricing.primaryIps[1].type, IPType::ipv6);
    ASSERT_EQ(pricing.serverTypes.size(), 2u);
    EXPECT_EQ(pricing.serverTypes[1].id, 96);
    EXPECT_EQ(pricing.serverTypes[1].name, "ccx13");
    EXPECT_EQ(pricing.serverTypes[1].prices[0].priceMonthly.gross, dec("14.8631"));
    ASSERT_EQ(pricing.loadBalancerTypes.size(), 1u);
    EXPECT_EQ(pricing.loadBalancerTypes[0].name, "lb11");
}

TEST(PricingTest, AddressLookupsUseTheFirstEntryOfTheFamily) {
    Pricing pricing = decodePricing(priceList());
    struct Case {
        bool floating;
        IPType type;
        std::string location;
        std::optional<Decimal> monthlyNet;
    };
    // A price of zero is still a price: primary ipv6 at fsn1 gives 0, whereas ipv6 at hel1 gives
    // nothing. Location names are compared with case, so "FSN1" is absent too.
    const std::vector<Case> cases = {
        {false, IPType::ipv4, "fsn1", dec("0.5")},   {false, IPType::ipv4, "hel1", dec("0.5")},
        {false, IPType::ipv6, "fsn1", dec("0")},     {false, IPType::ipv6, "hel1", std::nullopt},
        {false, IPType::ipv4, "FSN1", std::nullopt}, {true, IPType::ipv4, "fsn1", dec("3")},
        {true, IPType::ipv6, "nbg1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.floating ? "floating " : "primary ") +
                     std::string(rawValue(c.type)) + " at " + c.location);
        auto found = c.floating ? pricing.floatingIP(c.type, c.location)
                                : pricing.primaryIP(c.type, c.location);
        ASSERT_EQ(found.has_value(), c.monthlyNet.has_value());
        if (found) {
            EXPECT_EQ(found->priceMonthly.net, *c.monthlyNet);
        }
    }

    // A second entry of the same family is never consulted, even when it has the location.
    nlohmann::json twoIPv4 = priceList();
    // Places an ipv4 entry without prices in front of the real one. The lookup settles on that
    // first entry, finds no fsn1 in it, and returns nothing.
    twoIPv4["primary_ips"] = nlohmann::json::array(
        {{{"type", "ipv4"}, {"prices", nlohmann::json::array()}}, twoIPv4["primary_ips"][0]});
    Pricing shadowed = decodePricing(twoIPv4);
    EXPECT_FALSE(shadowed.primaryIP(IPType::ipv4, "fsn1"));
    ASSERT_EQ(shadowed.primaryIps.size(), 2u);
    // Shows that the fsn1 price did survive decoding, so the absent result above comes from the
    // lookup and not from lost data.
    EXPECT_TRUE(price(shadowed.primaryIps[1].prices, "fsn1"));
}

TEST(PricingTest, EmptyListsDecodeAndEveryLookupIsAbsent) {
    nlohmann::json json = priceList();
    for (const char* key : {"primary_ips", "floating_ips", "server_types", "load_balancer_types"}) {
        json[key] = nlohmann::json::array();
    }
    Pricing pricing = decodePricing(json);
    // Runs through every address family, as with empty lists there is no entry to match in the
    // first place.
    for (IPType type : allIPTypes) {
        EXPECT_FALSE(pricing.primaryIP(type, "fsn1"));
        EXPECT_FALSE(pricing.floatingIP(type, "fsn1"));
    }
}

TEST(PricingTest, FailuresFollowTheReadingOrder) {
    // Three rows hold two faults each and fix the reading order: currency before server types,
    // primary before floating addresses, server types before load balancer types. The row for the
    // volume replaces the whole object, which leaves "price_per_gb" as its only key; that key is
    // no substitute for "price_per_gb_month". List positions in the paths count from zero, as in
    // "floating_ips[1].type".
    const std::vector<testing::FailureCase> cases = {
        {"vat rate as a number", {set("/vat_rate", 19)}, "Wrong type at \"vat_rate\""},
        {"vat rate malformed",
         {set("/vat_rate", "19 %")},
         "Invalid value at \"vat_rate\": Invalid decimal 19 %"},
        {"currency before server types",
         {remove("/currency"), remove("/server_types")},
         "Missing member at \"currency\""},
        {"volume without its price",
         {set("/volume", {{"price_per_gb", "0.044"}})},
         "Missing member at \"volume.price_per_gb_month\""},
        {"backup percentage malformed",
         {set("/server_backup/percentage", "twenty")},
         "Invalid value at \"server_backup.percentage\": Invalid decimal twenty"},
        {"unknown address family",
         {set("/floating_ips/1/type", "IPv6")},
         "Invalid value at \"floating_ips[1].type\""},
        {"primary before floating addresses",
         {set("/floating_ips/0/type", "x"), remove("/primary_ips/1/prices")},
         "Missing member at \"primary_ips[1].prices\""},
        {"malformed amount deep in a type",
         {set("/load_balancer_types/0/prices/0/price_hourly/gross", "1.2.3")},
         "Invalid value at \"load_balancer_types[0].prices[0].price_hourly.gross\": Invalid "
         "decimal 1.2.3"},
        {"type without id",
         {remove("/server_types/0/id")},
         "Missing member at \"server_types[0].id\""},
        {"server types before load balancer types",
         {remove("/load_balancer_types"), set("/server_types/1/name", 5)},
         "Wrong type at \"server_types[1].name\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description = testing::decodeFailure<Pricing>(edited(priceList(), c.edits));
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

TEST(PricingTest, ExtraKeysAreIgnoredAndEveryAmountTakesPartInEquality) {
    Pricing base = decodePricing(priceList());
    // The extra keys sit inside nested objects, so ignoring unknown keys is checked below the top
    // level as well.
    EXPECT_EQ(decodePricing(edited(priceList(), {set("/server_backup/note", "extra"),
                                                 set("/volume/price_per_gb", "1")})),
              base);
    // Equal values must hash alike, or unordered containers would fail to find them. Unequal
    // values may share a hash, so that is not tested.
    EXPECT_EQ(std::hash<Pricing>()(decodePricing(priceList())), std::hash<Pricing>()(base));
    // Trailing zeros do not change an amount.
    EXPECT_EQ(decodePricing(edited(priceList(), {set("/vat_rate", "19")})), base);

    // One amount from each part of the list, mixing net with gross and hourly with monthly. A new
    // amount added to the price list needs a pointer here to be covered.
    const std::vector<std::string> amounts = {
        "/vat_rate",
        "/server_backup/percentage",
        "/volume/price_per_gb_month/gross",
        "/primary_ips/1/prices/0/price_hourly/net",
        "/floating_ips/0/prices/0/price_monthly/gross",
        "/server_types/1/prices/0/price_monthly/net",
        "/load_balancer_types/0/prices/0/price_hourly/gross",
    };
    for (const auto& pointer : amounts) {
        SCOPED_TRACE(pointer);
        // Each pointer is changed alone, so a failure names the one amount that equality passes
        // over.
        EXPECT_NE(decodePricing(edited(priceList(), {set(pointer, "0.0000000001")})), base);
    }
}

}  // namespace
}  // namespace fernhold
