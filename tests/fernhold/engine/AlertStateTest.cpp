/*
 * Tests the alert state: which alerts count as firing and in what order, when a snooze ends, and
 * how the state goes to JSON and back. States with tracks are described in JSON, partly through
 * alertJson and trackJson, and built by JsonReader, so those tests depend on the reader as well.
 * Dates in that JSON are numbers of reference seconds, which is why the reads name
 * DateStrategy::referenceSeconds. The last test covers AlertEvent, its equality and its use in a
 * hash set.
 */
#include "fernhold/engine/AlertState.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include <unordered_set>

#include "fernhold/engine/AlertEvent.h"
#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::at;

// since is converted with referenceSeconds so that it matches the date strategy the states are
// read with.
nlohmann::json alertJson(const char* id, const char* kind, const char* severity,
                         const char* since) {
    return {{"id", id},
            {"kind", kind},
            {"severity", severity},
            {"title", std::string(id) + " title"},
            {"since", referenceSeconds(at(since))}};
}

// Without an alert the key is left out, not written as null. Such a track has its counts but is
// not firing.
nlohmann::json trackJson(const char* kind, std::optional<nlohmann::json> alert) {
    nlohmann::json track = {{"kind", kind}, {"raised", 1}, {"cleared", 0}};
    if (alert) {
        track["alert"] = *alert;
    }
    return track;
}

/// A state read from its JSON form: the way to hold given tracks outside the engine.
AlertState stateWithTracks(const nlohmann::json& tracks) {
    // The reader requires snoozed even when it is empty, while the inventory and the poll dates
    // may be missing.
    nlohmann::json json = {{"tracks", tracks}, {"snoozed", nlohmann::json::object()}};
    return JsonReader(json, DateStrategy::referenceSeconds).value<AlertState>();
}

// b:1 is critical and leads. c:1 and a:1 are both warnings, and 09:00 comes before 10:00. e:1 is
// only info, so it is last although it has been firing since 08:00. d:1 has no alert and is not
// listed.
TEST(AlertStateTest, FiringListsCriticalFirstThenTheLongestFiring) {
    // Identifiers chosen so that the map's order differs from the expected order.
    auto state = stateWithTracks({
        {"a:1", trackJson("memory", alertJson("a:1", "memory", "warning", "2026-05-01T10:00:00Z"))},
        {"b:1", trackJson("serverDown",
                          alertJson("b:1", "serverDown", "critical", "2026-05-01T10:05:00Z"))},
        {"c:1", trackJson("memory", alertJson("c:1", "memory", "warning", "2026-05-01T09:00:00Z"))},
        {"d:1", trackJson("memory", std::nullopt)},
        {"e:1", trackJson("budget", alertJson("e:1", "budget", "info", "2026-05-01T08:00:00Z"))},
    });
    std::vector<std::string> ids;
    for (const auto& alert : state.firing()) {
        ids.push_back(alert.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"b:1", "c:1", "a:1", "e:1"}));
    EXPECT_EQ(state.worstSeverity(), Severity::critical);
}

TEST(AlertStateTest, WorstSeverity) {
    EXPECT_EQ(AlertState().worstSeverity(), std::nullopt);
    // A track without an alert adds no severity, so the result is the same as with no tracks.
    EXPECT_EQ(stateWithTracks({{"m:1", trackJson("memory", std::nullopt)}}).worstSeverity(),
              std::nullopt);
    // The info alert comes first both by key and by time, so only a comparison of severities gives
    // warning.
    auto state = stateWithTracks({
        {"x:1", trackJson("budget", alertJson("x:1", "budget", "info", "2026-05-01T08:00:00Z"))},
        {"y:1", trackJson("memory", alertJson("y:1", "memory", "warning", "2026-05-01T09:00:00Z"))},
    });
    EXPECT_EQ(state.worstSeverity(), Severity::warning);
}

TEST(AlertStateTest, FreshStateIsEmpty) {
    AlertState state;
    EXPECT_TRUE(state.firing().empty());
    EXPECT_TRUE(state.snoozed().empty());
    EXPECT_TRUE(state.tracks().empty());
    EXPECT_EQ(state.inventory(), std::nullopt);
    EXPECT_EQ(state.lastPoll(), std::nullopt);
    EXPECT_EQ(state.newestAction(), std::nullopt);
}

TEST(AlertStateTest, SnoozeEndsStrictlyAtItsTimeAndTheLastCallWins) {
    const Instant until = at("2026-05-02T10:00:00Z");
    AlertState state;
    state.snooze("memory:7", until);
    // The end is exclusive: 1e-6 before it the alert is still snoozed, at the end itself it no
    // longer is.
    EXPECT_TRUE(state.isSnoozed("memory:7", until - TimeInterval(1e-6)));
    // A snooze has an end but no start, so even a time years earlier counts as snoozed.
    EXPECT_TRUE(state.isSnoozed("memory:7", at("2020-01-01T00:00:00Z")));
    EXPECT_FALSE(state.isSnoozed("memory:7", until));
    EXPECT_FALSE(state.isSnoozed("memory:7", until + TimeInterval(1)));
    EXPECT_FALSE(state.isSnoozed("memory:8", at("2020-01-01T00:00:00Z")));

    // A second snooze replaces the first, even when it ends earlier.
    const Instant earlier = at("2026-05-01T12:00:00Z");
    state.snooze("memory:7", earlier);
    EXPECT_EQ(state.snoozed().size(), 1u);
    EXPECT_EQ(state.snoozed().at("memory:7"), earlier);
    // 13:00 lies after the new end but before the old one, 10:00 the next day, so a first snooze
    // left in place would show here.
    EXPECT_FALSE(state.isSnoozed("memory:7", at("2026-05-01T13:00:00Z")));
}

