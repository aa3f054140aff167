#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "fernhold/engine/UsageSample.h"

namespace fernhold {

/// A least-squares line through usage samples: how fast the use grows and when it reaches a
/// capacity.
struct UsageForecast {
    /// Growth of the use per day (86,400 seconds), in the samples' unit; always above zero.
    double growthPerDay = 0;
    /// Days from the last sample until the line reaches the capacity; 0 when already there.
    double daysUntilFull = 0;

    /// Fits a line through the samples (sorted by time, equal times keeping their order). Absent
    /// with fewer than minSamples samples or none, a span from first to last under minSpan
    /// seconds, samples all at one time, or a use that is level or shrinking.
    static std::optional<UsageForecast> fit(std::vector<UsageSample> samples, double capacity,
                                            int minSamples, double minSpan);

    friend bool operator==(const UsageForecast&, const UsageForecast&) = default;
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::UsageForecast> {
    std::size_t operator()(const fernhold::UsageForecast& value) const noexcept;
};
