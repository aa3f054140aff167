/*
 * Merges two uptime records of a server and converts them to and from JSON. Unlike the history's
 * object of hours, the stored form keeps them in a flat array through the number-keyed map
 * helpers, and its default date form counts from 2001 rather than 1970.
 */
#include "fernhold/agent/AgentUptime.h"

#include <algorithm>
#include <string>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/NumberKeyedMap.h"

namespace fernhold {

AgentUptime AgentUptime::merged(const AgentUptime& other, Instant keepingAfter) const {
    AgentUptime result;
    result.hours = hours;
    for (const auto& [hour, minutes] : other.hours) {
        auto [it, inserted] = result.hours.try_emplace(hour, minutes);
        if (!inserted) {
            it->second = std::max(it->second, minutes);
        }
    }
    // Whole seconds since 1970, the fraction dropped toward zero.
    const std::int64_t cutoffSecond = keepingAfter.time_since_epoch().count() / 1'000'000;
    // Instant ticks are microseconds here: 7'200'900'000 becomes 7200, so the hour starting at
    // 7200 stays. An hour that starts before the cutoff goes entirely, even if part of it lies
    // after.
    std::erase_if(result.hours, [&](const auto& entry) { return entry.first < cutoffSecond; });
    // Not moved up to the cutoff, so it can lie before the oldest hour kept.
    result.coverageStart = std::min(coverageStart, other.coverageStart);
    result.asOf = std::max(asOf, other.asOf);
    return result;
}

void fromJson(const JsonReader& reader, AgentUptime& value) {
    value.coverageStart = reader.get<Instant>("coverageStart");
    value.hours = readNumberKeyedMap<std::int64_t>(reader.member("hours"));
    value.asOf = reader.get<Instant>("asOf");
}

void toJson(nlohmann::ordered_json& json, const AgentUptime& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    json["coverageStart"] = encodeDate(value.coverageStart, dates);
    json["hours"] = numberKeyedMapJson(value.hours);
    json["asOf"] = encodeDate(value.asOf, dates);
}

void toJson(nlohmann::ordered_json& json, const AgentUptime& value) {
    toJson(json, value, DateStrategy::referenceSeconds);
}

}  // namespace fernhold

std::size_t std::hash<fernhold::AgentUptime>::operator()(
    const fernhold::AgentUptime& v) const noexcept {
    return fernhold::hashing::hashFields(v.coverageStart, v.hours, v.asOf);
}
