/*
 * Decodes a floating IP from a page of JSON, compares it whole with an expected value, and checks
 * which key an error names. The sample document also carries members that the expected value has
 * no place for, such as dns_ptr and blocked, and these must not disturb decoding.
 */
#include "fernhold/models/FloatingIP.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

nlohmann::json address() {
    return nlohmann::json::parse(R"({
        "id": 501,
        "name": "failover",
        "description": "Web front",
        "ip": "2001:db8:3::",
        "type": "ipv6",
        "server": 42,
        "dns_ptr": [],
        "home_location": {"id": 2, "name": "nbg1", "description": "Nuremberg DC Park 1",
                          "country": "DE", "city": "Nuremberg"},
        "blocked": false,
        "protection": {"delete": false},
        "labels": {},
        "created": "2023-07-08T09:10:11Z"
    })");
}

TEST(FloatingIPTest, DecodesAnAddress) {
    // The initialiser is positional. In the location, city comes before country, the reverse of
    // the JSON above; both are texts, so swapping them would compile and only fail the comparison.
    FloatingIP expected{501,
                        "failover",
                        "2001:db8:3::",
                        IPType::ipv6,
                        testing::utc(2023, 7, 8, 9, 10, 11),
                        42,
                        {2, "nbg1", "Nuremberg DC Park 1", "Nuremberg", "DE"}};
    EXPECT_EQ(testing::decodeItem<FloatingIP>("floating_ips", address()), expected);
    EXPECT_FALSE(testing::decodeItem<FloatingIP>("floating_ips",
                                                 edited(address(), {set("/server", nullptr)}))
                     .server);
}

TEST(FloatingIPTest, FailuresNameTheOffendingKey) {
    // "ipv5" is a text as required but not a known family, hence an invalid value; true is not a
    // number at all, hence a wrong type.
    const std::vector<testing::FailureCase> cases = {
        {"no home location",
         {remove("/home_location")},
         "Missing member at \"floating_ips[0].home_location\""},
        {"unknown family", {set("/type", "ipv5")}, "Invalid value at \"floating_ips[0].type\""},
        {"server of the wrong type",
         {set("/server", true)},
         "Wrong type at \"floating_ips[0].server\""},
    };
    testing::expectPageFailures<FloatingIP>("floating_ips", address(), cases);
}

}  // namespace
}  // namespace fernhold
