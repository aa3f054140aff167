#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "fernhold/agent/AgentUptime.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The agent's sampled history of memory, swap, disk and load, and its running minutes per hour
/// since its records began (keyed by the hour's start in whole seconds since 1970).
struct AgentHistory {
    struct Sample {
        Instant t{};
        double memory = 0;
        double swap = 0;
        double disk = 0;
        double load = 0;

        friend bool operator==(const Sample&, const Sample&) = default;
    };

    std::optional<Instant> time;
    Instant coverageStart{};
    std::map<std::int64_t, std::int64_t> hours;
    std::int64_t step = 300;
    std::vector<Sample> samples;

    /// The uptime record of this history's coverage start and hours as of the given time.
    AgentUptime uptime(Instant asOf) const;

    friend bool operator==(const AgentHistory&, const AgentHistory&) = default;
};

/// "hours" is an object whose keys are decimal hour starts; a key that is not a whole decimal
/// number is dropped, and of keys naming the same number the largest count wins. Missing "hours",
/// "step" and "samples" give no hours, 300 and no samples.
void fromJson(const JsonReader& reader, AgentHistory& value);
void fromJson(const JsonReader& reader, AgentHistory::Sample& value);
void toJson(nlohmann::ordered_json& json, const AgentHistory& value, DateStrategy dates);
void toJson(nlohmann::ordered_json& json, const AgentHistory::Sample& value, DateStrategy dates);
/// The agent's wire form: dates as seconds since 1970.
void toJson(nlohmann::ordered_json& json, const AgentHistory& value);
void toJson(nlohmann::ordered_json& json, const AgentHistory::Sample& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentHistory> {
    std::size_t operator()(const fernhold::AgentHistory& value) const noexcept;
};
template <>
struct std::hash<fernhold::AgentHistory::Sample> {
    std::size_t operator()(const fernhold::AgentHistory::Sample& value) const noexcept;
};
