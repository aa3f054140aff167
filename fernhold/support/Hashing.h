#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "fernhold/support/Instant.h"
#include "fernhold/support/TypeTraits.h"

namespace fernhold::hashing {

/// Mixes one hash into a running seed (the boost::hash_combine step, 64-bit constant).
inline void combine(std::size_t& seed, std::size_t hash) {
    seed ^= hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

/// The hash of one field, agreeing with the field's ==: doubles by numeric value (0 and -0 alike),
/// instants by their microseconds, optionals with absence apart, lists and maps by content in
/// order.
template <typename T>
std::size_t hashOf(const T& value) {
    if constexpr (std::is_same_v<T, double>) {
        return std::hash<double>{}(value == 0 ? 0.0 : value);
    } else if constexpr (std::is_same_v<T, Instant>) {
        return std::hash<std::int64_t>{}(value.time_since_epoch().count());
    } else if constexpr (IsOptional<T>::value) {
        std::size_t seed = value.has_value() ? 1 : 0;
        if (value) {
            combine(seed, hashOf(*value));
        }
        return seed;
    } else if constexpr (IsVector<T>::value) {
        std::size_t seed = value.size();
        for (const auto& element : value) {
            combine(seed, hashOf(element));
        }
        return seed;
    } else if constexpr (IsMap<T>::value) {
        std::size_t seed = value.size();
        for (const auto& [key, mapped] : value) {
            combine(seed, hashOf(key));
            combine(seed, hashOf(mapped));
        }
        return seed;
    } else {
        return std::hash<T>{}(value);
    }
}

/// The hash of a record from its fields in declaration order.
template <typename... Fields>
std::size_t hashFields(const Fields&... fields) {
    std::size_t seed = 0;
    (combine(seed, hashOf(fields)), ...);
    return seed;
}

}  // namespace fernhold::hashing

/// A std::hash specialisation for a record with a hashValue() member. Use at global scope.
#define FERNHOLD_HASH_BY_MEMBER(Type)                                                          \
    template <>                                                                                \
    struct std::hash<Type> {                                                                   \
        std::size_t operator()(const Type& value) const noexcept { return value.hashValue(); } \
    }
