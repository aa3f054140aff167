#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/TypeTraits.h"

namespace fernhold {

namespace numberKeyedMapDetail {
template <typename Value>
Value readMapValue(const JsonReader& reader) {
    if constexpr (IsVector<Value>::value) {
        return reader.array<typename Value::value_type>();
    } else {
        return reader.value<Value>();
    }
}
}  // namespace numberKeyedMapDetail

/// The stored form of a map keyed by 64-bit numbers: one array that alternates key (a number) and
/// value, [key, value, key, value, ...], in ascending key order. Values are written by encode.
template <typename Value, typename Encode>
nlohmann::ordered_json numberKeyedMapJson(const std::map<std::int64_t, Value>& map,
                                          Encode&& encode) {
    auto json = nlohmann::ordered_json::array();
    for (const auto& [key, value] : map) {
        json.push_back(key);
        json.push_back(encode(value));
    }
    return json;
}

template <typename Value>
nlohmann::ordered_json numberKeyedMapJson(const std::map<std::int64_t, Value>& map) {
    return numberKeyedMapJson(map, [](const Value& value) { return toJson(value); });
}

/// Reads the alternating array form, each value with read. An odd number of elements, a key that
/// is not a 64-bit integer or an unreadable value fails; a key given twice keeps its last value.
template <typename Value, typename Read>
std::map<std::int64_t, Value> readNumberKeyedMap(const JsonReader& reader, Read&& read) {
    reader.expectArray();
    if (reader.size() % 2 != 0) {
        reader.fail("Expected pairs of key and value but found an array of " +
                    std::to_string(reader.size()) + " elements");
    }
    std::map<std::int64_t, Value> map;
    auto entries = reader.elements();
    for (std::size_t i = 0; i < entries.size(); i += 2) {
        auto key = entries[i].value<std::int64_t>();
        map.insert_or_assign(key, read(entries[i + 1]));
    }
    return map;
}

template <typename Value>
std::map<std::int64_t, Value> readNumberKeyedMap(const JsonReader& reader) {
    return readNumberKeyedMap<Value>(reader, numberKeyedMapDetail::readMapValue<Value>);
}

}  // namespace fernhold
