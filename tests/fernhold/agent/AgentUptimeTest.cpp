/*
 * Checks how AgentUptime is stored, read and merged. Records go through toJson or throughText to
 * JSON and back through JsonReader, and the date strategy has to be the same on both sides because
 * dates are bare numbers whose epoch the text does not name. The stored form counts from 2001,
 * while the parameterised tests repeat the date checks for either epoch. The merge tests work on
 * records in memory and pin down the cutoff, the choice between two counts and the rounding of the
 * cutoff.
 */
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include "fernhold/agent/AgentUptime.h"
#include "fernhold/support/JsonReader.h"

#include "AgentFixtures.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::atSeconds;
using testing::instantAt;
using testing::throughText;
using Hours = std::map<std::int64_t, std::int64_t>;

AgentUptime readStored(const nlohmann::json& json) {
    return JsonReader(json, DateStrategy::referenceSeconds).value<AgentUptime>();
}

TEST(AgentUptimeTest, HoursAreStoredAsAFlatArrayAndReadBack) {
    AgentUptime uptime{atSeconds(0), {{3600, 60}, {7200, 30}}, atSeconds(7500)};
    nlohmann::ordered_json json = toJson(uptime);  // the stored form

    ASSERT_TRUE(json["hours"].is_array());
    ASSERT_EQ(json["hours"].size(), 4u);
    // Collecting the pairs in a map leaves their order in the array free, while the size check
    // above still rules out extra or repeated entries.
    std::map<std::int64_t, std::int64_t> pairs;
    for (std::size_t i = 0; i < 4; i += 2) {
        ASSERT_TRUE(json["hours"][i].is_number_integer());
        ASSERT_TRUE(json["hours"][i + 1].is_number_integer());
        pairs[json["hours"][i].get<std::int64_t>()] = json["hours"][i + 1].get<std::int64_t>();
    }
    EXPECT_EQ(pairs, uptime.hours);
    EXPECT_EQ(json["coverageStart"].get<double>(), -978307200.0);  // seconds since 2001

    EXPECT_EQ(readStored(nlohmann::json::parse(json.dump())), uptime);

    // A record without hours must still write the key, as an empty array, because a missing
    // "hours" does not read back.
    AgentUptime none{atSeconds(0), {}, atSeconds(0)};
    nlohmann::ordered_json noneJson = toJson(none);
    EXPECT_EQ(noneJson["hours"], nlohmann::ordered_json::array());
    EXPECT_EQ(readStored(nlohmann::json::parse(noneJson.dump())), none);
}

// One bad element fails the whole record instead of being skipped. The cases cover an odd number
// of elements, a fraction, a string, a null, an object in place of the array, and a missing
// "hours" or "asOf".
TEST(AgentUptimeTest, AnyMalformedHoursArrayMakesTheRecordUnreadable) {
    const std::vector<std::string> broken = {
        R"({"coverageStart": 0, "hours": [3600, 60, 7200], "asOf": 0})",
        R"({"coverageStart": 0, "hours": [3600], "asOf": 0})",
        R"({"coverageStart": 0, "hours": [3600, 1.5], "asOf": 0})",
        R"({"coverageStart": 0, "hours": ["3600", 60], "asOf": 0})",
        R"({"coverageStart": 0, "hours": [3600, null], "asOf": 0})",
        R"({"coverageStart": 0, "hours": {"3600": 60}, "asOf": 0})",
        R"({"coverageStart": 0, "asOf": 0})",
        R"({"coverageStart": 0, "hours": []})",
    };
    for (const auto& text : broken) {
        EXPECT_THROW(readStored(nlohmann::json::parse(text)), DecodingError) << text;
    }
}

class StoredDateTest : public ::testing::TestWithParam<DateStrategy> {};