TEST(AlertStateTest, JsonRoundTripWithFlatNumberKeyedMaps) {
    // Maps keyed by number are flat arrays of alternating key and value: 42, "web-1", -3, "db"
    // maps 42 to web-1 and -3 to db. The firewall id is 2^53 + 1, which a double cannot hold, so
    // reading it through one would change the key.
    nlohmann::json source = {
        {"tracks",
         {{"serverDown:42",
           {{"kind", "serverDown"},
            {"serverID", 42},
            {"raised", 3},
            {"cleared", 1},
            {"aboveSince", 800000000.5},
            {"alert",
             alertJson("serverDown:42", "serverDown", "critical", "2026-05-01T10:00:00Z")}}},
          {"budget", {{"kind", "budget"}, {"raised", 1}, {"cleared", 0}}}}},
        {"inventory",
         {{"servers", {42, "web-1", -3, "db"}}, {"firewalls", {9007199254740993LL, "abc"}}}},
        {"lastPoll", 800000100},
        {"newestAction", 799999000.25},
        {"snoozed", {{"serverDown:42", 800086400}}},
    };
    auto state = JsonReader(source, DateStrategy::referenceSeconds).value<AlertState>();
    ASSERT_EQ(state.tracks().size(), 2u);
    const auto& track = state.tracks().at("serverDown:42");
    EXPECT_EQ(track.serverID, 42);
    EXPECT_EQ(track.raised, 3);
    EXPECT_EQ(track.aboveSince, instantFromReferenceSeconds(800000000.5));
    ASSERT_TRUE(state.inventory());
    EXPECT_EQ(state.inventory()->servers.at(-3), "db");
    // The source has no volumes key. Absent stays distinct from empty: it reads as std::nullopt
    // and is written without a key.
    EXPECT_EQ(state.inventory()->volumes, std::nullopt);
    EXPECT_EQ(state.inventory()->firewalls->at(9007199254740993LL), "abc");

    nlohmann::ordered_json written = toJson(state);
    EXPECT_FALSE(written["tracks"]["budget"].contains("serverID"));
    EXPECT_FALSE(written["tracks"]["budget"].contains("alert"));
    EXPECT_FALSE(written["inventory"].contains("volumes"));
    // Keys are written in ascending order, -3 before 42, although the source has them the other
    // way round.
    EXPECT_EQ(written["inventory"]["servers"].dump(), R"([-3,"db",42,"web-1"])");
    auto reread = JsonReader(nlohmann::json::parse(written.dump()), DateStrategy::referenceSeconds)
                      .value<AlertState>();
    // Comparing whole states also covers values not checked one by one, such as the quarter second
    // in newestAction.
    EXPECT_EQ(reread, state);

    nlohmann::ordered_json empty = toJson(AlertState());
    // Both keys are written even when empty, because a document without either of them cannot be
    // read back.
    EXPECT_EQ(empty.dump(), R"({"tracks":{},"snoozed":{}})");
}

TEST(AlertStateTest, JsonReadingFailsOnMissingRequiredParts) {
    // In order: no tracks, no snoozed, a track without raised, an unknown kind, an alert without
    // title, an inventory without servers, a flat map whose last key 2 has no value, a map given
    // as an object, and a snooze end given as text.
    const char* bad[] = {
        R"({"snoozed":{}})",
        R"({"tracks":{}})",
        R"({"tracks":{"m":{"kind":"memory","cleared":0}},"snoozed":{}})",
        R"({"tracks":{"m":{"kind":"cpu","raised":1,"cleared":0}},"snoozed":{}})",
        (R"({"tracks":{"m":{"kind":"memory","raised":1,"cleared":0,)"
         R"("alert":{"id":"m","kind":"memory","severity":"warning","since":0}}},"snoozed":{}})"),
        R"({"tracks":{},"inventory":{"volumes":[]},"snoozed":{}})",
        R"({"tracks":{},"inventory":{"servers":[1,"a",2]},"snoozed":{}})",
        R"({"tracks":{},"inventory":{"servers":{"1":"a"}},"snoozed":{}})",
        R"({"tracks":{},"snoozed":{"m":"tomorrow"}})",
    };
    for (const char* text : bad) {
        auto json = nlohmann::json::parse(text);
        EXPECT_THROW(JsonReader(json, DateStrategy::referenceSeconds).value<AlertState>(),
                     DecodingError)
            << text;
    }
}

TEST(AlertStateTest, EventsCompareByCaseAndValues) {
    FiringAlert alert{"memory:7", RuleKind::memory, Severity::warning, "db memory at 95%",
                      at("2026-05-01T10:00:00Z")};
    // The flag is part of the value, so the same alert fired with true and with false makes two
    // different events.
    auto notified = AlertEvent::fired(alert, true);
    EXPECT_EQ(notified, AlertEvent::fired(alert, true));
    EXPECT_NE(notified, AlertEvent::fired(alert, false));
    EXPECT_NE(AlertEvent::resolved("memory:7"), AlertEvent::resolved("memory:8"));
    ASSERT_TRUE(notified.asFired());
    // The accessor for the other case gives a null pointer, so a caller can test the result to
    // find out which case it holds.
    EXPECT_EQ(notified.asResolved(), nullptr);
    // Three items go in and two stay: hash and equality have to agree for the repeated event to be
    // recognised.
    std::unordered_set<AlertEvent> events{notified, AlertEvent::resolved("memory:7"), notified};
    EXPECT_EQ(events.size(), 2u);
}

}  // namespace
}  // namespace fernhold
