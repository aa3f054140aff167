/*
 * Checks how usage samples become a growth forecast, and how the history holding them admits,
 * expires, filters and serialises them. The forecast tests call UsageForecast::fit with explicit
 * count and span limits, then go through UsageHistory::forecast, which applies limits of its own.
 * The history tests mostly feed readings through record, whose result depends on what is already
 * stored for the same identifier, so the order of calls within a test matters. Times are offsets
 * from one fixed instant, which keeps results independent of the clock.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "fernhold/engine/UsageHistory.h"
#include "fernhold/support/JsonReader.h"

#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

const Instant t0 = instantFromReferenceSeconds(800'000'000);

Instant after(double seconds) {
    return t0 + TimeInterval(seconds);
}

/// Samples at the given offsets in seconds, with the given amounts.
std::vector<UsageSample> series(const std::vector<double>& offsets,
                                const std::vector<double>& used) {
    std::vector<UsageSample> out;
    // The index runs over offsets alone, so used needs at least as many entries.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        out.push_back(UsageSample{after(offsets[i]), used[i]});
    }
    return out;
}

// Six points leave five gaps, so the span is 5 * 3600 = 18,000 s. Paired with the amounts below,
// use grows by 10 an hour, or 240 a day.
const std::vector<double> hourly{0, 3600, 7200, 10800, 14400, 18000};
const std::vector<double> linear{100, 110, 120, 130, 140, 150};

TEST(UsageForecastTest, CleanLinearSeries) {
    // Six hourly samples span five hours; a minimum span equal to that is met.
    auto forecast = UsageForecast::fit(series(hourly, linear), 1000, 6, 18000);
    ASSERT_TRUE(forecast);
    EXPECT_NEAR(forecast->growthPerDay, 240, 1e-9);
    // The line reaches 1000 at 324,000 s from the first sample, 306,000 s after the last.
    EXPECT_NEAR(forecast->daysUntilFull, 306000.0 / 86400.0, 1e-9);

    // The result must not depend on input order: the newest sample has to be found by its time,
    // because daysUntilFull counts from it.
    auto reversed = series(hourly, linear);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(UsageForecast::fit(reversed, 1000, 6, 18000), forecast);
}

TEST(UsageForecastTest, CapacityAlreadyPassedGivesZeroDaysButKeepsTheGrowth) {
    // The line crosses 120 at 7200 s, three hours before the last sample. The negative distance is
    // reported as 0, not as an error or a negative number of days.
    auto forecast = UsageForecast::fit(series(hourly, linear), 120, 6, 0);
    ASSERT_TRUE(forecast);
    EXPECT_EQ(forecast->daysUntilFull, 0);
    EXPECT_NEAR(forecast->growthPerDay, 240, 1e-9);
}

TEST(UsageForecastTest, RefusesWhatCannotBeForecast) {
    // Six samples over exactly six hours: enough for the history's thresholds.
    const std::vector<double> sixHours{0, 3600, 7200, 14400, 18000, 21600};
    struct Case {
        const char* name;
        std::vector<double> offsets;
        std::vector<double> used;
    };
    // The five samples span the full 21,600 s, so the count alone rules them out; the hourly row
    // has the count but is an hour short. In the last row the final step rises, yet a
    // least-squares slope is still negative: -150 / 28, about -5.4 an hour.
    const Case cases[] = {
        {"no samples", {}, {}},
        {"five samples", {0, 3600, 7200, 10800, 21600}, {100, 110, 120, 130, 140}},
        {"six samples spanning five hours", hourly, linear},
        {"level use", sixHours, {100, 100, 100, 100, 100, 100}},
        {"falling use", sixHours, {150, 140, 130, 120, 110, 100}},
        {"falling overall despite a rise at the end", sixHours, {150, 140, 120, 110, 100, 130}},
    };
    UsageHistory history;
    for (const auto& c : cases) {
        // Direct assignment bypasses record and its gap rule, and replaces the previous row's
        // samples.
        history.samples[1] = series(c.offsets, c.used);
        EXPECT_EQ(history.forecast(1, 1000), std::nullopt) << c.name;
    }
    // The same six times with rising amounts do give a forecast, so the refusals above stem from
    // the rows' data. An identifier without samples gives nullopt.
    history.samples[1] = series(sixHours, linear);
    EXPECT_TRUE(history.forecast(1, 1000));
    EXPECT_EQ(history.forecast(2, 1000), std::nullopt);

    // Without the count and span limits, samples all at one time still have no line, and a
    // limit of zero samples does not make an empty list forecastable.
    EXPECT_EQ(UsageForecast::fit(series({0, 0, 0}, {1, 2, 3}), 1000, 0, 0), std::nullopt);
    EXPECT_EQ(UsageForecast::fit({}, 1000, 0, 0), std::nullopt);
    EXPECT_TRUE(UsageForecast::fit(series({0, 60}, {1, 2}), 1000, 0, 0));
}

TEST(UsageHistoryTest, RecordKeepsAMinimumGapAndRefusesOlderReadings) {
    UsageHistory history;
    EXPECT_TRUE(history.record(7, 1, t0));
    // The smallest accepted gap is 3540 s, one minute short of an hour. An older reading is
    // refused even when it lies further away than that.
    EXPECT_FALSE(history.record(7, 2, after(3539)));
    EXPECT_FALSE(history.record(7, 2, after(-3600)));
    EXPECT_EQ(history.samples[7].size(), 1u);
    EXPECT_TRUE(history.record(7, 3, after(3540)));
    // Another identifier keeps its own gap.
    EXPECT_TRUE(history.record(8, 4, after(3541)));
    EXPECT_EQ(history.samples[7], series({0, 3540}, {1, 3}));
}

TEST(UsageHistoryTest, RecordDropsSamplesOlderThanTheRetention) {
    UsageHistory history;
    ASSERT_TRUE(history.record(1, 10, t0));
    ASSERT_TRUE(history.record(1, 11, after(3600)));
    // The first sample is exactly 45 days old: it stays.
    ASSERT_TRUE(history.record(1, 12, after(3'888'000)));
    EXPECT_EQ(history.samples[1].size(), 3u);
    // One second later it is too old; the sample at 3600 s is not.
    history.samples[1].pop_back();
    // The pop_back above is needed: with the sample at 3,888,000 s still last, this one would come
    // a second later and be refused by the gap rule.
    ASSERT_TRUE(history.record(1, 13, after(3'888'001)));
    EXPECT_EQ(history.samples[1], series({3600, 3'888'001}, {11, 13}));
}

TEST(UsageHistoryTest, KeepRemovesOtherIdentifiersOnly) {
    UsageHistory history;
    history.record(1, 10, t0);
    history.record(2, 20, t0);
    auto before = history;
    // Identifier 3 has no samples, and naming it must not create an empty entry, or the comparison
    // with the copy would fail.
    history.keep({1, 2, 3});
    EXPECT_EQ(history, before);
    history.keep({2});
    // count is used because operator[] would insert the very entry whose absence is checked.
    EXPECT_EQ(history.samples.count(1), 0u);
    EXPECT_EQ(history.samples.count(2), 1u);
    history.keep({});
    EXPECT_TRUE(history.samples.empty());
}

TEST(UsageHistoryTest, SpanFromFirstToLastSample) {
    UsageHistory history;
    EXPECT_EQ(history.span(1), 0);
    history.record(1, 10, t0);
    EXPECT_EQ(history.span(1), 0);
    // An unchanged amount still counts as a new sample, and the half second must survive in the
    // span.
    history.record(1, 10, after(7200.5));
    EXPECT_EQ(history.span(1), 7200.5);
}

TEST(UsageHistoryTest, JsonRoundTripWithAlternatingKeysAndValues) {
    UsageHistory history;
    history.record(-5, 1.5, t0);
    history.record(-5, 2.5, after(3600));
    // This is 2^53 + 1, which a double cannot hold, so an identifier passed through floating point
    // would come back changed.
    history.record(9'007'199'254'740'993, 100, after(60));
    nlohmann::ordered_json json = toJson(history);
    ASSERT_TRUE(json["samples"].is_array());
    ASSERT_EQ(json["samples"].size(), 4u);
    EXPECT_EQ(json["samples"][0], -5);
    EXPECT_EQ(json["samples"][1][0]["time"], 800'000'000.0);
    EXPECT_EQ(json["samples"][2], 9'007'199'254'740'993);

    // Going through text proves that the written form can be parsed again. The reader's date
    // strategy must match the plain reference seconds that toJson writes.
    auto plain = nlohmann::json::parse(json.dump());
    auto read = JsonReader(plain, DateStrategy::referenceSeconds).value<UsageHistory>();
    EXPECT_EQ(read, history);
}

TEST(UsageHistoryTest, JsonReadingFailsOnMissingKeysAndOddPairs) {
    // Every text is valid JSON, so parse succeeds and the exception has to come from the decoding.
    // The rows cover the absent key, a key without its value, a key given as text, and samples
    // lacking one of their two members.
    const char* bad[] = {
        R"({})",
        R"({"samples":[1]})",
        R"({"samples":["1",[]]})",
        R"({"samples":[1,[{"time":0}]]})",
        R"({"samples":[1,[{"used":3}]]})",
    };
    for (const char* text : bad) {
        auto json = nlohmann::json::parse(text);
        EXPECT_THROW(JsonReader(json, DateStrategy::referenceSeconds).value<UsageHistory>(),
                     DecodingError)
            << text;
    }
}

}  // namespace
}  // namespace fernhold