// Dates go out as a JSON number of seconds and must come back to the very microsecond.
TEST_P(StoredDateTest, DatesRoundTripToTheMicrosecond) {
    const DateStrategy dates = GetParam();
    std::vector<Instant> instants = {
        instantAt(0),
        instantAt(-1),
        instantAt(1),
        instantAt(978307200'000000),
        instantAt(978307199'999999),
        instantAt(1765700000'123457),
        instantAt(1765700000'999999),
        instantAt(2300000000'000001),   // after the signed 32-bit seconds end
        instantAt(7258118399'999999),   // the last microsecond of 2199
        instantAt(-2208988800'000001),  // just before 1900
        // Between 2^32 and about 4.5e9 seconds from either epoch, scaling the whole number of
        // seconds by a million at once comes out a microsecond late for these.
        instantAt(4491872468'786636),
        instantAt(5368508785'788305),
    };
    // The fixed seed repeats the same instants on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(20251214);
    // The span runs from the start of 1900 to the end of 2199. Its seconds stay below 2^33 from
    // either epoch, where neighbouring doubles are at most 2^-20 s, about 0.95 microseconds,
    // apart. Rounding to the nearest microsecond can therefore recover the exact value, but
    // cutting off the fraction could not.
    std::uniform_int_distribution<std::int64_t> span(-2208988800'000000, 7258118399'999999);
    for (int i = 0; i < 20000; ++i) {
        instants.push_back(instantAt(span(random)));
    }
    for (Instant instant : instants) {
        AgentUptime uptime{instant, {}, instant};
        auto json = throughText(uptime, dates);
        auto back = JsonReader(json, dates).value<AgentUptime>();
        ASSERT_EQ(back.coverageStart, instant)
            << instant.time_since_epoch().count() << " written as " << json.dump();
    }
}

TEST_P(StoredDateTest, DatesBeyondTheRangeOfAnInstantDoNotRead) {
    const DateStrategy dates = GetParam();
    // 9.3e12 seconds are 9.3e18 microseconds, just past the signed 64-bit limit of about 9.22e18.
    // Moving the epoch by 978307200 seconds does not bring them back into range, so both
    // strategies must refuse them.
    for (const char* seconds : {"1e300", "-1e300", "9.3e12", "-9.3e12"}) {
        auto json = nlohmann::json::parse(std::string(R"({"coverageStart": )") + seconds +
                                          R"(, "hours": [], "asOf": 0})");
        EXPECT_THROW(JsonReader(json, dates).value<AgentUptime>(), DecodingError) << seconds;
    }
}

INSTANTIATE_TEST_SUITE_P(BothNumberForms, StoredDateTest,
                         ::testing::Values(DateStrategy::secondsSince1970,
                                           DateStrategy::referenceSeconds));

TEST(AgentUptimeTest, MergingKeepsTheLargerCountsAfterTheCutoff) {
    const AgentUptime stored{atSeconds(100), {{3600, 20}, {7200, 60}}, atSeconds(8000)};
    const AgentUptime fresh{atSeconds(200), {{3600, 40}, {10800, 15}}, atSeconds(11000)};

    // The hour at 3600 lies before the cutoff and goes, although both records hold it.
    auto merged = stored.merged(fresh, atSeconds(7200));
    EXPECT_EQ(merged.hours, (Hours{{7200, 60}, {10800, 15}}));  // 7200 sits on the cutoff
    EXPECT_EQ(merged.coverageStart, atSeconds(100));
    EXPECT_EQ(merged.asOf, atSeconds(11000));

    // With nothing cut off, the shared hour 3600 gets max(20, 40) = 40 and not the sum of 60, so
    // merging overlapping records does not count the same time twice.
    auto everything = stored.merged(fresh, atSeconds(0));
    EXPECT_EQ(everything.hours, (Hours{{3600, 40}, {7200, 60}, {10800, 15}}));

    // The other way round the larger counts win all the same; coverage and asOf come from
    // whichever record holds the earlier and the later.
    auto reversed = fresh.merged(stored, atSeconds(0));
    EXPECT_EQ(reversed, everything);

    // Neither input changes.
    EXPECT_EQ(stored.hours, (Hours{{3600, 20}, {7200, 60}}));
    EXPECT_EQ(fresh.hours, (Hours{{3600, 40}, {10800, 15}}));
}

TEST(AgentUptimeTest, TheCutoffDropsItsFractionTowardZero) {
    const AgentUptime a{atSeconds(0), {{-1, 5}, {0, 6}, {7200, 7}, {7201, 8}}, atSeconds(0)};
    // Merging with an empty record leaves the cutoff as the only thing that can change the hours.
    const AgentUptime none{atSeconds(0), {}, atSeconds(0)};

    // 7200.9 seconds keeps the hour at 7200.
    EXPECT_EQ(a.merged(none, instantAt(7200'900000)).hours, (Hours{{7200, 7}, {7201, 8}}));
    // -0.5 seconds becomes 0, not -1: the hour at -1 goes.
    EXPECT_EQ(a.merged(none, instantAt(-500000)).hours, (Hours{{0, 6}, {7200, 7}, {7201, 8}}));
}

}  // namespace
}  // namespace fernhold
