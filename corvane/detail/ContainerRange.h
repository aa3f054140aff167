#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include "corvane/core/MetricRange.h"

namespace corvane {

/// The look-back of the container page's history charts.
enum class ContainerRange { hour, day, week };

/// Every range, shortest first.
inline constexpr std::array<ContainerRange, 3> allContainerRanges{
    ContainerRange::hour, ContainerRange::day, ContainerRange::week};

/// "1h", "24h", "7d": also the range picker's label.
std::string_view rawValue(ContainerRange range);
/// Exactly the three raw texts; any other text gives no range.
std::optional<ContainerRange> parseContainerRange(std::string_view text);
/// 3600, 86400 or 604800 seconds.
std::chrono::seconds lookBack(ContainerRange range);
/// The server charts' range of the same length, whose formats label the time axis.
MetricRange metricRangeOf(ContainerRange range);

}  // namespace corvane
