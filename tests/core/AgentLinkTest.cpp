/*
 * Pins down how an agent link is stored, compared and worded, and which sentence each agent
 * problem gives for a link. The tests build links with linkAt, then either send them through JSON
 * and back with readLink or compare the text made from them. No state is shared between tests, so
 * they can run in any order.
 */
#include "corvane/core/AgentLink.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace corvane {
namespace {

using Kind = fernhold::AgentError::Kind;

// Sets the address kind and endpoint alone. A test that needs a fingerprint, version, pairing time
// or rotation flag assigns it afterwards.
AgentLink linkAt(AgentAddress address, std::string host, std::int64_t port) {
    AgentLink link;
    link.address = address;
    link.endpoint = {std::move(host), port};
    return link;
}

// The date strategy has to match the one used when a link is written, or pairedAt would come back
// as a different moment. Input that does not fit throws DecodingError instead of giving a
// half-filled link.
AgentLink readLink(const nlohmann::ordered_json& json) {
    return fernhold::JsonReader(json, fernhold::DateStrategy::referenceSeconds).value<AgentLink>();
}

TEST(AgentAddress, RawValuesRoundTripAndOnlyPublicOnesArePublic) {
    // These strings are also what the stored JSON holds under "address", so changing one would
    // make links already saved unreadable.
    const std::vector<std::pair<AgentAddress, std::string>> table = {
        {AgentAddress::publicIPv4, "publicIPv4"},
        {AgentAddress::publicIPv6, "publicIPv6"},
        {AgentAddress::privateNetwork, "privateNetwork"},
        {AgentAddress::custom, "custom"},
    };
    for (const auto& [address, raw] : table) {
        EXPECT_EQ(rawValue(address), raw);
        EXPECT_EQ(parseAgentAddress(raw), address);
    }
    EXPECT_TRUE(isPublic(AgentAddress::publicIPv4));
    EXPECT_TRUE(isPublic(AgentAddress::publicIPv6));
    EXPECT_FALSE(isPublic(AgentAddress::privateNetwork));
    EXPECT_FALSE(isPublic(AgentAddress::custom));
    // Matching is case-sensitive, and an unknown value gives nullopt instead of throwing.
    EXPECT_EQ(parseAgentAddress("PublicIPv4"), std::nullopt);
}

TEST(AgentLink, StoredFormLeavesOutAbsentMembersAndRoundTrips) {
    AgentLink bare = linkAt(AgentAddress::custom, "fd00::5", 7311);
    nlohmann::ordered_json json = bare;
    // ordered_json keeps insertion order, so comparing the dumped text fixes the order of the
    // members as well as the absence of the unset ones.
    EXPECT_EQ(json.dump(), R"({"address":"custom","endpoint":{"host":"fd00::5","port":7311}})");
    EXPECT_EQ(readLink(json), bare);

    AgentLink full = linkAt(AgentAddress::privateNetwork, "10.0.0.2", 7400);
    full.fingerprint = std::string(64, 'a');
    full.version = "0.1.1";
    // 978307200 is the Unix time of 1 January 2001 UTC, so adding 100 must be stored as 100.0.
    full.pairedAt = fernhold::Instant(std::chrono::seconds(978'307'200 + 100));
    full.rotating = true;
    json = full;
    EXPECT_EQ(json["pairedAt"], 100.0);  // seconds since 2001
    EXPECT_EQ(json["rotating"], true);
    EXPECT_EQ(readLink(json), full);
    // Unequal values may share a hash in general; this checks only that these two do not.
    EXPECT_NE(std::hash<AgentLink>()(full), std::hash<AgentLink>()(bare));
    // The second full must be recognised as a duplicate, which needs equal links to hash equally:
    // three inserted, two kept.
    std::unordered_set<AgentLink> set{full, full, bare};
    EXPECT_EQ(set.size(), 2u);
}

TEST(AgentLink, UnreadableDocumentsFail) {
    // The last three have a valid address and endpoint, so only the mistyped member can make them
    // fail: an optional member may be absent but not of the wrong type.
    const std::vector<std::string> documents = {
        R"({"endpoint":{"host":"a","port":1}})",                  // no address
        R"({"address":"lan","endpoint":{"host":"a","port":1}})",  // unknown address
        R"({"address":"custom"})",                                // no endpoint
        R"({"address":"custom","endpoint":{"host":"a"}})",        // endpoint without port
        R"({"address":"custom","endpoint":{"host":"a","port":1},"rotating":"yes"})",
        R"({"address":"custom","endpoint":{"host":"a","port":1},"pairedAt":"today"})",
        R"({"address":"custom","endpoint":{"host":"a","port":1},"fingerprint":7})",
    };
    for (const auto& text : documents) {
        // Each text must itself be valid JSON, since a syntax error would throw the parser's own
        // exception and not DecodingError.
        EXPECT_THROW(readLink(nlohmann::ordered_json::parse(text)), fernhold::DecodingError)
            << text;
    }
}

TEST(AgentLink, PlaceNamesTheAddress) {
    EXPECT_EQ(linkAt(AgentAddress::publicIPv4, "1.2.3.4", 7311).place(),
              "the public IPv4 address, port 7311");
    EXPECT_EQ(linkAt(AgentAddress::publicIPv6, "2a01::1", 80).place(),
              "the public IPv6 address, port 80");
    EXPECT_EQ(linkAt(AgentAddress::privateNetwork, "10.0.0.2", 7400).place(),
              "the private network address, port 7400");
    EXPECT_EQ(linkAt(AgentAddress::custom, "agent.example.com", 7311).place(),
              "agent.example.com:7311");
    // The brackets keep the colons of an IPv6 host apart from the one before the port.
    EXPECT_EQ(linkAt(AgentAddress::custom, "fd00::5", 7311).place(), "[fd00::5]:7311");
}

TEST(AgentProblem, EveryProblemHasItsSentence) {
    // A custom IPv6 endpoint shows the bracketed place wherever a sentence names the place.
    const AgentLink link = linkAt(AgentAddress::custom, "fd00::5", 7400);
    // Not each sentence uses the whole place: invalidAddress shows the bare host without brackets,
    // and refused shows only the port.
    const std::vector<std::pair<AgentProblem, std::string>> table = {
        {AgentProblem::agent(Kind::invalidAddress), "The address fd00::5 could not be found."},
        {AgentProblem::agent(Kind::refused),
         "Nothing answers on port 7400. The agent is not running, or the server's firewall "
         "rejects the port."},
        {AgentProblem::agent(Kind::timedOut),
         "No answer from [fd00::5]:7400. A firewall is probably dropping the connection. Check "
         "the port rule."},
        {AgentProblem::agent(Kind::unreachable),
         "Could not reach [fd00::5]:7400 from this computer."},
        {AgentProblem::agent(Kind::notAgent),
         "Something answers on [fd00::5]:7400, but it is not the Corvane agent."},
        {AgentProblem::agent(Kind::wrongKey),
         "The agent on this server uses a different key. Run the install command shown here "
         "again."},
        {AgentProblem::agent(Kind::certificateChanged),
         "The agent's certificate changed. If you reinstalled it, pair again. Otherwise "
         "something else may be answering on this address."},
        {AgentProblem::agent(Kind::invalidResponse),
         "The agent sent an answer Corvane does not understand. Update the agent."},
        {AgentProblem::otherServer(42),
         "The agent at [fd00::5]:7400 runs on another Hetzner server (ID 42)."},
        {AgentProblem::noKey(),
         "The pairing key is missing from the keyring. Remove the agent and set it up again."},
    };
    for (const auto& [problem, sentence] : table) {
        EXPECT_EQ(problem.text(link).toStdString(), sentence);
    }
    // The problem carries only the server ID; the place comes from the link passed in, so the same
    // problem reads differently for a private network address.
    EXPECT_EQ(AgentProblem::otherServer(42)
                  .text(linkAt(AgentAddress::privateNetwork, "10.0.0.2", 7400))
                  .toStdString(),
              "The agent at the private network address, port 7400 runs on another Hetzner "
              "server (ID 42).");
}

TEST(AgentProblem, EqualityTakesCaseAndPayload) {
    EXPECT_EQ(AgentProblem::otherServer(1), AgentProblem::otherServer(1));
    // Same case, different ID: the payload has to count, not just the case.
    EXPECT_NE(AgentProblem::otherServer(1), AgentProblem::otherServer(2));
    EXPECT_NE(AgentProblem::agent(Kind::refused), AgentProblem::agent(Kind::timedOut));
    EXPECT_NE(AgentProblem::noKey(), AgentProblem::agent(Kind::refused));
}

}  // namespace
}  // namespace corvane
