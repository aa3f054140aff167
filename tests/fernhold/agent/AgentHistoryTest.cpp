/*
 * Checks how a history answer is read from JSON, written back and reduced to its uptime part.
 * Hours arrive as an object with decimal text as keys and become a map from number to count, so
 * several cases deal with keys that are malformed or that name the same hour twice. A bad key is
 * dropped quietly, while a value of the wrong type fails the whole history.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "fernhold/agent/AgentHistory.h"
#include "fernhold/support/JsonReader.h"

#include "AgentFixtures.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::atSeconds;
using testing::decodeWire;
using testing::throughText;
using Hours = std::map<std::int64_t, std::int64_t>;

TEST(AgentHistoryTest, MissingHoursStepAndSamplesTakeTheirDefaults) {
    auto history = decodeWire<AgentHistory>({{"coverageStart", 1765000000}});
    EXPECT_FALSE(history.time.has_value());
    EXPECT_EQ(history.coverageStart, atSeconds(1765000000));
    EXPECT_TRUE(history.hours.empty());
    EXPECT_EQ(history.step, 300);
    EXPECT_TRUE(history.samples.empty());

    // For the members with a default, null has the same effect as leaving them out.
    auto nulls = decodeWire<AgentHistory>({{"time", nullptr},
                                           {"coverageStart", 1765000000},
                                           {"hours", nullptr},
                                           {"step", nullptr},
                                           {"samples", nullptr}});
    EXPECT_EQ(nulls, history);

    // coverageStart has no default, so an answer without it fails.
    EXPECT_THROW(decodeWire<AgentHistory>({{"time", 1765000000}, {"step", 60}}), DecodingError);
}

TEST(AgentHistoryTest, DecodesAnAnswerWithSamples) {
    auto history = decodeWire<AgentHistory>(nlohmann::json::parse(R"({
        "time": 1765700000.5, "coverageStart": 1765000000, "hours": {"1765695600": 60},
        "step": 60, "unknown": true,
        "samples": [{"t": 1765699940, "memory": 0.5, "swap": 0, "disk": 0.25, "load": 1.5}]})"));
    EXPECT_EQ(history.time, testing::instantAt(1765700000'500000));
    EXPECT_EQ(history.hours, (Hours{{1765695600, 60}}));
    EXPECT_EQ(history.step, 60);
    EXPECT_EQ(history.samples,
              (std::vector<AgentHistory::Sample>{{atSeconds(1765699940), 0.5, 0, 0.25, 1.5}}));
}

struct HoursCase {
    std::string name;
    nlohmann::json hours;
    Hours expected;
};

TEST(AgentHistoryTest, HourKeysMustBeWholeDecimalNumbers) {
    // A key is an optional sign and digits with nothing around them, within 64 bits. "+3600",
    // "003600" and "3600" all name hour 3600, and the largest count wins. The JSON object visits
    // its keys in sorted order, so the last case sees 10, 50, 20: keeping the first or the last
    // value would give the wrong result.
    const std::vector<HoursCase> cases = {
        {"plain", {{"3600", 60}, {"7200", 45}}, {{3600, 60}, {7200, 45}}},
        {"malformed dropped",
         {{"3600", 60},
          {"abc", 1},
          {"", 2},
          {"1.5", 3},
          {" 7200", 4},
          {"7200 ", 5},
          {"0x10", 6},
          {"+", 7},
          {"99999999999999999999", 8}},
         {{3600, 60}}},
        {"signs", {{"-3600", 5}, {"+7200", 6}}, {{-3600, 5}, {7200, 6}}},
        {"same hour keeps the largest", {{"3600", 10}, {"+3600", 50}}, {{3600, 50}}},
        {"largest whatever the key order",
         {{"+3600", 10}, {"003600", 50}, {"3600", 20}},
         {{3600, 50}}},
    };
    for (const auto& c : cases) {
        auto history = decodeWire<AgentHistory>({{"coverageStart", 0}, {"hours", c.hours}});
        EXPECT_EQ(history.hours, c.expected) << c.name;
    }
}

TEST(AgentHistoryTest, WrongTypesFailTheWholeHistory) {
    // The time 1e300 is a valid number but far outside what an instant can hold, so it must fail
    // rather than overflow.
    const std::vector<nlohmann::json> broken = {
        {{"coverageStart", 0}, {"hours", nlohmann::json::array({3600, 60})}},
        {{"coverageStart", 0}, {"hours", {{"3600", 1.5}}}},
        {{"coverageStart", 0}, {"hours", {{"3600", "60"}}}},
        {{"coverageStart", 0},
         {"hours", {{"abc", "x"}}}},  // a dropped key's count is still a count
        {{"coverageStart", 0}, {"step", "300"}},
        {{"coverageStart", "2025-01-01T00:00:00Z"}},
        {{"coverageStart", 0},
         {"samples", {{{"t", 0}, {"memory", 0.5}, {"swap", 0}, {"disk", 0.25}}}}},
        {{"coverageStart", 1e300}},
    };
    for (const auto& json : broken) {
        EXPECT_THROW(decodeWire<AgentHistory>(json), DecodingError) << json;
    }
}

TEST(AgentHistoryTest, EncodesHoursAsDecimalKeysAndLeavesOutAnAbsentTime) {
    AgentHistory history{std::nullopt,
                         atSeconds(1765000000),
                         {{-3600, 5}, {3600, 60}},
                         60,
                         {{atSeconds(1765699940), 0.5, 0.125, 0.25, 1.5}}};
    nlohmann::ordered_json json = toJson(history);
    EXPECT_EQ(
        json.dump(),
        R"({"coverageStart":1765000000.0,"hours":{"-3600":5,"3600":60},"step":60,)"
        R"("samples":[{"t":1765699940.0,"memory":0.5,"swap":0.125,"disk":0.25,"load":1.5}]})");

    // Near this time neighbouring doubles are about a quarter of a microsecond apart, so a single
    // microsecond survives the way through text if the reader rounds.
    history.time = testing::instantAt(1765700000'000001);
    EXPECT_EQ(decodeWire<AgentHistory>(throughText(history, DateStrategy::secondsSince1970)),
              history);
}

TEST(AgentHistoryTest, UptimeCarriesCoverageAndHoursOnly) {
    AgentHistory history{atSeconds(1765700000),
                         atSeconds(1765000000),
                         {{3600, 60}},
                         60,
                         {{atSeconds(1765699940), 0.5, 0, 0, 0}}};
    // The last field comes from the argument, 1765699000, and not from the history's own time,
    // 1765700000.
    EXPECT_EQ(history.uptime(atSeconds(1765699000)),
              (AgentUptime{atSeconds(1765000000), {{3600, 60}}, atSeconds(1765699000)}));
}

}  // namespace
}  // namespace fernhold
