// Stored documents and network answers nested far deeper than any record: each gives the
// defaults or an error, and never takes the program down.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/agent/AgentUptime.h"
#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/Json.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/AlertState.h"
#include "fernhold/engine/UptimeHistory.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "support/FakeTransport.h"

namespace fernhold {
namespace {

// The first depth is the smallest one over the limit and catches an off-by-one; the second is
// large enough to exhaust the stack of code that recurses once per level.
const std::size_t depths[] = {JsonReader::maxDepth + 1, 100000};

// A depth of 3 gives "[[[]]]": valid JSON, so the depth is the sole reason to refuse it.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

/// The object's text with one more member at its end, "extra", holding the nested arrays. (At
/// the end: nlohmann's ordered_json copies earlier members recursively while it parses later
/// ones.)
std::string withDeepMember(const nlohmann::ordered_json& object, std::size_t depth) {
    // The insertion point is just before the closing brace. An empty object dumps as "{}", two
    // characters, and takes no comma; {"a":1} becomes {"a":1,"extra":[...]}. The object itself
    // adds one level to the depth of the arrays.
    std::string text = object.dump();
    std::string member = "\"extra\":" + nested(depth);
    return text.insert(text.size() - 1, text.size() > 2 ? "," + member : member);
}

TEST(DeepNestingTest, StoredAlertSettingsReadAsTheDefaults) {
    auto settings = AlertSettings::defaults();
    // A value changed from the defaults lets the check below tell settings that were read from
    // settings that fell back.
    settings.clearAfter = 5;
    const auto stored = toJson(settings);
    ASSERT_EQ(AlertSettings::readStored(stored), settings);
    for (std::size_t depth : depths) {
        SCOPED_TRACE(depth);
        // The second text holds complete, valid settings besides the deep member, so a reader that
        // merely skipped unknown members would return clearAfter = 5 and fail the comparison.
        for (const std::string& text : {nested(depth), withDeepMember(stored, depth)}) {
            EXPECT_EQ(AlertSettings::readStored(nlohmann::json::parse(text)),
                      AlertSettings::defaults());
            EXPECT_EQ(AlertSettings::readStored(nlohmann::ordered_json::parse(text)),
                      AlertSettings::defaults());
        }
    }
}

TEST(DeepNestingTest, StoredRecordsFailToRead) {
    AlertState state;
    UptimeHistory history;
    // A recorded entry gives the stored history some content to read.
    history.record(7, UptimeState::up, Instant{} + std::chrono::hours(5));
    AgentUptime uptime{Instant{}, {{3600, 60}}, Instant{} + std::chrono::hours(2)};
    struct Case {
        const char* name;
        nlohmann::ordered_json stored;
        std::function<void(const JsonReader&)> read;
    };
    const Case cases[] = {
        {"alert state", toJson(state), [](const JsonReader& r) { r.value<AlertState>(); }},
        {"uptime history", toJson(history), [](const JsonReader& r) { r.value<UptimeHistory>(); }},
        {"agent uptime", toJson(uptime, DateStrategy::referenceSeconds),
         [](const JsonReader& r) { r.value<AgentUptime>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored form itself reads.
        ASSERT_NO_THROW(c.read(JsonReader::parse(c.stored.dump(), DateStrategy::referenceSeconds)));
        for (std::size_t depth : depths) {
            SCOPED_TRACE(depth);
            // The same text goes in three ways: parsed by the reader, as a sorted json value and
            // as an ordered one. Each must be refused, since a caller may hold a value that was
            // parsed elsewhere.
            const std::string text = withDeepMember(c.stored, depth);
            EXPECT_THROW(c.read(JsonReader::parse(text, DateStrategy::referenceSeconds)),
                         DecodingError);
            auto value = nlohmann::json::parse(text);
            EXPECT_THROW(c.read(JsonReader(value, DateStrategy::referenceSeconds)), DecodingError);
            auto ordered = nlohmann::ordered_json::parse(text);
            EXPECT_THROW(c.read(JsonReader(ordered, DateStrategy::referenceSeconds)),
                         DecodingError);
        }
    }
}

TEST(DeepNestingTest, NetworkAnswersFailWithADecodingError) {
    auto transport = std::make_shared<testing::FakeTransport>();
    HetznerClient client(HetznerAPI::cloud, "token", TokenAccess::readOnly, transport);
    for (std::size_t depth : depths) {
        SCOPED_TRACE(depth);
        // Without the extra member this is a valid, empty list of servers, so the failure can come
        // from the nesting alone.
        const std::string answer =
            withDeepMember(nlohmann::ordered_json::parse(R"({"servers": []})"), depth);
        // The answer is queued before the call, because the client takes it from the transport
        // during servers().
        transport->enqueue(200, answer);
        try {
            client.servers();
            // Reached when servers() returns normally; without it, a missing exception would go
            // unnoticed.
            ADD_FAILURE() << "a deep answer was read";
        } catch (const HetznerError& error) {
            EXPECT_EQ(error.kind(), HetznerError::Kind::decoding);
            // The client wraps the reader's error in its own type, and the reason must survive in
            // the text.
            EXPECT_NE(error.text().find("nests more than 1024"), std::string::npos) << error.text();
        }
        // The agent's answers are read the same way.
        EXPECT_THROW(
            JsonReader::parse(nested(depth), DateStrategy::secondsSince1970).value<AgentSnapshot>(),
            DecodingError);
    }
}

}  // namespace
}  // namespace fernhold
