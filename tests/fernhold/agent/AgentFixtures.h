#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "support/Literals.h"

namespace fernhold::testing {

/// A JSON fixture from tests/data/agent.
inline nlohmann::json loadAgentFixture(const std::string& name) {
    return loadJsonFixture("agent/" + name);
}

/// Reads a record the way the agent client does: dates as seconds since 1970.
template <typename T>
T decodeWire(const nlohmann::json& json) {
    return JsonReader(json, DateStrategy::secondsSince1970).value<T>();
}

/// Writes a record in a date form, to text and back to a JSON value, as a file or wire would.
template <typename T>
nlohmann::json throughText(const T& value, DateStrategy dates) {
    nlohmann::ordered_json json;
    toJson(json, value, dates);
    return nlohmann::json::parse(json.dump());
}

inline Instant instantAt(std::int64_t microsecondsSince1970) {
    return Instant(std::chrono::microseconds(microsecondsSince1970));
}

inline Instant atSeconds(std::int64_t secondsSince1970) {
    return Instant(std::chrono::seconds(secondsSince1970));
}

}  // namespace fernhold::testing
