#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "fernhold/engine/UsageForecast.h"
#include "fernhold/engine/UsageSample.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// Hourly usage readings per resource (a storage box's number), oldest first, kept for 45 days,
/// and the fill forecast fitted to them.
struct UsageHistory {
    /// The sampling interval in seconds.
    static constexpr double interval = 3600;
    /// How long samples are kept, in seconds (45 days).
    static constexpr double retention = 3'888'000;

    std::map<std::int64_t, std::vector<UsageSample>> samples;

    /// Appends a reading unless the identifier's last one is less than 3540 seconds earlier (a
    /// reading before the last one is refused too); then drops the identifier's samples more than
    /// the retention older than `at`. True when the reading was added.
    bool record(std::int64_t id, double used, Instant at);
    /// Removes the samples of every identifier not in `only`.
    void keep(const std::set<std::int64_t>& only);
    /// The fitted forecast of the identifier's samples; needs at least 6 samples spanning at least
    /// 6 hours.
    std::optional<UsageForecast> forecast(std::int64_t id, double capacity) const;
    /// Seconds from the identifier's first sample to its last; 0 without samples.
    double span(std::int64_t id) const;

    friend bool operator==(const UsageHistory&, const UsageHistory&) = default;
};

/// {"samples": [id, [sample, ...], id, [...], ...]}; the key is required.
void toJson(nlohmann::ordered_json& json, const UsageHistory& value);
void fromJson(const JsonReader& reader, UsageHistory& value);

}  // namespace fernhold
