/*
 * Turns usage readings into a daily growth rate and the days left until a capacity is reached.
 * Times are counted in seconds from the first sample, and the result is converted to days only at
 * the end. Too few readings or too short a span end the work before the fit, a line that does not
 * rise ends it after.
 */
#include "fernhold/engine/UsageForecast.h"

#include <algorithm>

#include "fernhold/support/Hashing.h"

namespace fernhold {

namespace {
constexpr double secondsPerDay = 86400;
}

std::optional<UsageForecast> UsageForecast::fit(std::vector<UsageSample> samples, double capacity,
                                                int minSamples, double minSpan) {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const UsageSample& a, const UsageSample& b) { return a.time < b.time; });
    const auto n = samples.size();
    // A negative minSamples counts as 0, since the cast would turn it into a huge number. The test
    // for n == 0 stands apart because front() and back() need an element.
    if (n == 0 || n < static_cast<std::size_t>(std::max(minSamples, 0))) {
        return std::nullopt;
    }
    const Instant first = samples.front().time;
    if (secondsBetween(first, samples.back().time) < minSpan) {
        return std::nullopt;
    }
    double sumX = 0;
    double sumY = 0;
    for (const auto& sample : samples) {
        sumX += secondsBetween(first, sample.time);
        sumY += sample.used;
    }
    const double count = static_cast<double>(n);
    const double mx = sumX / count;
    const double my = sumY / count;
    double sxx = 0;
    double sxy = 0;
    for (const auto& sample : samples) {
        const double dx = secondsBetween(first, sample.time) - mx;
        sxx += dx * dx;
        sxy += dx * (sample.used - my);
    }
    // Equal times give 0 here and would divide by zero below; the negated test also turns NaN
    // away.
    if (!(sxx > 0)) {
        return std::nullopt;
    }
    const double slope = sxy / sxx;
    if (!(slope > 0)) {
        return std::nullopt;
    }
    const double intercept = my - slope * mx;
    const double lastX = secondsBetween(first, samples.back().time);
    // With 10 used at the start, 20 after 10 days and a capacity of 30, the line gets there at
    // 1,728,000 seconds; less the last sample's 864,000 that leaves 10 days. A negative t means
    // the line passed the capacity before the last sample.
    const double t = (capacity - intercept) / slope - lastX;
    return UsageForecast{slope * secondsPerDay, t >= 0 ? t / secondsPerDay : 0};
}

}  // namespace fernhold

std::size_t std::hash<fernhold::UsageForecast>::operator()(
    const fernhold::UsageForecast& value) const noexcept {
    return fernhold::hashing::hashFields(value.growthPerDay, value.daysUntilFull);
}
