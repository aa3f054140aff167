/*
 * Decodes load balancers with their nested type, prices and traffic figures, then checks optional
 * members, price lookup by location and error texts. The tests share one valid document and alter
 * copies of it. The location name links two parts of the result: it selects the matching entry in
 * the type's price list.
 */
#include "fernhold/models/LoadBalancer.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

// The location's name and the price entry's location are both "fsn1"; the lookup tests depend on
// the two agreeing.
nlohmann::json loadBalancer() {
    return nlohmann::json::parse(R"({
        "id": 9,
        "name": "front",
        "public_net": {"enabled": true, "ipv4": {"ip": "203.0.113.50"}},
        "location": {"id": 1, "name": "fsn1", "description": "Falkenstein DC Park 1",
                     "country": "DE", "city": "Falkenstein"},
        "load_balancer_type": {
            "id": 1, "name": "lb11", "description": "LB11", "max_connections": 10000,
            "prices": [{"location": "fsn1",
                        "price_hourly": {"net": "0.0098000000", "gross": "0.0116620000"},
                        "price_monthly": {"net": "5.3900000000", "gross": "6.4141000000"},
                        "included_traffic": 21990232555520}]
        },
        "services": [],
        "targets": [],
        "algorithm": {"type": "round_robin"},
        "outgoing_traffic": 4096,
        "ingoing_traffic": 8192,
        "included_traffic": 21990232555520,
        "labels": {},
        "created": "2024-05-06T07:08:09Z"
    })");
}

LoadBalancer decodeLoadBalancer(const nlohmann::json& json) {
    return testing::decodeItems<LoadBalancer>("load_balancers", nlohmann::json::array({json}))
        .at(0);
}

TEST(LoadBalancerTest, DecodesALoadBalancer) {
    LoadBalancer value = decodeLoadBalancer(loadBalancer());
    EXPECT_EQ(value.id, 9);
    EXPECT_EQ(value.created, testing::utc(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(value.location.name, "fsn1");
    EXPECT_EQ(value.loadBalancerType.name, "lb11");
    // The lookup may find nothing, so it is asserted before the next line dereferences it.
    ASSERT_TRUE(price(value.loadBalancerType.prices, value.location.name));
    // The document says "5.3900000000", so this equality also requires that trailing zeros do not
    // affect a Decimal.
    EXPECT_EQ(price(value.loadBalancerType.prices, "fsn1")->priceMonthly.net,
              *Decimal::parse("5.39"));
    EXPECT_EQ(value.outgoingTraffic, 4096);
    // The figure is 20 * 2^40, far beyond 32 bits, so a narrower integer anywhere on the way would
    // show here.
    EXPECT_EQ(value.includedTraffic, 21990232555520);
}

TEST(LoadBalancerTest, OptionalTrafficAndEmptyPrices) {
    LoadBalancer quiet =
        decodeLoadBalancer(edited(loadBalancer(), {set("/outgoing_traffic", nullptr)}));
    EXPECT_FALSE(quiet.outgoingTraffic);

    // The prices key is required, as the failure cases show, but its list may be empty. A lookup
    // in it then comes back empty for any location.
    LoadBalancer unpriced = decodeLoadBalancer(
        edited(loadBalancer(), {set("/load_balancer_type/prices", nlohmann::json::array())}));
    EXPECT_TRUE(unpriced.loadBalancerType.prices.empty());
    EXPECT_FALSE(price(unpriced.loadBalancerType.prices, "fsn1"));
}

TEST(LoadBalancerTest, FailuresNameTheOffendingKey) {
    // A null is accepted for outgoing traffic, while the text "4096" is refused: numbers in quotes
    // are not converted. The malformed price reports both the full path and the decimal parser's
    // own message, including the offending text.
    const std::vector<testing::FailureCase> cases = {
        {"no included traffic",
         {remove("/included_traffic")},
         "Missing member at \"load_balancers[0].included_traffic\""},
        {"type without prices",
         {remove("/load_balancer_type/prices")},
         "Missing member at \"load_balancers[0].load_balancer_type.prices\""},
        {"malformed type price",
         {set("/load_balancer_type/prices/0/price_monthly/net", "5.39 EUR")},
         "Invalid value at \"load_balancers[0].load_balancer_type.prices[0].price_monthly.net\": "
         "Invalid decimal 5.39 EUR"},
        {"outgoing traffic of the wrong type",
         {set("/outgoing_traffic", "4096")},
         "Wrong type at \"load_balancers[0].outgoing_traffic\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description =
            testing::pageFailure<LoadBalancer>("load_balancers", edited(loadBalancer(), c.edits));
        // Only the beginning has to match, and the full description is printed when it does not.
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

}  // namespace
}  // namespace fernhold
