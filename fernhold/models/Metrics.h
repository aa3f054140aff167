#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The kinds of metrics a metrics request asks for.
enum class MetricType { cpu, disk, network };

inline constexpr std::array<MetricType, 3> allMetricTypes{MetricType::cpu, MetricType::disk,
                                                          MetricType::network};

/// "cpu", "disk" or "network": the values of the request's "type" parameter.
std::string_view rawValue(MetricType type);
std::optional<MetricType> parseMetricType(std::string_view text);

/// The names under which a metrics answer delivers its series.
namespace MetricSeries {
inline constexpr std::string_view cpu = "cpu";
inline constexpr std::string_view diskIOPSRead = "disk.0.iops.read";
inline constexpr std::string_view diskIOPSWrite = "disk.0.iops.write";
inline constexpr std::string_view diskBandwidthRead = "disk.0.bandwidth.read";
inline constexpr std::string_view diskBandwidthWrite = "disk.0.bandwidth.write";
inline constexpr std::string_view networkPPSIn = "network.0.pps.in";
inline constexpr std::string_view networkPPSOut = "network.0.pps.out";
inline constexpr std::string_view networkBandwidthIn = "network.0.bandwidth.in";
inline constexpr std::string_view networkBandwidthOut = "network.0.bandwidth.out";
}  // namespace MetricSeries

/// One sample; the value is always finite when decoded.
struct MetricPoint {
    Instant time{};
    double value = 0;

    friend bool operator==(const MetricPoint&, const MetricPoint&) = default;
    std::size_t hashValue() const;
};

/// One answer of the metrics endpoint: every series by name, points in the answer's order.
struct ServerMetrics {
    Instant start{};
    Instant end{};
    double step = 0;  ///< seconds between samples, as reported
    std::map<std::string, std::vector<MetricPoint>> series;

    /// The series of that name; empty when the answer has none.
    std::vector<MetricPoint> points(std::string_view name) const;
    /// The "cpu" series divided by the core count when it is above 1, else unchanged.
    std::vector<MetricPoint> cpuPercent(double cores) const;
    /// The sum of the read and write operations of the first disk, at the read series' instants.
    std::vector<MetricPoint> totalIOPS() const;

    /// One point per point of first, at its instant, plus the value of second at exactly that
    /// instant (the first such point of second), or plus 0 when second has none there.
    static std::vector<MetricPoint> sum(const std::vector<MetricPoint>& first,
                                        const std::vector<MetricPoint>& second);

    friend bool operator==(const ServerMetrics&, const ServerMetrics&) = default;
    std::size_t hashValue() const;
};

/// Reads "start", "end", "step" and "time_series". A structural fault fails the whole answer; a
/// sample whose value text is not one finite number is dropped.
void fromJson(const JsonReader& reader, ServerMetrics& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::MetricPoint);
FERNHOLD_HASH_BY_MEMBER(fernhold::ServerMetrics);
