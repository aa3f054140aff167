/*
 * Checks decoding of a primary address as an item of a list page, the rule for when it counts as
 * unassigned, and the raw texts of the address family. One well-formed address serves as the
 * starting point and each case edits a fresh copy. Because items are read through a page, the
 * paths in expected errors begin with "primary_ips[0]".
 */
#include "fernhold/models/PrimaryIP.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

// Holds keys such as "datacenter", "blocked" and "labels" that the expected value below has no
// place for, so decoding must pass over them.
nlohmann::json address() {
    return nlohmann::json::parse(R"({
        "id": 301,
        "name": "primary_ip-301",
        "ip": "203.0.113.10",
        "type": "ipv4",
        "created": "2024-03-01T10:15:30Z",
        "location": {"id": 1, "name": "fsn1", "description": "Falkenstein DC Park 1",
                     "country": "DE", "city": "Falkenstein"},
        "datacenter": {"id": 4, "name": "fsn1-dc14"},
        "assignee_type": "server",
        "assignee_id": 42,
        "auto_delete": true,
        "blocked": false,
        "dns_ptr": [],
        "labels": {},
        "protection": {"delete": false}
    })");
}

TEST(PrimaryIPTest, DecodesAnAddress) {
    // The fields are given by position, with the assignee type before its number, and city before
    // country inside the location.
    PrimaryIP expected{301,
                       "primary_ip-301",
                       "203.0.113.10",
                       IPType::ipv4,
                       testing::utc(2024, 3, 1, 10, 15, 30),
                       {1, "fsn1", "Falkenstein DC Park 1", "Falkenstein", "DE"},
                       "server",
                       42};
    EXPECT_EQ(testing::decodeItem<PrimaryIP>("primary_ips", address()), expected);
    // Only the type changes while the address text stays an IPv4 one, so the family is taken from
    // "type" and not worked out from the address.
    EXPECT_EQ(
        testing::decodeItem<PrimaryIP>("primary_ips", edited(address(), {set("/type", "ipv6")}))
            .type,
        IPType::ipv6);
}

TEST(PrimaryIPTest, UnassignedWithoutAssigneeOrWithTheUnassignedType) {
    struct Case {
        std::string name;
        std::vector<testing::Edit> edits;
        bool unassigned;
    };
    // Either sign is enough: no assignee number, or the exact type "unassigned" even though number
    // 42 is still there. The type is compared with case, so "Unassigned" together with a number
    // counts as held.
    const std::vector<Case> cases = {
        {"held by a server", {}, false},
        {"null assignee", {set("/assignee_id", nullptr)}, true},
        {"missing assignee", {remove("/assignee_id")}, true},
        {"null assignee with type server",
         {set("/assignee_id", nullptr), set("/assignee_type", "server")},
         true},
        {"assignee with type unassigned", {set("/assignee_type", "unassigned")}, true},
        {"type differs in case", {set("/assignee_type", "Unassigned")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::decodeItem<PrimaryIP>("primary_ips", edited(address(), c.edits))
                      .isUnassigned(),
                  c.unassigned);
    }
}

TEST(PrimaryIPTest, FailuresNameTheOffendingKey) {
    // An assignee number may be null or missing, but a text such as "42" is an error and is not
    // converted. The last row has two faults and shows that "ip" is read before "type".
    const std::vector<testing::FailureCase> cases = {
        {"upper-case family", {set("/type", "IPv4")}, "Invalid value at \"primary_ips[0].type\""},
        {"family as a number", {set("/type", 4)}, "Wrong type at \"primary_ips[0].type\""},
        {"no assignee type",
         {remove("/assignee_type")},
         "Missing member at \"primary_ips[0].assignee_type\""},
        {"assignee of the wrong type",
         {set("/assignee_id", "42")},
         "Wrong type at \"primary_ips[0].assignee_id\""},
        {"ip before type",
         {remove("/ip"), set("/type", "ipv5")},
         "Missing member at \"primary_ips[0].ip\""},
    };
    testing::expectPageFailures<PrimaryIP>("primary_ips", address(), cases);
}

TEST(PrimaryIPTest, IPTypeRawTexts) {
    // Each family must survive the way to its raw text and back, and be written as that same text.
    for (IPType type : allIPTypes) {
        EXPECT_EQ(parseIPType(rawValue(type)), type);
        nlohmann::ordered_json json = toJson(type);
        EXPECT_EQ(json, std::string(rawValue(type)));
    }
    // Parsing takes the lower-case text only and answers anything else with an empty result
    // instead of an error.
    EXPECT_FALSE(parseIPType("IPv6"));
    EXPECT_FALSE(parseIPType(""));
}

}  // namespace
}  // namespace fernhold
