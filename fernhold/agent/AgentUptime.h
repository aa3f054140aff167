#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The running minutes per hour of one server with an agent, keyed by the hour's start in whole
/// seconds since 1970, with the span they cover.
struct AgentUptime {
    Instant coverageStart{};
    std::map<std::int64_t, std::int64_t> hours;
    Instant asOf{};

    /// A new record holding, for every hour of either record, the larger count, limited to the
    /// hours that start at or after the whole second of `keepingAfter` (its fraction dropped toward
    /// zero); the earlier coverage start and the later asOf of the two.
    AgentUptime merged(const AgentUptime& other, Instant keepingAfter) const;

    friend bool operator==(const AgentUptime&, const AgentUptime&) = default;
};

/// "hours" is a flat array alternating hour start and minutes; an array of odd length or with an
/// element that is not an integer fails the whole record.
void fromJson(const JsonReader& reader, AgentUptime& value);
void toJson(nlohmann::ordered_json& json, const AgentUptime& value, DateStrategy dates);
/// Our stored form: dates as seconds since 2001-01-01 00:00 UTC.
void toJson(nlohmann::ordered_json& json, const AgentUptime& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentUptime> {
    std::size_t operator()(const fernhold::AgentUptime& value) const noexcept;
};
