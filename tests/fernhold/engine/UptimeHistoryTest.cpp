/*
 * Checks the stored uptime history, which holds one state per server and clock hour. States enter
 * through record(), which files them under an hour index, keeps the worst one and prunes old hours
 * of the same server. The tests then read them back as a raw series, as a list of hours ending
 * now, or as calendar days, where the time zone decides which hours form a day. The last tests fix
 * the JSON form, since stored documents depend on it, and show that damaged input is refused as a
 * whole.
 */
#include "fernhold/engine/UptimeHistory.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include <string>

#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

using testing::at;

UptimeHistory decode(const std::string& text) {
    return JsonReader::parse(text, DateStrategy::referenceSeconds).value<UptimeHistory>();
}

// ordered_json keeps keys in the order they were added, so the text can be compared literally.
std::string encode(const UptimeHistory& history) {
    nlohmann::ordered_json json = toJson(history);
    return json.dump();
}

// The order is what "worst" means when states of an hour or a day are merged: up, off, alert,
// down. The raw numbers are also written to JSON, so renumbering would change the meaning of
// stored histories.
TEST(UptimeStateTest, NumbersAndOrder) {
    EXPECT_LT(UptimeState::up, UptimeState::off);
    EXPECT_LT(UptimeState::off, UptimeState::alert);
    EXPECT_LT(UptimeState::alert, UptimeState::down);
    for (auto state : allUptimeStates) {
        EXPECT_EQ(parseUptimeState(rawValue(state)), state);
    }
    EXPECT_EQ(rawValue(UptimeState::down), 3);
    EXPECT_EQ(parseUptimeState(4), std::nullopt);
    EXPECT_EQ(parseUptimeState(-1), std::nullopt);
}

// The result of record() says whether the history changed, so a better or equal state gives false.
// All four calls, from 12:10 to 12:50, fall into the same hour and share one entry.
TEST(UptimeHistoryTest, RecordKeepsTheWorstStateOfTheHour) {
    UptimeHistory history;
    const Instant noon = at("2026-03-10T12:10:00Z");
    EXPECT_TRUE(history.record(7, UptimeState::alert, noon));
    EXPECT_FALSE(history.record(7, UptimeState::up, noon + std::chrono::minutes(20)));
    EXPECT_FALSE(history.record(7, UptimeState::alert, noon + std::chrono::minutes(30)));
    EXPECT_EQ(history.series(7).at(hourIndex(noon)), UptimeState::alert);
    EXPECT_TRUE(history.record(7, UptimeState::down, noon + std::chrono::minutes(40)));
    EXPECT_EQ(history.series(7).at(hourIndex(noon)), UptimeState::down);
    EXPECT_EQ(history.series(7).size(), 1u);
    EXPECT_TRUE(history.series(8).empty());
}

TEST(UptimeHistoryTest, SecondsBeforeAndAtTheHourAreDifferentHours) {
    UptimeHistory history;
    EXPECT_TRUE(history.record(1, UptimeState::up, at("2026-03-10T11:59:59Z")));
    EXPECT_TRUE(history.record(1, UptimeState::up, at("2026-03-10T12:00:00Z")));
    auto series = history.series(1);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series.begin()->first + 1, series.rbegin()->first);
    EXPECT_EQ(hourIndex(at("2026-03-10T12:00:00Z")) * 3600,
              static_cast<std::int64_t>(secondsSince1970(at("2026-03-10T12:00:00Z"))));
}

// Dividing -1 by 3600 with truncation would give 0 and merge the hours on both sides of 1970;
// flooring gives -1.
TEST(UptimeHistoryTest, HourIndexFloorsBeforeNineteenSeventy) {
    EXPECT_EQ(hourIndex(instantFromSecondsSince1970(-1)), -1);
    EXPECT_EQ(hourIndex(instantFromSecondsSince1970(0)), 0);
    EXPECT_EQ(hourIndex(instantFromSecondsSince1970(3599.999)), 0);
}

TEST(UptimeHistoryTest, RetentionKeepsTheCutoffHourAndDropsOlderOnesOfThatServerOnly) {
    const Instant first = at("2026-03-01T08:00:00Z");
    const seconds retention(UptimeHistory::retention);

    UptimeHistory exact;
    exact.record(1, UptimeState::down, first);
    exact.record(2, UptimeState::down, first);
    // An hour exactly as old as the retention stays. One hour more, as in the second history,
    // drops it, but just for server 1: recording prunes the server it records for, so server 2
    // keeps its old hour.
    exact.record(1, UptimeState::up, first + retention);
    EXPECT_TRUE(exact.series(1).contains(hourIndex(first)));

    UptimeHistory later;
    later.record(1, UptimeState::down, first);
    later.record(2, UptimeState::down, first);
    later.record(1, UptimeState::up, first + retention + hours(1));
    EXPECT_FALSE(later.series(1).contains(hourIndex(first)));
    EXPECT_EQ(later.series(1).size(), 1u);
    EXPECT_TRUE(later.series(2).contains(hourIndex(first)));
}

