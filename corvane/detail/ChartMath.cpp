/*
 * Works out what the charts draw and say: the time span, the ticks, the hovered sample, the header
 * texts, the value scale and the thinning of long series. The functions keep no state between
 * calls. Both header texts find the hovered sample through nearest() and fall back to the last
 * sample, so a series is expected oldest first. The two reductions share one walk over pixel
 * columns and differ in what they keep of each column.
 */
#include "corvane/detail/ChartMath.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "corvane/kit/Format.h"
#include "fernhold/engine/RuleKind.h"

namespace corvane::chartmath {

namespace {

using fernhold::Instant;
using fernhold::MetricPoint;

/// Microseconds between two instants as a magnitude, without overflow for any two instants.
std::chrono::microseconds chartDistance(Instant a, Instant b) {
    return a < b ? b - a : a - b;
}

Instant chartOffset(Instant from, double seconds) {
    return from + std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::duration<double>(seconds));
}

}  // namespace

Domain domain(const std::optional<fernhold::ServerMetrics>& metrics, MetricRange range,
              Instant created, Instant now) {
    const Instant end = metrics ? metrics->end : now;
    const Instant start = metrics ? metrics->start : end - window(range);
    // The later of the two, so a server created 2 hours ago gets a 2-hour axis in a 24-hour window
    // rather than a mostly empty one.
    const Instant lower = created >= start ? created : start;
    if (lower < end) {
        return {lower, end};
    }
    // Reached when the creation time is not before the end, or the metrics span no time. A fixed
    // minute keeps the span positive for code that divides by it.
    return {end - std::chrono::seconds(60), end};
}

std::array<Instant, 3> ticks(const Domain& domain) {
    const double span = domain.span().count();
    // On a 100-minute domain the ticks fall at 15, 50 and 85 minutes, which keeps the outer two
    // away from the edges.
    return {chartOffset(domain.lower, span * 0.15), chartOffset(domain.lower, span * 0.5),
            chartOffset(domain.lower, span * 0.85)};
}

std::optional<std::size_t> nearest(const std::vector<MetricPoint>& points,
                                   std::optional<Instant> hover) {
    if (!hover || points.empty()) {
        return std::nullopt;
    }
    std::size_t best = 0;
    std::chrono::microseconds bestDistance = chartDistance(points.front().time, *hover);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::chrono::microseconds distance = chartDistance(points[i].time, *hover);
        // Strictly less, so a tie goes to the earlier sample: between samples at 10 s and 20 s, a
        // hover at 15 s picks the first.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QString axisText(Instant time, MetricRange range) {
    const QLocale locale;
    return locale.toString(Format::localDateTime(time), axisFormat(range, locale));
}

QString hoverText(Instant time, MetricRange range) {
    const QLocale locale;
    return locale.toString(Format::localDateTime(time), hoverFormat(range, locale));
}

QString percentText(double value) {
    // The C library's rounding (halves to even), as "%.0f" writes everywhere else.
    char text[64];
    // 2.5 becomes "2%" and 3.5 becomes "4%". A number too long for the buffer is cut, not written
    // past its end.
    std::snprintf(text, sizeof text, "%.0f%%", value);
    return QString::fromLatin1(text);
}

std::optional<QString> percentValue(const std::vector<MetricPoint>& points,
                                    std::optional<Instant> hover, MetricRange range,
                                    Summary summary) {
    if (points.empty()) {
        return std::nullopt;
    }
    // Without a hover nearest() gives nothing, and the summary follows. For samples 20, 60 and 40
    // it reads "40% now · avg 40%" or "40% now · peak 60%".
    if (auto hovered = nearest(points, hover)) {
        const MetricPoint& point = points[*hovered];
        return percentText(point.value) + QStringLiteral(" at ") + hoverText(point.time, range);
    }
    const double latest = points.back().value;
    if (summary == Summary::average) {
        const double sum =
            std::accumulate(points.begin(), points.end(), 0.0,
                            [](double s, const MetricPoint& p) { return s + p.value; });
        const double average = sum / static_cast<double>(points.size());
        return percentText(latest) + QStringLiteral(" now · avg ") + percentText(average);
    }
    // Dereferencing is valid because an empty series has already returned.
    const double peak = std::max_element(points.begin(), points.end(),
                                         [](const MetricPoint& a, const MetricPoint& b) {
                                             return a.value < b.value;
                                         })
                            ->value;
    return percentText(latest) + QStringLiteral(" now · peak ") + percentText(peak);
}

