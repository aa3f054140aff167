#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

#include "fernhold/support/Instant.h"

namespace fernhold::hashing {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

inline void combine(std::size_t& seed, std::size_t hash) {
    seed ^= hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

/// The hash of one field: instants by their count, optionals with their presence, lists and maps
/// element by element in order, everything else through std::hash.
template <typename T>
std::size_t of(const T& value) {
    if constexpr (std::is_same_v<T, Instant>) {
        return std::hash<Instant::rep>()(value.time_since_epoch().count());
    } else if constexpr (IsOptional<T>::value) {
        std::size_t seed = value.has_value() ? 1 : 0;
        if (value) {
            combine(seed, of(*value));
        }
        return seed;
    } else if constexpr (IsVector<T>::value) {
        std::size_t seed = value.size();
        for (const auto& element : value) {
            combine(seed, of(element));
        }
        return seed;
    } else if constexpr (IsMap<T>::value) {
        std::size_t seed = value.size();
        for (const auto& [key, element] : value) {
            combine(seed, of(key));
            combine(seed, of(element));
        }
        return seed;
    } else {
        return std::hash<T>()(value);
    }
}

/// The hash of a record's fields, in field order.
template <typename... Fields>
std::size_t fields(const Fields&... values) {
    std::size_t seed = 0;
    (combine(seed, of(values)), ...);
    return seed;
}

}  // namespace fernhold::hashing

/// A std::hash specialisation for a record with a hashValue() member. Use at global scope.
#define FERNHOLD_HASH_BY_MEMBER(Type)                                                          \
    template <>                                                                                \
    struct std::hash<Type> {                                                                   \
        std::size_t operator()(const Type& value) const noexcept { return value.hashValue(); } \
    }