TEST(UptimeHistoryTest, KeepDropsOtherServers) {
    UptimeHistory history;
    const Instant now = at("2026-03-10T12:00:00Z");
    history.record(1, UptimeState::up, now);
    history.record(2, UptimeState::off, now);
    history.record(3, UptimeState::down, now);
    // The list names servers to keep, not to create, so the unknown 99 must not gain an empty
    // entry.
    history.keep({1, 3, 99});
    EXPECT_EQ(history.hours.size(), 2u);
    EXPECT_TRUE(history.hours.contains(1));
    EXPECT_TRUE(history.hours.contains(3));
    EXPECT_FALSE(history.hours.contains(99));
}

TEST(UptimeHistoryTest, HourlyEndsWithTheCurrentHour) {
    UptimeHistory history;
    const Instant now = at("2026-03-10T12:34:00Z");
    history.record(5, UptimeState::alert, now);
    history.record(5, UptimeState::off, now - hours(23));
    history.record(5, UptimeState::down, now - hours(24));  // just outside the 24 hours

    // The 24 entries run from 13:00 the day before to 12:00 today, oldest first. The state
    // recorded 23 hours ago lands in the first entry, and the one from 24 hours ago falls just
    // before it.
    auto states = history.hourly(5, now, 24);
    ASSERT_EQ(states.size(), 24u);
    EXPECT_EQ(states.back(), UptimeState::alert);
    EXPECT_EQ(states.front(), UptimeState::off);
    for (std::size_t i = 1; i + 1 < states.size(); ++i) {
        EXPECT_EQ(states[i], std::nullopt) << i;
    }
    EXPECT_TRUE(history.hourly(5, now, 0).empty());
    EXPECT_TRUE(history.hourly(5, now, -3).empty());
    // An unknown server still gets the requested number of entries, each without a state.
    EXPECT_EQ(history.hourly(6, now, 2), (std::vector<std::optional<UptimeState>>{{}, {}}));
}

TEST(UptimeHistoryTest, DailyTakesTheWorstHourOfEachCalendarDay) {
    UptimeHistory history;
    const Instant dayBefore = at("2026-03-09T00:00:00Z");
    for (int h = 0; h < 24; ++h) {
        history.record(1, h == 17 ? UptimeState::alert : UptimeState::up, dayBefore + hours(h));
    }
    const Instant now = at("2026-03-10T09:00:00Z");
    history.record(1, UptimeState::off, now);

    auto days = history.daily(1, now, 3, Calendar::utc());
    EXPECT_EQ(days, (std::vector<std::optional<UptimeState>>{std::nullopt, UptimeState::alert,
                                                             UptimeState::off}));

    // In Berlin (UTC+1) the local 9 March runs from 8 March 23:00 to 9 March 23:00 UTC, so the
    // UTC hour 23:00 of 9 March belongs to the local 10 March, together with 09:00.
    history.record(1, UptimeState::down, at("2026-03-09T23:30:00Z"));
    // The local 9 March still holds the alert of 17:00 UTC. The local 10 March merges down from
    // 23:00 UTC with off from 09:00, and down wins.
    auto berlin = history.daily(1, now, 2, Calendar("Europe/Berlin"));
    EXPECT_EQ(berlin,
              (std::vector<std::optional<UptimeState>>{UptimeState::alert, UptimeState::down}));
    EXPECT_TRUE(history.daily(1, now, 0, Calendar::utc()).empty());
}

TEST(UptimeHistoryTest, JsonAlternatesServerNumbersAndHourObjects) {
    // The array is flat: a server number, then the object with its hours, whose keys are hour
    // indexes as text.
    UptimeHistory history{{{7, {{480000, UptimeState::down}}}}};
    EXPECT_EQ(encode(history), R"({"hours":[7,{"480000":3}]})");
    EXPECT_EQ(encode(UptimeHistory{}), R"({"hours":[]})");

    UptimeHistory several{{{-2, {{1, UptimeState::up}}},
                           {7, {{480000, UptimeState::down}, {480001, UptimeState::off}}}}};
    EXPECT_EQ(decode(encode(several)), several);
    EXPECT_EQ(decode(R"({"hours":[7,{"480000":3}],"other":true})"), history);
    EXPECT_EQ(decode(R"({"hours":[]})"), UptimeHistory{});
}

TEST(UptimeHistoryTest, StrictReaderRefusesTheWholeDocument) {
    // The cases cover a missing or wrongly typed list, a number without its hours, states outside
    // 0 to 3 or not whole numbers, and keys that are not plain integers. In the last one server 7
    // is valid, yet the null under server 8 refuses it too.
    const char* broken[] = {
        R"({})",
        R"({"hours":null})",
        R"({"hours":{"7":{"480000":3}}})",
        R"({"hours":[7]})",
        R"({"hours":[7,{"480000":3},8]})",
        R"({"hours":[7,{"480000":4}]})",
        R"({"hours":[7,{"480000":-1}]})",
        R"({"hours":[7,{"480000":"3"}]})",
        R"({"hours":[7,{"480000":1.5}]})",
        R"({"hours":[7,{"4800x0":3}]})",
        R"({"hours":[7,{"4.8e5":3}]})",
        R"({"hours":[7,{"":3}]})",
        R"({"hours":["7",{"480000":3}]})",
        R"({"hours":[7,[480000,3]]})",
        R"({"hours":[7,{"480000":3},8,{"480000":null}]})",
    };
    for (const char* text : broken) {
        EXPECT_THROW(decode(text), DecodingError) << text;
    }
}

}  // namespace
}  // namespace fernhold
