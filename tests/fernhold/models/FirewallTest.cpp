/*
 * Decodes firewalls from a page of JSON and checks the values, their equality and the error texts.
 * Each test starts from one valid sample document and edits single places in it by JSON pointer,
 * so a difference in the outcome can be traced to that edit. Decoding goes through a one-element
 * list, and the expected error paths therefore begin with the list's key and index 0.
 */
#include "fernhold/models/Firewall.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

// Builds a new document on each call, so edits in one test cannot reach another. The two rules
// differ on purpose: the second has a null port and no description key at all, which covers both
// ways for an optional member to be absent.
nlohmann::json firewall() {
    return nlohmann::json::parse(R"({
        "id": 38,
        "name": "web",
        "labels": {},
        "created": "2024-01-02T03:04:05Z",
        "rules": [
            {"direction": "in", "protocol": "tcp", "port": "80-443",
             "source_ips": ["0.0.0.0/0", "::/0"], "destination_ips": [],
             "description": "web traffic"},
            {"direction": "out", "protocol": "icmp", "port": null,
             "source_ips": [], "destination_ips": ["10.0.0.0/8"]}
        ],
        "applied_to": [
            {"type": "server", "server": {"id": 5}},
            {"type": "label_selector", "label_selector": {"selector": "env=prod"},
             "applied_to_resources": [{"type": "server", "server": {"id": 6}}]}
        ]
    })");
}

// The list holds exactly the given document, and at(0) throws instead of reading past the end
// should nothing be decoded.
Firewall decodeFirewall(const nlohmann::json& json) {
    return testing::decodeItems<Firewall>("firewalls", nlohmann::json::array({json})).at(0);
}

TEST(FirewallTest, DecodesRulesAndAttachments) {
    Firewall value = decodeFirewall(firewall());
    EXPECT_EQ(value.id, 38);
    EXPECT_EQ(value.created, testing::utc(2024, 1, 2, 3, 4, 5));
    ASSERT_EQ(value.rules.size(), 2u);
    EXPECT_EQ(value.rules[0], (Firewall::Rule{"in",
                                              "tcp",
                                              std::string("80-443"),
                                              {"0.0.0.0/0", "::/0"},
                                              {},
                                              std::string("web traffic")}));
    // A null port and a missing description both become nullopt.
    EXPECT_EQ(value.rules[1],
              (Firewall::Rule{"out", "icmp", std::nullopt, {}, {"10.0.0.0/8"}, std::nullopt}));
    ASSERT_EQ(value.appliedTo.size(), 2u);
    // These are ASSERTs because the following line dereferences the optional; going on after a
    // failure would be undefined behaviour.
    ASSERT_TRUE(value.appliedTo[0].server);
    EXPECT_EQ(value.appliedTo[0].server->id, 5);
    EXPECT_FALSE(value.appliedTo[0].labelSelector);
    EXPECT_FALSE(value.appliedTo[1].server);
    ASSERT_TRUE(value.appliedTo[1].labelSelector);
    EXPECT_EQ(value.appliedTo[1].labelSelector->selector, "env=prod");
}

TEST(FirewallTest, EmptyListsAndUncheckedAttachmentsDecode) {
    Firewall bare =
        decodeFirewall(edited(firewall(), {set("/rules", nlohmann::json::array()),
                                           set("/applied_to", nlohmann::json::array())}));
    EXPECT_TRUE(bare.rules.empty());
    EXPECT_TRUE(bare.appliedTo.empty());

    // The attachment's type is not checked against what it holds.
    Firewall neither = decodeFirewall(edited(firewall(), {remove("/applied_to/0/server")}));
    // With its server removed, the attachment still says it is a server but holds neither target.
    // Code that uses attachments has to test the two optionals and cannot rely on exactly one
    // being set.
    EXPECT_FALSE(neither.appliedTo[0].server);
    EXPECT_FALSE(neither.appliedTo[0].labelSelector);
    Firewall both = decodeFirewall(
        edited(firewall(), {set("/applied_to/0/label_selector", {{"selector", "a=b"}})}));
    EXPECT_TRUE(both.appliedTo[0].server);
    EXPECT_TRUE(both.appliedTo[0].labelSelector);
}

TEST(FirewallTest, ARuleChangeMakesFirewallsDiffer) {
    Firewall base = decodeFirewall(firewall());
    // Equal values must hash alike, which two separate decodings show. Differing hashes are not
    // demanded below, since unequal values may collide.
    EXPECT_EQ(std::hash<Firewall>()(decodeFirewall(firewall())), std::hash<Firewall>()(base));
    // The edits reach a rule's own member, an element of a list inside a rule, and a text nested
    // in an attachment, so equality has to compare all the way down.
    for (const auto& edit :
         {set("/rules/0/port", "443"), set("/rules/1/destination_ips/0", "10.0.0.0/16"),
          set("/applied_to/1/label_selector/selector", "env=dev")}) {
        SCOPED_TRACE(edit.pointer);
        EXPECT_NE(decodeFirewall(edited(firewall(), {edit})), base);
    }
}

TEST(FirewallTest, FailuresNameTheOffendingKey) {
    // Paths count from 0 and go down to the list element, as in source_ips[1]. The last row breaks
    // two places at once: applied_to is missing and so is a rule's direction. The rule is the one
    // reported, which fixes the order of reading.
    const std::vector<testing::FailureCase> cases = {
        {"protocol under another key",
         {remove("/rules/0/protocol"), set("/rules/0/protocolName", "tcp")},
         "Missing member at \"firewalls[0].rules[0].protocol\""},
        {"no destination ips",
         {remove("/rules/1/destination_ips")},
         "Missing member at \"firewalls[0].rules[1].destination_ips\""},
        {"source ip not a text",
         {set("/rules/0/source_ips/1", 6)},
         "Wrong type at \"firewalls[0].rules[0].source_ips[1]\""},
        {"attached server without id",
         {set("/applied_to/0/server", nlohmann::json::object())},
         "Missing member at \"firewalls[0].applied_to[0].server.id\""},
        {"selector without text",
         {set("/applied_to/1/label_selector", nlohmann::json::object())},
         "Missing member at \"firewalls[0].applied_to[1].label_selector.selector\""},
        {"description of the wrong type",
         {set("/rules/0/description", 1)},
         "Wrong type at \"firewalls[0].rules[0].description\""},
        {"rules before attachments",
         {remove("/applied_to"), remove("/rules/0/direction")},
         "Missing member at \"firewalls[0].rules[0].direction\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description =
            testing::pageFailure<Firewall>("firewalls", edited(firewall(), c.edits));
        // rfind with position 0 can match only at the start, so this is a prefix test. Further
        // detail may follow the expected text without failing the case.
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

}  // namespace
}  // namespace fernhold
