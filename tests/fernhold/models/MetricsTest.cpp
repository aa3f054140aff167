/*
 * Decodes server metrics, where each series is a list of pairs of a numeric time and a value
 * written as text, and checks the figures derived from them. Two kinds of bad input are kept
 * apart: a text that is not one finite number drops just its sample, while a wrong structure or an
 * impossible time fails the whole answer. The later tests cover CPU use per core and the addition
 * of the read and write series, which matches samples by exact instant.
 */
#include "fernhold/models/Metrics.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include "ModelFixtures.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

Instant at(double seconds) {
    return instantFromSecondsSince1970(seconds);
}

// The read and write series overlap only at 1765695660, which the total relies on. One series is
// present but empty, and the two dates use different notations for UTC.
nlohmann::json answer() {
    return nlohmann::json::parse(R"({
        "start": "2026-12-14T07:00:00Z",
        "end": "2026-12-14T08:00:00+00:00",
        "step": 60,
        "time_series": {
            "cpu": {"values": [[1765695600, "200"], [1765695660, "12.5"]]},
            "disk.0.iops.read": {"values": [[1765695600, "3"], [1765695660, "4"]]},
            "disk.0.iops.write": {"values": [[1765695660, "10"], [1765695720, "100"]]},
            "network.0.bandwidth.in": {"values": []}
        }
    })");
}

// Dumping first means the decoder gets text, as it would from a response, and not a ready-made
// JSON value.
ServerMetrics decodeMetrics(const nlohmann::json& json) {
    return JSON::decode<ServerMetrics>(json.dump());
}

TEST(MetricsTest, DecodesAnAnswer) {
    ServerMetrics metrics = decodeMetrics(answer());
    EXPECT_EQ(metrics.start, testing::utc(2026, 12, 14, 7));
    EXPECT_EQ(metrics.end, testing::utc(2026, 12, 14, 8));
    EXPECT_EQ(metrics.step, 60.0);
    EXPECT_EQ(metrics.series.size(), 4u);
    EXPECT_EQ(metrics.points(MetricSeries::cpu),
              (std::vector<MetricPoint>{{at(1765695600), 200}, {at(1765695660), 12.5}}));
    // An empty series and one that is not in the answer look the same through points; the size of
    // 4 above shows that the empty one is still stored.
    EXPECT_TRUE(metrics.points(MetricSeries::networkBandwidthIn).empty());
    EXPECT_TRUE(metrics.points("disk.1.iops.read").empty());

    ServerMetrics again = decodeMetrics(answer());
    EXPECT_EQ(metrics, again);
    EXPECT_EQ(std::hash<ServerMetrics>()(metrics), std::hash<ServerMetrics>()(again));
    // Changing a single sample from 12.5 to 12.6 has to be enough to make the answers unequal.
    EXPECT_NE(decodeMetrics(edited(answer(), {set("/time_series/cpu/values/1/1", "12.6")})),
              metrics);
}

