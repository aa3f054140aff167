/*
 * Reads and writes an agent's history as JSON, hashes it, and hands its hours on as an
 * AgentUptime. Decoding fills the outer record first and reads each sample through its own
 * overload; encoding mirrors this and passes one date form down to the samples. The hours travel
 * as an object with text keys but live in a map with numeric keys, so several spellings of one
 * hour have to be folded together on the way in.
 */
#include "fernhold/agent/AgentHistory.h"

#include <algorithm>
#include <string>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/Parsing.h"

namespace fernhold {

namespace {

/// The "hours" object: keys that are not whole decimal numbers are dropped; of keys that name the
/// same hour ("7", "+7", "007") the largest count wins. Every count must be an integer.
std::map<std::int64_t, std::int64_t> readHours(const JsonReader& reader) {
    std::map<std::int64_t, std::int64_t> hours;
    reader.forEachMember([&](const std::string& key, const JsonReader& member) {
        // Read before the key is judged, so a count that is not an integer fails the read even
        // under a key that would be dropped.
        auto minutes = member.value<std::int64_t>();
        auto hour = parseInt64(key);
        if (!hour) {
            return;
        }
        // try_emplace leaves an existing entry alone, so the maximum is taken by hand: "7" with 40
        // and then "007" with 55 gives 55, as does the reverse order.
        auto [it, inserted] = hours.try_emplace(*hour, minutes);
        if (!inserted) {
            it->second = std::max(it->second, minutes);
        }
    });
    return hours;
}

}  // namespace

AgentUptime AgentHistory::uptime(Instant asOf) const {
    return AgentUptime{coverageStart, hours, asOf};
}

void fromJson(const JsonReader& reader, AgentHistory& value) {
    value.time = reader.getOptional<Instant>("time");
    value.coverageStart = reader.get<Instant>("coverageStart");
    if (auto hours = reader.optionalMember("hours")) {
        value.hours = readHours(*hours);
    } else {
        // Needed when the target already holds data: without it, the hours of an earlier read
        // would survive.
        value.hours.clear();
    }
    value.step = reader.getOptional<std::int64_t>("step").value_or(300);
    value.samples = reader.getOptionalArray<AgentHistory::Sample>("samples").value_or(
        std::vector<AgentHistory::Sample>{});
}

void fromJson(const JsonReader& reader, AgentHistory::Sample& value) {
    value.t = reader.get<Instant>("t");
    value.memory = reader.get<double>("memory");
    value.swap = reader.get<double>("swap");
    value.disk = reader.get<double>("disk");
    value.load = reader.get<double>("load");
}

void toJson(nlohmann::ordered_json& json, const AgentHistory& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    if (value.time) {
        json["time"] = encodeDate(*value.time, dates);
    }
    json["coverageStart"] = encodeDate(value.coverageStart, dates);
    // ordered_json keeps its members in a vector, so adding another member to json may move this
    // one. The reference must not be used after "step" is added.
    auto& hours = json["hours"] = nlohmann::ordered_json::object();
    for (const auto& [hour, minutes] : value.hours) {
        // The map runs in numeric order and ordered_json keeps insertion order, so 7200 is written
        // before 10800, though as text it would sort after it.
        hours[std::to_string(hour)] = minutes;
    }
    json["step"] = value.step;
    auto& samples = json["samples"] = nlohmann::ordered_json::array();
    for (const auto& sample : value.samples) {
        toJson(samples.emplace_back(), sample, dates);
    }
}

void toJson(nlohmann::ordered_json& json, const AgentHistory::Sample& value, DateStrategy dates) {
    json = nlohmann::ordered_json::object();
    json["t"] = encodeDate(value.t, dates);
    json["memory"] = value.memory;
    json["swap"] = value.swap;
    json["disk"] = value.disk;
    json["load"] = value.load;
}

void toJson(nlohmann::ordered_json& json, const AgentHistory& value) {
    toJson(json, value, DateStrategy::secondsSince1970);
}

void toJson(nlohmann::ordered_json& json, const AgentHistory::Sample& value) {
    toJson(json, value, DateStrategy::secondsSince1970);
}

}  // namespace fernhold

using fernhold::hashing::hashFields;

std::size_t std::hash<fernhold::AgentHistory>::operator()(
    const fernhold::AgentHistory& v) const noexcept {
    return hashFields(v.time, v.coverageStart, v.hours, v.step, v.samples);
}

std::size_t std::hash<fernhold::AgentHistory::Sample>::operator()(
    const fernhold::AgentHistory::Sample& v) const noexcept {
    return hashFields(v.t, v.memory, v.swap, v.disk, v.load);
}