PairHover pairHover(const std::vector<MetricPoint>& first, const std::vector<MetricPoint>& second,
                    std::optional<Instant> hover) {
    PairHover out;
    out.first = nearest(first, hover);
    out.second = nearest(second, hover);
    // Each series is searched on its own, so the two samples may lie at different times. The label
    // takes the first series' time, and the second's only when the first has no samples.
    if (out.first) {
        out.time = first[*out.first].time;
    } else if (out.second) {
        out.time = second[*out.second].time;
    }
    return out;
}

std::optional<QString> pairValue(const std::vector<MetricPoint>& first,
                                 const std::vector<MetricPoint>& second,
                                 std::optional<Instant> hover, MetricRange range,
                                 const ValueFormat& format) {
    if (first.empty() && second.empty()) {
        return std::nullopt;
    }
    // A series without a sample reaches the formatter as no value, so the formatter chooses what
    // stands in its place.
    auto valueAt = [](const std::vector<MetricPoint>& points,
                      std::optional<std::size_t> index) -> std::optional<double> {
        if (!index) {
            return std::nullopt;
        }
        return points[*index].value;
    };
    const PairHover hovered = pairHover(first, second, hover);
    // At least one series has samples here, so a missing time means only that nothing is hovered.
    if (hovered.time) {
        return format(valueAt(first, hovered.first)) + QStringLiteral(" / ") +
               format(valueAt(second, hovered.second)) + QStringLiteral(" at ") +
               hoverText(*hovered.time, range);
    }
    auto latest = [](const std::vector<MetricPoint>& points) -> std::optional<double> {
        if (points.empty()) {
            return std::nullopt;
        }
        return points.back().value;
    };
    return format(latest(first)) + QStringLiteral(" / ") + format(latest(second));
}

QString placeholder(bool failed, bool loaded, fernhold::ServerStatus status) {
    // The order matters: a failure outranks loading, and the server's status explains an empty
    // chart only once loading has succeeded.
    if (failed) {
        return QStringLiteral("Could not load metrics.");
    }
    if (!loaded) {
        return QStringLiteral("Loading…");
    }
    if (status == fernhold::ServerStatus::running) {
        return QStringLiteral("No data for this period.");
    }
    return QStringLiteral("No data while the server is off.");
}

std::optional<QString> newerThanRangeNote(const std::optional<fernhold::ServerMetrics>& metrics,
                                          Instant created, Instant now) {
    // A server created exactly at the start fills the whole range and needs no note.
    if (!metrics || created <= metrics->start) {
        return std::nullopt;
    }
    return QStringLiteral("Created ") + Format::monthDay(Format::localDateTime(created).date()) +
           QStringLiteral(", so this shows ") + Format::compactDuration(created, now) +
           QStringLiteral(".");
}

std::optional<double> cpuThreshold(const fernhold::AlertSettings& settings, std::int64_t server) {
    if (auto rule = settings.rule(fernhold::RuleKind::sustainedCPU, server)) {
        return rule->threshold;
    }
    return std::nullopt;
}

bool over(const std::vector<MetricPoint>& points, std::optional<double> threshold) {
    if (!threshold) {
        return false;
    }
    // An empty series counts as 0. The comparison is strict, so a latest value of 80 is not over a
    // threshold of 80.
    const double latest = points.empty() ? 0.0 : points.back().value;
    return latest > *threshold;
}

QString thresholdText(double threshold) {
    // The fraction is dropped, so 79.9 reads "79% alert". Clamping keeps the cast within the
    // integer's range, where a larger double would be undefined behaviour, and infinities or NaN
    // become 0.
    const double whole =
        std::isfinite(threshold) ? std::trunc(std::clamp(threshold, -1e15, 1e15)) : 0;
    return QString::number(static_cast<qint64>(whole)) + QStringLiteral("% alert");
}

NiceScale niceScale(double low, double high, int desired) {
    NiceScale scale;
    // Bounds that are not finite would spoil the logarithm and the mark count, so they fall back
    // to zero and end up as the scale from 0 to 1.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 0;
    }
    // Zero is part of every scale: samples from 40 to 87 still start at 0.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (high - low <= 0) {
        high = low + 1;
    }
    // The desired count is a target, not a promise, and is raised to at least 1 to keep the
    // division valid. For 0 to 87 and 4 steps, raw is 21.75, magnitude 10 and residual 2.175, so
    // the step becomes 50 and the marks are 0, 50 and 100.
    const double raw = (high - low) / std::max(desired, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double residual = raw / magnitude;
    // Stands when the residual is above 5, where the next round step is ten times the magnitude.
    double step = 10 * magnitude;
    for (double nice : {1.0, 2.0, 5.0}) {
        // The slack stops a rounding error just above 1, 2 or 5 from pushing the step up to the
        // next size.
        if (residual <= nice * (1 + 1e-9)) {
            step = nice * magnitude;
            break;
        }
    }
    scale.step = step;
    // The same slack applies at both ends: a quotient of 3.0000000001 would otherwise round up to
    // 4 and add an empty step.
    scale.lower = std::floor(low / step + 1e-9) * step;
    scale.upper = std::ceil(high / step - 1e-9) * step;
    // The quotient is whole apart from rounding error, so it is rounded rather than truncated,
    // which could lose the last mark.
    const long count = std::lround((scale.upper - scale.lower) / step);
    for (long i = 0; i <= count; ++i) {
        // Multiplying from the lower end keeps every mark on an exact multiple of the step.
        scale.marks.push_back(scale.lower + static_cast<double>(i) * step);
    }
    return scale;
}

