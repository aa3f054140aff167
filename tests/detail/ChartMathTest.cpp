// What the server page's charts compute: the shared time span and its labels, the sample under
// the pointer, the header texts, placeholders, the note on a young server, the alert threshold,
// the automatic value axis and the reduction of long series.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "corvane/detail/ChartMath.h"
#include "corvane/kit/Format.h"
#include "support/ui/ServerFixtures.h"

namespace corvane::testing {
namespace {

using chartmath::Domain;
using fernhold::Instant;
using fernhold::MetricPoint;
using std::chrono::minutes;
using std::chrono::seconds;

/// Points at the given minutes after at(0).
std::vector<MetricPoint> pointsAt(const std::vector<std::pair<int, double>>& samples) {
    // The points keep the order of the list and are never sorted, which the nearest-sample test
    // relies on when it passes samples out of time order.
    std::vector<MetricPoint> out;
    for (const auto& [minute, value] : samples) {
        out.push_back({at(minute), value});
    }
    return out;
}

// Only the two ends are filled in and the series stay empty, since the domain and the note on a
// young server are worked out from the window alone.
fernhold::ServerMetrics window(Instant start, Instant end) {
    fernhold::ServerMetrics metrics;
    metrics.start = start;
    metrics.end = end;
    return metrics;
}

// One-argument wrappers, so that the pair header cases can name them as their ValueFormat.
QString rate(std::optional<double> v) {
    return Format::rate(v);
}
QString iops(std::optional<double> v) {
    return Format::iops(v);
}

// The domain starts at the later of the window's start and the server's creation, but stays at
// least 60 seconds long. A server created at `now` would give a span from now to now, so the lower
// end moves back to now - 60 s. Without that floor, placing a time on the axis would divide by a
// zero length.
TEST(ChartMathTest, DomainStartsNoEarlierThanTheServerAndNeverCollapses) {
    const Instant now = at(24 * 60);
    const Instant dayAgo = now - std::chrono::hours(24);
    struct Case {
        const char* name;
        std::optional<fernhold::ServerMetrics> metrics;
        MetricRange range;
        Instant created;
        Domain domain;
    };
    // The range counts only while no metrics are there: six hours then give now - 6 h. Once a
    // record exists its window rules, even an empty one, so the failed load on the hour range
    // yields one minute and not an hour.
    for (const Case& c : {
             Case{"nothing loaded: the range ending now", std::nullopt, MetricRange::sixHours,
                  at(-100000), Domain{now - std::chrono::hours(6), now}},
             Case{"old server: the metrics' window", window(dayAgo, now), MetricRange::day,
                  at(-100000), Domain{dayAgo, now}},
             Case{"created exactly at the start", window(dayAgo, now), MetricRange::day, dayAgo,
                  Domain{dayAgo, now}},
             Case{"created ten minutes ago", window(dayAgo, now), MetricRange::day,
                  now - minutes(10), Domain{now - minutes(10), now}},
             Case{"created at the end: the last minute", window(dayAgo, now), MetricRange::day, now,
                  Domain{now - seconds(60), now}},
             Case{"created after the end: the last minute", window(dayAgo, now), MetricRange::day,
                  now + minutes(5), Domain{now - seconds(60), now}},
             Case{"failed first load: empty record at the failure", window(now, now),
                  MetricRange::hour, at(-100000), Domain{now - seconds(60), now}},
         }) {
        EXPECT_EQ(chartmath::domain(c.metrics, c.range, c.created, now), c.domain) << c.name;
    }
}

TEST(ChartMathTest, TicksFallAt15_50And85PercentOfTheDomain) {
    // A server created ten minutes ago on the 24h range: labels at 1.5, 5 and 8.5 minutes.
    const Domain young{at(0), at(10)};
    EXPECT_EQ(chartmath::ticks(young),
              (std::array<Instant, 3>{at(0) + seconds(90), at(5), at(8) + seconds(30)}));
    // A full hour gives whole minutes: 0.15 × 60 = 9, 0.5 × 60 = 30 and 0.85 × 60 = 51.
    const Domain hour{at(0), at(60)};
    EXPECT_EQ(chartmath::ticks(hour), (std::array<Instant, 3>{at(9), at(30), at(51)}));
    // The labels use the range's format: clock times up to a day, dates beyond.
    EXPECT_EQ(chartmath::axisText(at(5), MetricRange::day), "8:05 AM");
    // On the long ranges the axis drops the clock time and shows the date alone, while the hover
    // text of the same instant carries both.
    EXPECT_EQ(chartmath::axisText(at(5), MetricRange::week), "Jan 15");
    EXPECT_EQ(chartmath::hoverText(at(5), MetricRange::month), "Jan 15, 8:05 AM");
}

// A later sample replaces the one found only when it is strictly nearer. At minute 7 the samples
// at 4 and 10 are both 3 minutes away, so index 2 wins over index 3. Times outside the series go
// to its first or last sample.
TEST(ChartMathTest, NearestSampleTakesTheEarliestOfEquallyNearOnes) {
    const auto points = pointsAt({{0, 1}, {2, 2}, {4, 3}, {10, 4}});
    struct Case {
        const char* name;
        std::optional<Instant> hover;
        std::optional<std::size_t> index;
    };
    for (const Case& c : {
             Case{"no hover", std::nullopt, std::nullopt},
             Case{"exactly on a sample", at(4), 2},
             Case{"halfway between two: the earlier", at(1), 0},
             Case{"halfway between later two: the earlier", at(7), 2},
             Case{"before all", at(-30), 0},
             Case{"after all", at(90), 3},
         }) {
        EXPECT_EQ(chartmath::nearest(points, c.hover), c.index) << c.name;
    }
    // An empty series has no index at all, not index 0, so a caller has to check the result before
    // it reads a point.
    EXPECT_EQ(chartmath::nearest({}, at(0)), std::nullopt);
    // Out of order: still the nearest, and of a tie the one met first.
    EXPECT_EQ(chartmath::nearest(pointsAt({{6, 1}, {2, 2}, {4, 3}}), at(5)), 0u);
}

// The header has two forms. Without a hover it is the last sample with the average or peak of the
// series: (0 + 9.9 + 42) / 3 = 17.3 gives "avg 17%". With a hover it is the nearest sample and
// that sample's own time: the pointer at minute 4 picks the sample at minute 5, so the text says
// 8:05 and not 8:04. An empty series gives no text in either form.
TEST(ChartMathTest, PercentHeaderTexts) {
    struct Case {
        const char* name;
        std::vector<MetricPoint> points;
        std::optional<Instant> hover;
        chartmath::Summary summary;
        std::optional<QString> text;
    };
    using chartmath::Summary;
    for (const Case& c : {
             Case{"latest and average", pointsAt({{0, 0}, {1, 9.9}, {2, 42}}), std::nullopt,
                  Summary::average, "42% now · avg 17%"},
             Case{"latest and peak", pointsAt({{0, 71}, {1, 50}, {2, 63}}), std::nullopt,
                  Summary::peak, "63% now · peak 71%"},
             Case{"agent fraction 0.634 plotted as 63.4", pointsAt({{0, 63.4}}), std::nullopt,
                  Summary::peak, "63% now · peak 63%"},
             Case{"hovered sample and its time", pointsAt({{0, 10}, {5, 80.4}}), at(4),
                  Summary::average, "80% at 8:05 AM"},
             Case{"halves round to even, as printf does", pointsAt({{0, 0.5}, {1, 42.5}}),
                  std::nullopt, Summary::peak, "42% now · peak 42%"},
             Case{"hover over an empty series", {}, at(4), Summary::average, std::nullopt},
             Case{"no samples", {}, std::nullopt, Summary::peak, std::nullopt},
         }) {
        EXPECT_EQ(chartmath::percentValue(c.points, c.hover, MetricRange::hour, c.summary), c.text)
            << c.name;
    }
    // The long ranges add the clock time to the hovered date.
    EXPECT_EQ(chartmath::percentValue(pointsAt({{5, 42}}), at(0), MetricRange::week,
                                      chartmath::Summary::average),
              "42% at Jan 15, 8:05 AM");
}

// Each series looks up its own nearest sample. With the pointer at minute 1 the first series gives
// 1200 from minute 0 and the second gives 40 from minute 4. The one time shown is that of the
// first series' sample, 8:00, and comes from the second series only when the first is empty, as in
// the 8:03 case. The text is absent only when both series are empty.
TEST(ChartMathTest, PairHeaderTexts) {
    struct Case {
        const char* name;
        std::vector<MetricPoint> first;
        std::vector<MetricPoint> second;
        std::optional<Instant> hover;
        chartmath::ValueFormat format;
        std::optional<QString> text;
    };
    for (const Case& c : {
             Case{"latest of each", pointsAt({{0, 50}, {1, 120}}), pointsAt({{0, 1}, {1, 3}}),
                  std::nullopt, iops, "120 /s / 3 /s"},
             Case{"hovered, each its own nearest", pointsAt({{0, 1200}, {10, 5}}),
                  pointsAt({{4, 40}, {10, 7}}), at(1), iops, "1.2k /s / 40 /s at 8:00 AM"},
             Case{"only the second series",
                  {},
                  pointsAt({{0, 12000}}),
                  std::nullopt,
                  rate,
                  "- / 12 KB/s"},
             Case{"only the second, hovered: its time",
                  {},
                  pointsAt({{3, 12000}}),
                  at(0),
                  rate,
                  "- / 12 KB/s at 8:03 AM"},
             Case{"network in megabytes", pointsAt({{0, 1'000'000}}), pointsAt({{0, 999}}),
                  std::nullopt, rate, "1.0 MB/s / 999 B/s"},
             Case{"both empty", {}, {}, at(0), rate, std::nullopt},
         }) {
        EXPECT_EQ(chartmath::pairValue(c.first, c.second, c.hover, MetricRange::hour, c.format),
                  c.text)
            << c.name;
    }
}

// The order of the rules is failure, then still loading, then the server's status. A failed first
// load therefore doesn't read as loading, and a failure on a server that is off is reported as a
// failure. A starting server gets the same text as one that is off.
TEST(ChartMathTest, PlaceholderTakesTheFirstRuleThatApplies) {
    using fernhold::ServerStatus;
    struct Case {
        bool failed;
        bool loaded;
        ServerStatus status;
        QString text;
    };
    for (const Case& c : {
             Case{false, false, ServerStatus::running, "Loading…"},
             Case{true, false, ServerStatus::running, "Could not load metrics."},
             Case{true, true, ServerStatus::off, "Could not load metrics."},
             Case{false, true, ServerStatus::running, "No data for this period."},
             Case{false, true, ServerStatus::off, "No data while the server is off."},
             Case{false, true, ServerStatus::starting, "No data while the server is off."},
         }) {
        EXPECT_EQ(chartmath::placeholder(c.failed, c.loaded, c.status), c.text)
            << c.failed << c.loaded << static_cast<int>(c.status);
    }
}

// The age is given in whole units, cut and not rounded: created at minute 30 of a day that ends at
// minute 1440, the server is 23.5 hours old and the note says 23 h. The unit grows with the age,
// from minutes through hours to days.
TEST(ChartMathTest, NoteOnAServerYoungerThanTheRange) {
    const Instant now = at(24 * 60);
    const auto day = window(now - std::chrono::hours(24), now);
    EXPECT_EQ(chartmath::newerThanRangeNote(day, now - minutes(10), now),
              "Created Jan 16, so this shows 10 min.");
    EXPECT_EQ(chartmath::newerThanRangeNote(day, at(30), now),
              "Created Jan 15, so this shows 23 h.");
    const auto month = window(now - std::chrono::days(30), now);
    EXPECT_EQ(chartmath::newerThanRangeNote(month, now - std::chrono::days(3), now),
              "Created Jan 13, so this shows 3 days.");
    // Created at or before the window's start, or nothing loaded yet: no note.
    EXPECT_EQ(chartmath::newerThanRangeNote(day, day.start, now), std::nullopt);
    EXPECT_EQ(chartmath::newerThanRangeNote(std::nullopt, now - minutes(10), now), std::nullopt);
}

TEST(ChartMathTest, ThresholdFollowsTheServersOverrideAndOverIsStrictlyAbove) {
    fernhold::AlertSettings settings = fernhold::AlertSettings::defaults();
    auto cpuRule = std::find_if(settings.rules.begin(), settings.rules.end(), [](const auto& r) {
        return r.kind == fernhold::RuleKind::sustainedCPU;
    });
    // The iterator is dereferenced right below, so the test has to stop here if the default
    // settings hold no such rule.
    ASSERT_NE(cpuRule, settings.rules.end());
    // Both fields are set by hand, so the expected 80 doesn't hang on what the defaults contain.
    cpuRule->enabled = true;
    cpuRule->threshold = 80;

    // The override rules are copies. The later change to cpuRule leaves them alone, while cpuRule
    // itself still points into settings.rules.
    fernhold::RuleConfig custom = *cpuRule;
    custom.threshold = 90;
    fernhold::RuleConfig disabled = *cpuRule;
    disabled.enabled = false;
    settings.servers[2] = {fernhold::ServerAlertOverride::Mode::off, {}};
    settings.servers[3] = {fernhold::ServerAlertOverride::Mode::custom, {custom}};
    settings.servers[4] = {fernhold::ServerAlertOverride::Mode::custom, {disabled}};

    // Server 1 has no override and takes the shared rule. An override that is off, or a custom
    // rule that is disabled, gives no threshold at all instead of falling back to the shared 80.
    EXPECT_EQ(chartmath::cpuThreshold(settings, 1), 80.0);
    EXPECT_EQ(chartmath::cpuThreshold(settings, 2), std::nullopt);
    EXPECT_EQ(chartmath::cpuThreshold(settings, 3), 90.0);
    EXPECT_EQ(chartmath::cpuThreshold(settings, 4), std::nullopt);
    // Disabling the shared rule through the iterator changes the settings passed below, so a
    // server without an override loses its threshold too.
    cpuRule->enabled = false;
    EXPECT_EQ(chartmath::cpuThreshold(settings, 1), std::nullopt);

    struct Case {
        std::vector<MetricPoint> points;
        std::optional<double> threshold;
        bool over;
    };
    // Only the last sample is compared, unrounded and strictly. 95 followed by 80 is not over 80,
    // while 80.4 is, although a header would show it as 80%. An empty series acts like a value of
    // 0: not over 80, but over -1.
    for (const Case& c : {
             Case{pointsAt({{0, 95}, {1, 80}}), 80.0, false},
             Case{pointsAt({{0, 10}, {1, 80.4}}), 80.0, true},
             Case{pointsAt({{0, 99}}), std::nullopt, false},
             Case{{}, 80.0, false},
             Case{{}, -1.0, true},
         }) {
        // Calling back() on an empty vector is undefined, so the failure message prints -1 for the
        // cases without points.
        EXPECT_EQ(chartmath::over(c.points, c.threshold), c.over)
            << (c.points.empty() ? -1 : c.points.back().value);
    }
    // The label cuts the fraction off: 92.7 reads 92%, where rounding would give 93%.
    EXPECT_EQ(chartmath::thresholdText(80), "80% alert");
    EXPECT_EQ(chartmath::thresholdText(92.7), "92% alert");
}

// The span is first widened to take in zero, then divided into round steps that cover it. For 0 to
// 130 two steps need at least 65 each, and the round step used is 100, which gives 0, 100, 200.
// With values on both sides, -30 to 40 needs 35 a step, takes 50 and starts at -50. A span of zero
// length becomes 0 to 1.
TEST(ChartMathTest, NiceScaleIncludesZeroAndEndsOnRoundMarks) {
    struct Case {
        double low;
        double high;
        std::vector<double> marks;
    };
    for (const Case& c : {
             Case{0, 130, {0, 100, 200}},
             Case{3, 999, {0, 500, 1000}},
             Case{0, 12000, {0, 10000, 20000}},
             Case{0, 0.4, {0, 0.2, 0.4}},
             Case{0, 0, {0, 0.5, 1}},
             Case{-30, 40, {-50, 0, 50}},
         }) {
        const chartmath::NiceScale scale = chartmath::niceScale(c.low, c.high, 2);
        // The loop below indexes both lists by the expected count, so a differing size has to end
        // the test first.
        ASSERT_EQ(scale.marks.size(), c.marks.size()) << c.high;
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            EXPECT_NEAR(scale.marks[i], c.marks[i], 1e-9) << c.high << " mark " << i;
        }
        EXPECT_DOUBLE_EQ(scale.lower, scale.marks.front());
        EXPECT_DOUBLE_EQ(scale.upper, scale.marks.back());
    }
    // NaN compares false with everything, so it can slip past range checks. The scale must still
    // come back with three marks; their values are left open here.
    EXPECT_EQ(chartmath::niceScale(std::nan(""), 5, 2).marks.size(), 3u);
}

TEST(ChartMathTest, ColumnReductionKeepsEveryColumnsExtremesInOrder) {
    // 30 days of minutes onto 360 columns.
    std::mt19937 random(7);
    // The generator has a fixed seed, so a failing run can be repeated with the same series.
    std::uniform_real_distribution<double> value(0, 100);
    std::vector<MetricPoint> points;
    for (int i = 0; i < 43200; ++i) {
        points.push_back({at(i), value(random)});
    }
    const Domain domain{at(0), at(43200)};
    const int columns = 360;
    const auto reduced = chartmath::columnReduced(points, domain, columns);
    // 43200 minutes on 360 columns are 120 samples a column. Two extremes for each column plus the
    // series' first and last sample allow 722 points at most.
    EXPECT_LE(reduced.size(), static_cast<std::size_t>(columns) * 2 + 2);
    EXPECT_EQ(reduced.front(), points.front());
    EXPECT_EQ(reduced.back(), points.back());
    EXPECT_TRUE(std::is_sorted(reduced.begin(), reduced.end(),
                               [](const auto& a, const auto& b) { return a.time < b.time; }));
    // Per column: the same lowest and highest value as the whole series there.
    auto extremes = [&](const std::vector<MetricPoint>& series) {
        // The column is minute × 360 / 43200 in whole numbers, so minutes 0 to 119 fall in column
        // 0, minute 120 starts column 1 and the last minute, 43199, lands in column 359.
        // Multiplying before dividing matters: the other way round every column would be 0.
        std::map<long long, std::pair<double, double>> out;
        for (const auto& p : series) {
            const long long column =
                std::chrono::duration_cast<minutes>(p.time - domain.lower).count() * columns /
                43200;
            // The first sample of a column sets both its lowest and highest value. For later ones
            // try_emplace leaves the entry as it is, and the two lines below widen it.
            auto [it, added] = out.try_emplace(column, p.value, p.value);
            it->second.first = std::min(it->second.first, p.value);
            it->second.second = std::max(it->second.second, p.value);
        }
        return out;
    };
    // Comparing the whole maps also catches a column that lost all its samples, not just a changed
    // extreme.
    EXPECT_EQ(extremes(reduced), extremes(points));

    // The area's edge: each column's highest sample, from the first sample to the last.
    const auto peaks = chartmath::columnPeaks(points, domain, columns);
    EXPECT_LE(peaks.size(), static_cast<std::size_t>(columns) + 2);
    EXPECT_EQ(peaks.front(), points.front());
    EXPECT_EQ(peaks.back(), points.back());
    auto highest = extremes(peaks);
    auto all = extremes(points);
    // Only the highest values are compared, since an edge made of peaks may drop the lows. A
    // column missing from the peaks would be created here as 0 and so differ from the real highest
    // value.
    for (auto& [column, range] : all) {
        EXPECT_EQ(highest[column].second, range.second) << column;
    }

    // A series the width can show whole stays as it is.
    const std::vector<MetricPoint> shortSeries(points.begin(), points.begin() + 60);
    // All 60 points fall in column 0, where a reduction by column would leave only a few of them.
    // They stay because the whole series has fewer points than there are columns.
    EXPECT_EQ(chartmath::columnReduced(shortSeries, domain, columns), shortSeries);
}

}  // namespace
}  // namespace corvane::testing
