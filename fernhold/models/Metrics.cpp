/*
 * Reads a server's metric series from JSON and derives figures from them. fromJson walks the named
 * series and passes each sample to readSample, which drops unusable values and fails on malformed
 * ones. The accessors then work on copies obtained through points, so the stored series stay as
 * they were read.
 */
#include "fernhold/models/Metrics.h"

#include <cmath>
#include <unordered_map>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/Parsing.h"

namespace fernhold {

std::string_view rawValue(MetricType type) {
    switch (type) {
        case MetricType::cpu:
            return "cpu";
        case MetricType::disk:
            return "disk";
        case MetricType::network:
            return "network";
    }
    // Reached only by a value outside the enumerators; a new metric type needs its own case above,
    // or it would pass as cpu.
    return "cpu";
}

std::optional<MetricType> parseMetricType(std::string_view text) {
    for (MetricType type : allMetricTypes) {
        if (rawValue(type) == text) {
            return type;
        }
    }
    return std::nullopt;
}

std::size_t MetricPoint::hashValue() const {
    return hashing::hashFields(time, value);
}

std::size_t ServerMetrics::hashValue() const {
    return hashing::hashFields(start, end, step, series);
}

// An unknown name gives an empty list, so callers cannot tell it from a series without samples.
std::vector<MetricPoint> ServerMetrics::points(std::string_view name) const {
    auto it = series.find(std::string(name));
    return it == series.end() ? std::vector<MetricPoint>() : it->second;
}

std::vector<MetricPoint> ServerMetrics::cpuPercent(double cores) const {
    std::vector<MetricPoint> out = points(MetricSeries::cpu);
    // With 4 cores a reading of 200 becomes 50. Counts of 1 or less, and NaN, divide by 1, which
    // rules out a division by zero.
    double divisor = cores > 1 ? cores : 1;
    for (auto& point : out) {
        point.value /= divisor;
    }
    return out;
}

std::vector<MetricPoint> ServerMetrics::totalIOPS() const {
    return sum(points(MetricSeries::diskIOPSRead), points(MetricSeries::diskIOPSWrite));
}

std::vector<MetricPoint> ServerMetrics::sum(const std::vector<MetricPoint>& first,
                                            const std::vector<MetricPoint>& second) {
    // Points pair up only when their tick counts are identical; times that differ by a single tick
    // do not match.
    std::unordered_map<Instant::rep, double> byInstant;
    byInstant.reserve(second.size());
    for (const auto& point : second) {
        byInstant.emplace(point.time.time_since_epoch().count(), point.value);  // first one wins
    }
    std::vector<MetricPoint> out;
    out.reserve(first.size());
    for (const auto& point : first) {
        auto it = byInstant.find(point.time.time_since_epoch().count());
        // The result follows the first list in order and length. A time missing from the second
        // list adds 0, and a time found only in the second is left out.
        out.push_back({point.time, point.value + (it == byInstant.end() ? 0.0 : it->second)});
    }
    return out;
}

namespace {

/// One sample: [time in seconds, "value", ...]. Absent when the value text is not one finite
/// number; structural faults fail, the time's type before the value's, both before the time's
/// range.
std::optional<MetricPoint> readSample(const JsonReader& sample) {
    sample.expectArray();
    const std::size_t size = sample.size();
    if (size < 2) {
        sample.fail("Expected a sample of a time and a value but found " + std::to_string(size) +
                    " elements");
    }
    std::optional<Instant> time;
    // The range fault is held back until the traversal ends, so that a value of the wrong type is
    // reported before it.
    std::optional<JsonReader> timeOutOfRange;
    // Used after the traversal, so its characters must outlive the element reader. Elements past
    // the second are ignored.
    std::string_view text;
    sample.forEachElement([&](std::size_t index, const JsonReader& element) {
        if (index == 0) {
            // A time that no instant can hold fails; clamping it would move the sample.
            time = checkedInstantFromSecondsSince1970(element.value<double>());
            if (!time) {
                timeOutOfRange = element;
            }
        } else if (index == 1) {
            text = element.value<std::string_view>();
        }
    });
    if (timeOutOfRange) {
        timeOutOfRange->fail("Sample time out of range");
    }
    auto number = parseDouble(text);
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    // The time is set by now: the size check ensures a first element, and an out-of-range time has
    // already failed.
    return MetricPoint{*time, *number};
}

}  // namespace

void fromJson(const JsonReader& reader, ServerMetrics& value) {
    value.start = reader.get<Instant>("start");
    value.end = reader.get<Instant>("end");
    value.step = reader.get<double>("step");
    // emplace_hint does not replace an existing key, so without this a reused value would keep its
    // old series.
    value.series.clear();
    reader.member("time_series")
        .forEachMember([&](const std::string& name, const JsonReader& entry) {
            JsonReader samples = entry.member("values");
            std::vector<MetricPoint> points;
            samples.expectArray();
            points.reserve(samples.size());
            samples.forEachElement([&](std::size_t, const JsonReader& sample) {
                if (auto point = readSample(sample)) {
                    points.push_back(*point);
                }
            });
            // A series whose samples were all dropped still gets its entry, with an empty list.
            // The hint affects speed only, not where the name ends up.
            value.series.emplace_hint(value.series.end(), name, std::move(points));
        });
}

}  // namespace fernhold