namespace {

/// Calls `run(first, lowest, highest, last)` with indices for each run of consecutive samples
/// that fall into one pixel column of the domain.
template <typename Run>
void chartColumnRuns(const std::vector<MetricPoint>& points, const Domain& domain, int columns,
                     Run&& run) {
    // In whole microseconds, so that a sample on a column's edge falls into the column it starts.
    const double span =
        static_cast<double>(std::max<std::int64_t>((domain.upper - domain.lower).count(), 1));
    // With 100 microseconds over 10 columns, offset 9 falls in column 0 and offset 10 in column 1.
    // Flooring puts samples before the domain in negative columns instead of mixing them into
    // column 0.
    auto columnOf = [&](const MetricPoint& p) {
        const double offset = static_cast<double>((p.time - domain.lower).count());
        return static_cast<long long>(std::floor(offset * columns / span));
    };
    std::size_t runStart = 0;
    while (runStart < points.size()) {
        const long long column = columnOf(points[runStart]);
        // A run holds at least its first sample, so the outer loop always advances. Only
        // neighbours are joined, which is why the samples must be in time order for a column to
        // form one run.
        std::size_t runEnd = runStart + 1;
        std::size_t low = runStart;
        std::size_t high = runStart;
        while (runEnd < points.size() && columnOf(points[runEnd]) == column) {
            // Strict comparisons keep the earliest of equal lows and highs, so a flat run has the
            // same index for both.
            if (points[runEnd].value < points[low].value) {
                low = runEnd;
            }
            if (points[runEnd].value > points[high].value) {
                high = runEnd;
            }
            ++runEnd;
        }
        run(runStart, low, high, runEnd - 1);
        runStart = runEnd;
    }
}

bool chartShortEnough(const std::vector<MetricPoint>& points, int columns) {
    // Two samples per column is the most a reduction aims for, so 500 samples on 300 columns stay
    // as they are. A column count of zero or less also ends here, before it is cast to unsigned or
    // divided into.
    return columns <= 0 || points.size() <= static_cast<std::size_t>(columns) * 2;
}

}  // namespace

std::vector<MetricPoint> columnReduced(const std::vector<MetricPoint>& points, const Domain& domain,
                                       int columns) {
    if (chartShortEnough(points, columns)) {
        return points;
    }
    std::vector<MetricPoint> out;
    out.reserve(static_cast<std::size_t>(columns) * 2 + 8);
    chartColumnRuns(points, domain, columns,
                    [&](std::size_t, std::size_t low, std::size_t high, std::size_t) {
                        // The lower index goes first, so the line stays in time order: values 5,
                        // 9, 2, 6 in one column give 9, then 2. A flat column gives one sample.
                        out.push_back(points[std::min(low, high)]);
                        if (low != high) {
                            out.push_back(points[std::max(low, high)]);
                        }
                    });
    // The line starts and ends where the series does.
    if (out.front().time != points.front().time) {
        out.insert(out.begin(), points.front());
    }
    if (out.back().time != points.back().time) {
        out.push_back(points.back());
    }
    return out;
}

std::vector<MetricPoint> columnPeaks(const std::vector<MetricPoint>& points, const Domain& domain,
                                     int columns) {
    // The same limit as for lines, so a short series keeps all its samples and not just the peaks.
    if (chartShortEnough(points, columns)) {
        return points;
    }
    std::vector<MetricPoint> out;
    out.reserve(static_cast<std::size_t>(columns) + 8);
    chartColumnRuns(points, domain, columns,
                    [&](std::size_t, std::size_t, std::size_t high, std::size_t) {
                        // One sample per column, the highest, so a brief spike survives while dips
                        // within a column disappear.
                        out.push_back(points[high]);
                    });
    if (out.front().time != points.front().time) {
        // Puts the first sample back when its column's peak came later. There is at least one peak
        // to compare with, since an empty series has already been returned above.
        out.insert(out.begin(), points.front());
    }
    if (out.back().time != points.back().time) {
        out.push_back(points.back());
    }
    return out;
}

}  // namespace corvane::chartmath
