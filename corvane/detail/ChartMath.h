#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "corvane/core/MetricRange.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Instant.h"

/// What the server page's metric charts compute, apart from drawing: the time span they share,
/// its three time labels, the sample under the pointer, the header texts, the placeholder, the
/// note on a server younger than the range, the CPU alert threshold, the marks of an automatic
/// value axis, and the reduction of a long series to what a plot of some width can show.
namespace corvane::chartmath {

/// The time span every chart of a page shows: from `lower` to `upper`, never empty.
struct Domain {
    fernhold::Instant lower{};
    fernhold::Instant upper{};

    fernhold::TimeInterval span() const { return upper - lower; }
    friend bool operator==(const Domain&, const Domain&) = default;
};

/// The metrics' window (the range ending now while nothing is loaded), starting no earlier than
/// the server's creation; a creation at or after the end gives the last minute before the end.
Domain domain(const std::optional<fernhold::ServerMetrics>& metrics, MetricRange range,
              fernhold::Instant created, fernhold::Instant now);

/// The times of the three axis labels: 15, 50 and 85 % into the domain.
std::array<fernhold::Instant, 3> ticks(const Domain& domain);

/// The sample nearest to the hovered time; the earliest of equally near ones. None without a
/// hovered time or without samples.
std::optional<std::size_t> nearest(const std::vector<fernhold::MetricPoint>& points,
                                   std::optional<fernhold::Instant> hover);

/// A time as the axis labels show it in the range, and as the hover texts show it.
QString axisText(fernhold::Instant time, MetricRange range);
QString hoverText(fernhold::Instant time, MetricRange range);

/// A percentage as a whole number with "%": "42%".
QString percentText(double value);

/// What a percentage chart's header says of its latest value besides the value itself.
enum class Summary {
    average,  ///< "42% now · avg 17%": the mean of all samples
    peak,     ///< "63% now · peak 71%": the largest sample
};

/// The header value of a CPU or Memory chart: none without samples; the hovered sample and its
/// time; else the latest value with the average or peak of all samples.
std::optional<QString> percentValue(const std::vector<fernhold::MetricPoint>& points,
                                    std::optional<fernhold::Instant> hover, MetricRange range,
                                    Summary summary);

/// How a pair chart writes one value; "-" for none.
using ValueFormat = std::function<QString(std::optional<double>)>;

/// The sample each series of a pair chart shows under the pointer, and the time the header
/// gives: the first series' sample, else the second's.
struct PairHover {
    std::optional<std::size_t> first;
    std::optional<std::size_t> second;
    std::optional<fernhold::Instant> time;
};
PairHover pairHover(const std::vector<fernhold::MetricPoint>& first,
                    const std::vector<fernhold::MetricPoint>& second,
                    std::optional<fernhold::Instant> hover);

/// The header value of a pair chart: none when both series are empty; the two hovered values
/// and the hover time ("1.2k /s / 40 /s at 14:05"); else the two latest ("120 /s / 3 /s").
std::optional<QString> pairValue(const std::vector<fernhold::MetricPoint>& first,
                                 const std::vector<fernhold::MetricPoint>& second,
                                 std::optional<fernhold::Instant> hover, MetricRange range,
                                 const ValueFormat& format);

/// The text in place of an empty chart.
QString placeholder(bool failed, bool loaded, fernhold::ServerStatus status);

/// "Created Mar 5, so this shows 3 days.": only for loaded metrics whose window starts before
/// the server was created.
std::optional<QString> newerThanRangeNote(const std::optional<fernhold::ServerMetrics>& metrics,
                                          fernhold::Instant created, fernhold::Instant now);

/// The Sustained CPU rule's threshold in force on the server; none while the rule is off for it.
std::optional<double> cpuThreshold(const fernhold::AlertSettings& settings, std::int64_t server);

/// The latest sample (0 without samples) lies above the threshold.
bool over(const std::vector<fernhold::MetricPoint>& points, std::optional<double> threshold);

/// The annotation of the alert line: "80% alert".
QString thresholdText(double threshold);

/// An automatic value axis: from `lower` to `upper` in steps of `step`, a mark at each step.
struct NiceScale {
    double lower = 0;
    double upper = 1;
    double step = 1;
    std::vector<double> marks;
};

/// A scale over the values that includes zero, with about `desired` marks at round numbers
/// (1, 2 or 5 times a power of ten apart) and ends on marks.
NiceScale niceScale(double low, double high, int desired);

/// The samples a plot `columns` pixels wide needs to draw the series over the domain as it would
/// draw all of them, to the pixel: of each run of samples falling into one pixel column the
/// lowest and the highest, in their order, and the series' first and last sample. A series of
/// at most two samples per column is returned as is.
std::vector<fernhold::MetricPoint> columnReduced(const std::vector<fernhold::MetricPoint>& points,
                                                 const Domain& domain, int columns);

/// The upper edge of the area under a series at the same resolution: of each run of samples in
/// one pixel column the highest, with the series' first and last sample kept so that the area
/// spans the same times. The line drawn over it covers the rest of each column. A series short
/// enough is returned as is.
std::vector<fernhold::MetricPoint> columnPeaks(const std::vector<fernhold::MetricPoint>& points,
                                               const Domain& domain, int columns);

}  // namespace corvane::chartmath
