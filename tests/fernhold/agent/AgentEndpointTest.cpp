/*
 * Checks the address of an agent as a value: its display text, its JSON form, and its equality and
 * hash; a last test covers the error type that goes with it. The port is held as a 64-bit number
 * and passes through display and JSON unchanged, even when it lies outside the range of a TCP
 * port. The decode helper takes JSON text straight to an endpoint for the JSON test.
 */
#include "fernhold/agent/AgentEndpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "fernhold/agent/AgentError.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

TEST(AgentEndpoint, DisplaysHostAndPortWithIPv6LiteralsInBrackets) {
    struct Case {
        const char* host;
        std::int64_t port;
        const char* expected;
    };
    // The brackets keep the colons of an IPv6 host apart from the one before the port.
    for (const Case& c :
         {Case{"10.0.0.5", 7311, "10.0.0.5:7311"}, Case{"2001:db8::1", 7311, "[2001:db8::1]:7311"},
          Case{"192.168.1.20", 8443, "192.168.1.20:8443"},
          Case{"agent.example", 70000, "agent.example:70000"}, Case{"::1", -1, "[::1]:-1"}}) {
        EXPECT_EQ((AgentEndpoint{c.host, c.port}.display()), c.expected);
    }
    EXPECT_EQ(AgentEndpoint::defaultPort, 7311);
}

AgentEndpoint decode(const std::string& text) {
    return JsonReader::parse(text).value<AgentEndpoint>();
}

TEST(AgentEndpoint, ReadsAndWritesItsJsonForm) {
    EXPECT_EQ(decode(R"({"host":"10.0.0.5","port":70000,"extra":true})"),
              (AgentEndpoint{"10.0.0.5", 70000}));
    // A port in quotes is not converted to a number, and null counts as broken rather than as a
    // default.
    for (const char* broken :
         {R"({"host":"10.0.0.5"})", R"({"port":7311})", R"({"host":"h","port":"7311"})",
          R"({"host":1,"port":7311})", R"({"host":"h","port":null})", R"(["h",7311])"}) {
        EXPECT_THROW(decode(broken), DecodingError) << broken;
    }

    AgentEndpoint endpoint{"2001:db8::1", 70000};
    nlohmann::ordered_json json = toJson(endpoint);
    EXPECT_EQ(json.dump(), R"({"host":"2001:db8::1","port":70000})");
    EXPECT_EQ(decode(json.dump()), endpoint);
}

TEST(AgentEndpoint, HashesAndComparesBothFields) {
    // Four entries go in, but {"h", 1} comes twice, so three remain.
    std::unordered_set<AgentEndpoint> set{{"h", 1}, {"h", 2}, {"g", 1}, {"h", 1}};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_NE((AgentEndpoint{"h", 1}), (AgentEndpoint{"h", 2}));
}

TEST(AgentError, EqualsByCaseOnly) {
    EXPECT_EQ(AgentError::timedOut(), AgentError::timedOut());
    EXPECT_FALSE(AgentError::timedOut() == AgentError::refused());
    std::unordered_set<AgentError> set;
    // The raw text of a kind must parse back to the same kind and is also what the exception
    // returns from what().
    for (AgentError::Kind kind : allAgentErrorKinds) {
        set.insert(AgentError(kind));
        EXPECT_EQ(parseAgentErrorKind(rawValue(kind)), kind);
        EXPECT_EQ(std::string(AgentError(kind).what()), rawValue(kind));
    }
    EXPECT_EQ(set.size(), 8u);
    EXPECT_EQ(parseAgentErrorKind("TimedOut"), std::nullopt);
}

}  // namespace
}  // namespace fernhold
