#pragma once

#include <map>
#include <optional>
#include <type_traits>
#include <vector>

namespace fernhold {

/// Whether a type is a std::optional, a std::vector or a std::map, for templates that treat those
/// by their content (hashing, writing and reading JSON).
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

}  // namespace fernhold
