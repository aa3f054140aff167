#include "fernhold/agent/AgentUptime.h"

#include <algorithm>
#include <string>

#include "fernhold/support/Hashing.h"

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
    std::erase_if(result.hours, [&](const auto& entry) { return entry.first < cutoffSecond; });
    result.coverageStart = std::min(coverageStart, other.coverageStart);
    result.asOf = std::max(asOf, other.asOf);
    return result;
}

void fromJson(const JsonReader& reader, AgentUptime& value) {
    value.coverageStart = reader.get<Instant>("coverageStart");
    JsonReader hours = reader.member("hours");
    hours.expectArray();
    if (hours.size() % 2 != 0) {
        hours.fail("Expected pairs of hour start and minutes but found " +
                   std::to_string(hours.size()) + " elements");
    }
    value.hours.clear();
    auto entries = hours.elements();
    for (std::size_t i = 0; i < entries.size(); i += 2) {
        auto hour = entries[i].value<std::int64_t>();
        auto minutes = entries[i + 1].value<std::int64_t>();
        value.hours[hour] = minutes;
    }
    value.asOf = reader.get<Instant>("asOf");
}

void toJson(nlohmann::ordered_json& json, const AgentUptime& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    json["coverageStart"] = encodeDate(value.coverageStart, dates);
    auto& hours = json["hours"] = nlohmann::ordered_json::array();
    for (const auto& [hour, minutes] : value.hours) {
        hours.push_back(hour);
        hours.push_back(minutes);
    }
    json["asOf"] = encodeDate(value.asOf, dates);
}

void to_json(nlohmann::ordered_json& json, const AgentUptime& value) {
    toJson(json, value, DateStrategy::referenceSeconds);
}

}  // namespace fernhold

std::size_t std::hash<fernhold::AgentUptime>::operator()(
    const fernhold::AgentUptime& v) const noexcept {
    return fernhold::hashing::hashFields(v.coverageStart, v.hours, v.asOf);
}
