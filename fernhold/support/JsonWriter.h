#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fernhold/support/Decimal.h"
#include "fernhold/support/JsonFwd.h"
#include "fernhold/support/TypeTraits.h"

namespace fernhold {

/// The JSON value of a value: numbers, booleans and texts as themselves, an optional as null or
/// its value, a list as an array and a text-keyed map as an object of the values' JSON, any other
/// type through its `void toJson(nlohmann::ordered_json&, const T&)`.
template <typename T>
nlohmann::ordered_json toJson(const T& value) {
    if constexpr (IsOptional<T>::value) {
        return value ? toJson(*value) : nlohmann::ordered_json();
    } else if constexpr (IsVector<T>::value) {
        auto json = nlohmann::ordered_json::array();
        for (const auto& element : value) {
            json.push_back(toJson(element));
        }
        return json;
    } else if constexpr (IsMap<T>::value) {
        static_assert(std::is_same_v<typename T::key_type, std::string>,
                      "only a map keyed by text has an object as its JSON");
        auto json = nlohmann::ordered_json::object();
        for (const auto& [key, element] : value) {
            json[key] = toJson(element);
        }
        return json;
    } else if constexpr (std::is_arithmetic_v<T> ||
                         std::is_convertible_v<const T&, std::string_view>) {
        return nlohmann::ordered_json(value);
    } else {
        nlohmann::ordered_json json;
        toJson(json, value);
        return json;
    }
}

/// The JSON value of a record that writes its instants in the given date form, through its
/// `void toJson(nlohmann::ordered_json&, const T&, DateStrategy)`.
template <typename T>
nlohmann::ordered_json toJson(const T& value, DateStrategy dates) {
    nlohmann::ordered_json json;
    toJson(json, value, dates);
    return json;
}

/// A decimal as a JSON number: a whole amount as an integer when it fits 64 bits, signed or not,
/// any other as the double that prints shortest and reads back the same (12.5, 99.9). That is
/// every decimal of at most 15 significant digits; the JSON value holds no other kinds of number.
nlohmann::ordered_json decimalNumber(const Decimal& value);

}  // namespace fernhold
