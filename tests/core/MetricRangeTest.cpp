/*
 * Pins the text forms, windows, sampling steps and date formats of MetricRange, and the text forms
 * and titles of ServerTab. The raw text works in both directions: rawValue writes it, and the
 * parser and the JSON reader take back that exact spelling. The step comes from ProjectPoller,
 * which derives it from the window, so the first test ties the two together.
 */
#include "corvane/core/MetricRange.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/ServerTab.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fernhold/support/JsonReader.h"

namespace corvane {
namespace {

using fernhold::DecodingError;
using fernhold::JsonReader;

TEST(MetricRange, RawValuesWindowsAndSteps) {
    struct Row {
        MetricRange range;
        const char* raw;
        long long windowSeconds;
        long long stepSeconds;
    };
    // From six hours up the step is the window divided by 120, as in 21,600 / 120 = 180. The hour
    // expects 60, where that division would give 30.
    const Row rows[] = {
        {MetricRange::hour, "1h", 3'600, 60},           {MetricRange::sixHours, "6h", 21'600, 180},
        {MetricRange::day, "24h", 86'400, 720},         {MetricRange::week, "7d", 604'800, 5'040},
        {MetricRange::month, "30d", 2'592'000, 21'600},
    };
    // The loop indexes allMetricRanges by row, so a differing count has to stop the test first. A
    // range added without a row fails here too.
    ASSERT_EQ(std::size(rows), allMetricRanges.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allMetricRanges[i], row.range);  // table order
        EXPECT_EQ(rawValue(row.range), row.raw);
        EXPECT_EQ(parseMetricRange(row.raw), row.range);
        EXPECT_EQ(window(row.range).count(), row.windowSeconds);
        EXPECT_EQ(ProjectPoller::historyStep(window(row.range)), row.stepSeconds);
    }
}

TEST(MetricRange, ParsesOnlyExactRawValues) {
    // Parsing neither trims spaces nor folds case, and it does not take the enumerator's name.
    for (const char* text : {"12h", "1H", "", " 1h", "1h ", "hour", "24H", "30D"}) {
        EXPECT_EQ(parseMetricRange(text), std::nullopt) << text;
    }
}

TEST(MetricRange, JsonIsTheRawTextAlone) {
    nlohmann::ordered_json json = MetricRange::week;
    EXPECT_EQ(json.dump(), "\"7d\"");
    EXPECT_EQ(JsonReader(nlohmann::ordered_json("6h")).value<MetricRange>(), MetricRange::sixHours);
    // An unknown text and a value of the wrong JSON type end in the same DecodingError.
    for (const auto& bad : {nlohmann::ordered_json("12h"), nlohmann::ordered_json("1H"),
                            nlohmann::ordered_json(1), nlohmann::ordered_json::object()}) {
        EXPECT_THROW(JsonReader(bad).value<MetricRange>(), DecodingError) << bad.dump();
    }
}

TEST(MetricRange, FormatsClockTimesUpToADayAndDatesBeyond) {
    // The moment is fixed in UTC, so the expected texts do not depend on the time zone of the
    // machine.
    const QDateTime moment(QDate(2024, 3, 5), QTime(15, 7), QTimeZone::utc());
    struct Row {
        const char* locale;
        MetricRange range;
        const char* axis;
        const char* hover;
    };
    // Up to a day the axis and the hover text are the same clock time. Beyond that the axis shows
    // the date alone and the hover text adds the time after a comma.
    const Row rows[] = {
        {"en_US", MetricRange::hour, "3:07 PM", "3:07 PM"},
        {"en_US", MetricRange::day, "3:07 PM", "3:07 PM"},
        {"en_US", MetricRange::week, "Mar 5", "Mar 5, 3:07 PM"},
        {"en_US", MetricRange::month, "Mar 5", "Mar 5, 3:07 PM"},
        {"de_DE", MetricRange::sixHours, "15:07", "15:07"},
        {"de_DE", MetricRange::week, "5. März", "5. März, 15:07"},
        // A quoted literal between the fields, and letters that close the day.
        {"es_ES", MetricRange::month, "5 de mar", "5 de mar, 15:07"},
        {"ja_JP", MetricRange::week, "3月5日", "3月5日, 15:07"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + std::string(rawValue(row.range)));
        QLocale locale(QString::fromLatin1(row.locale));
        // The format is judged by the text it renders in its own locale, which supplies the month
        // names and the AM/PM mark.
        EXPECT_EQ(locale.toString(moment, axisFormat(row.range, locale)),
                  QString::fromUtf8(row.axis));
        EXPECT_EQ(locale.toString(moment, hoverFormat(row.range, locale)),
                  QString::fromUtf8(row.hover));
    }
}

TEST(ServerTab, RawValuesAndTitles) {
    struct Row {
        ServerTab tab;
        const char* raw;
        const char* title;
    };
    const Row rows[] = {
        {ServerTab::overview, "overview", "Overview"},
        {ServerTab::docker, "docker", "Docker"},
        {ServerTab::details, "details", "Details"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rawValue(row.tab), row.raw);
        EXPECT_EQ(parseServerTab(row.raw), row.tab);
        EXPECT_EQ(title(row.tab), QString::fromLatin1(row.title));
    }
    // "Overview" is the title, not the raw value, so it must not parse.
    EXPECT_EQ(parseServerTab("Overview"), std::nullopt);
    EXPECT_EQ(parseServerTab("agent"), std::nullopt);
}

}  // namespace
}  // namespace corvane
