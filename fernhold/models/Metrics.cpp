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

std::vector<MetricPoint> ServerMetrics::points(std::string_view name) const {
    auto it = series.find(std::string(name));
    return it == series.end() ? std::vector<MetricPoint>() : it->second;
}

std::vector<MetricPoint> ServerMetrics::cpuPercent(double cores) const {
    std::vector<MetricPoint> out = points(MetricSeries::cpu);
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
    std::unordered_map<Instant::rep, double> byInstant;
    byInstant.reserve(second.size());
    for (const auto& point : second) {
        byInstant.emplace(point.time.time_since_epoch().count(), point.value);  // first one wins
    }
    std::vector<MetricPoint> out;
    out.reserve(first.size());
    for (const auto& point : first) {
        auto it = byInstant.find(point.time.time_since_epoch().count());
        out.push_back({point.time, point.value + (it == byInstant.end() ? 0.0 : it->second)});
    }
    return out;
}

namespace {

/// One sample: [time in seconds, "value", ...]. Absent when the value text is not one finite
/// number; structural faults fail.
std::optional<MetricPoint> readSample(const JsonReader& sample) {
    sample.expectArray();
    if (sample.size() < 2) {
        sample.fail("Expected a sample of a time and a value but found " +
                    std::to_string(sample.size()) + " elements");
    }
    JsonReader timeReader = sample.element(0);
    double seconds = timeReader.value<double>();
    auto text = sample.element(1).value<std::string>();
    // A time that no instant can hold fails; clamping it would move the sample.
    auto time = checkedInstantFromSecondsSince1970(seconds);
    if (!time) {
        timeReader.fail("Sample time out of range");
    }
    auto number = parseDouble(text);
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    return MetricPoint{*time, *number};
}

}  // namespace

void fromJson(const JsonReader& reader, ServerMetrics& value) {
    value.start = reader.get<Instant>("start");
    value.end = reader.get<Instant>("end");
    value.step = reader.get<double>("step");
    value.series.clear();
    reader.member("time_series")
        .forEachMember([&](const std::string& name, const JsonReader& entry) {
            std::vector<JsonReader> samples = entry.member("values").elements();
            std::vector<MetricPoint> points;
            points.reserve(samples.size());
            for (const auto& sample : samples) {
                if (auto point = readSample(sample)) {
                    points.push_back(*point);
                }
            }
            value.series.emplace_hint(value.series.end(), name, std::move(points));
        });
}

}  // namespace fernhold