TEST(MetricsTest, ValueTextsMustBeOneFiniteNumberOrTheSampleIsDropped) {
    struct Case {
        std::string text;
        std::optional<double> value;  // absent: dropped
    };
    // The whole text has to be consumed, so a space on either side or a trailing letter drops the
    // sample. Hexadecimal floats are accepted: 0x1p4 is 1 * 2^4 = 16. The text 1e999 is well
    // formed but too large for a double, so it is not finite.
    const std::vector<Case> cases = {
        {"5", 5},
        {"-0.25", -0.25},
        {"1e3", 1000},
        {"0x1p4", 16},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5,5", std::nullopt},
        {"abc", std::nullopt},
        {"1.5x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        nlohmann::json json = answer();
        // The nested braces become arrays because each pair starts with a number; pairs starting
        // with a text would be turned into a JSON object. The second sample is valid and has to
        // survive whatever happens to the first.
        json["time_series"]["cpu"]["values"] = {{1765695600, c.text}, {1765695660, "1"}};
        auto points = decodeMetrics(json).points(MetricSeries::cpu);
        std::vector<MetricPoint> expected;
        if (c.value) {
            expected.push_back({at(1765695600), *c.value});
        }
        expected.push_back({at(1765695660), 1});
        EXPECT_EQ(points, expected);
    }
}

TEST(MetricsTest, SeriesWhoseSamplesAreAllDroppedStayEmpty) {
    nlohmann::json json = answer();
    json["time_series"]["cpu"]["values"] = {{1765695600, "nan"}, {1765695660, ""}};
    ServerMetrics metrics = decodeMetrics(json);
    // The key must remain although no sample is left, so the series can be told from one that was
    // not sent.
    ASSERT_EQ(metrics.series.count("cpu"), 1u);
    EXPECT_TRUE(metrics.series.at("cpu").empty());
    EXPECT_TRUE(metrics.cpuPercent(4).empty());
}

TEST(MetricsTest, SampleTimesKeepFractionsAndOrderAndExtraElementsAreIgnored) {
    nlohmann::json json = answer();
    // The times run backwards and one occurs twice. All three samples are expected in the order
    // given, neither sorted nor merged, and the elements after the second are skipped whatever
    // their type.
    json["time_series"]["cpu"]["values"] = {
        {1765695660.5, "2", "extra", 7}, {1765695600, "1"}, {1765695600, "3"}};
    auto points = decodeMetrics(json).points("cpu");
    EXPECT_EQ(points,
              (std::vector<MetricPoint>{{at(1765695660) + std::chrono::milliseconds(500), 2},
                                        {at(1765695600), 1},
                                        {at(1765695600), 3}}));
}

TEST(MetricsTest, StructuralFaultsFailTheWholeAnswer) {
    // The rows with two edits fix the order of checks: start is read before end, and a value's
    // type is checked before its time is converted. Times are refused in both directions, at 6e12
    // s (roughly 190,000 years) as well as at 1e300. In the last row the first sample is merely
    // dropped, and reading goes on to fail at index 1, so dropping does not end the checks.
    const std::vector<testing::FailureCase> cases = {
        {"time as a text",
         {set("/time_series/cpu/values/0/0", "1765695600")},
         "Wrong type at \"time_series.cpu.values[0][0]\""},
        {"value as a number",
         {set("/time_series/cpu/values/0/1", 200)},
         "Wrong type at \"time_series.cpu.values[0][1]\""},
        {"sample of one element",
         {set("/time_series/cpu/values/0", nlohmann::json::array({1765695600}))},
         "Invalid value at \"time_series.cpu.values[0]\""},
        {"sample not a list",
         {set("/time_series/cpu/values/0", "1765695600 200")},
         "Wrong type at \"time_series.cpu.values[0]\""},
        {"series without values",
         {remove("/time_series/cpu/values")},
         "Missing member at \"time_series.cpu.values\""},
        {"series not an object", {set("/time_series/cpu", 1)}, "Wrong type at \"time_series.cpu\""},
        {"step as text", {set("/step", "60")}, "Wrong type at \"step\""},
        {"start read before end",
         {remove("/end"), set("/start", "yesterday")},
         "Invalid value at \"start\": Invalid date yesterday"},
        {"no time series", {remove("/time_series")}, "Missing member at \"time_series\""},
        {"sample time beyond any instant",
         {set("/time_series/cpu/values/0/0", 1e300)},
         "Invalid value at \"time_series.cpu.values[0][0]\""},
        {"sample time beyond the instants read from seconds",
         {set("/time_series/cpu/values/0/0", 6e12)},
         "Invalid value at \"time_series.cpu.values[0][0]\""},
        {"sample time far before 1970",
         {set("/time_series/cpu/values/0/0", -6e12)},
         "Invalid value at \"time_series.cpu.values[0][0]\""},
        {"value of the wrong type before a time beyond any instant",
         {set("/time_series/cpu/values/0/0", 1e300), set("/time_series/cpu/values/0/1", 200)},
         "Wrong type at \"time_series.cpu.values[0][1]\""},
        {"malformed sample after a dropped one",
         {set("/time_series/cpu/values/0/1", "nan"), set("/time_series/cpu/values/1/1", nullptr)},
         "Missing value at \"time_series.cpu.values[1][1]\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description = testing::decodeFailure<ServerMetrics>(edited(answer(), c.edits));
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
}

TEST(MetricsTest, CpuPercentDividesByCoresAboveOne) {
    ServerMetrics metrics{at(0), at(60), 60, {{"cpu", {{at(0), 200}, {at(60), 50}}}}};
    // With 4 cores, 200 becomes 50 and 50 becomes 12.5; fractional counts such as 2.5 divide too.
    // A count of 1 or less leaves the values as they are, which also keeps 0 from being a divisor
    // and a negative count from turning the sign.
    const std::vector<std::pair<double, std::vector<double>>> cases = {
        {4, {50, 12.5}},  {2.5, {80, 20}}, {1, {200, 50}},
        {0.5, {200, 50}}, {0, {200, 50}},  {-2, {200, 50}},
    };
    for (const auto& [cores, values] : cases) {
        SCOPED_TRACE(cores);
        auto points = metrics.cpuPercent(cores);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0], (MetricPoint{at(0), values[0]}));
        EXPECT_EQ(points[1], (MetricPoint{at(60), values[1]}));
    }
    // Without a CPU series the result is an empty list, not an error.
    EXPECT_TRUE(ServerMetrics{}.cpuPercent(4).empty());
}

TEST(MetricsTest, SumKeepsTheFirstListsInstantsAndTheFirstMatchOfTheSecond) {
    Instant t1 = at(60), t2 = at(120), t3 = at(180);
    using Points = std::vector<MetricPoint>;
    struct Case {
        std::string name;
        Points first, second, expected;
    };
    // In the overlap row t2 gives 2 + 10 = 12, t1 has no partner and keeps 1, and t3 is left out
    // because the first list lacks it. A match is not used up: with t2 twice in the first list,
    // both samples get the same 10, giving 11 and 12. The last row shows that a microsecond's
    // difference is already no match.
    const std::vector<Case> cases = {
        {"overlap", {{t1, 1}, {t2, 2}}, {{t2, 10}, {t3, 100}}, {{t1, 1}, {t2, 12}}},
        {"duplicate instants in second",
         {{t1, 1}, {t2, 2}},
         {{t2, 10}, {t2, 20}},
         {{t1, 1}, {t2, 12}}},
        {"duplicate instants in first", {{t2, 1}, {t2, 2}}, {{t2, 10}}, {{t2, 11}, {t2, 12}}},
        {"empty first", {}, {{t1, 1}}, {}},
        {"empty second", {{t3, 3}, {t1, 1}}, {}, {{t3, 3}, {t1, 1}}},
        {"exact instants only", {{t1, 1}}, {{t1 + std::chrono::microseconds(1), 5}}, {{t1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerMetrics::sum(c.first, c.second), c.expected);
    }
}

TEST(MetricsTest, TotalIOPSFollowsTheReadSeries) {
    // The first instant has no write sample and stays 3, the second is 4 + 10 = 14, and the write
    // sample at 1765695720 is left out.
    EXPECT_EQ(decodeMetrics(answer()).totalIOPS(),
              (std::vector<MetricPoint>{{at(1765695600), 3}, {at(1765695660), 14}}));

    // The read series decides which instants exist, so without it the total is empty even though
    // writes were recorded. Without writes, the reads pass through unchanged.
    nlohmann::json onlyWrite = edited(answer(), {remove("/time_series/disk.0.iops.read")});
    EXPECT_TRUE(decodeMetrics(onlyWrite).totalIOPS().empty());

    nlohmann::json onlyRead = edited(answer(), {remove("/time_series/disk.0.iops.write")});
    EXPECT_EQ(decodeMetrics(onlyRead).totalIOPS(),
              decodeMetrics(onlyRead).points(MetricSeries::diskIOPSRead));
}

TEST(MetricsTest, MetricTypesAreTheRequestTexts) {
    std::vector<std::string> texts;
    // Each text has to parse back to its own type. Collecting them also fixes the spelling and the
    // order of allMetricTypes, so a new or renamed type must be entered in the list below.
    for (MetricType type : allMetricTypes) {
        texts.emplace_back(rawValue(type));
        EXPECT_EQ(parseMetricType(rawValue(type)), type);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"cpu", "disk", "network"}));
}

}  // namespace
}  // namespace fernhold
