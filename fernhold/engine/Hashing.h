#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace fernhold {

/// Mixes the hash of a value into a running seed (the usual golden-ratio combination), so that
/// records hash their fields in declaration order. An absent optional mixes in a fixed marker.
template <typename T>
void hashCombine(std::size_t& seed, const T& value) {
    seed ^= std::hash<T>()(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

/// Doubles hash by numeric value, so that 0 and -0, which compare equal, hash alike.
inline void hashCombine(std::size_t& seed, double value) {
    const double normalised = value == 0 ? 0.0 : value;
    seed ^= std::hash<double>()(normalised) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void hashCombine(std::size_t& seed, const std::optional<T>& value) {
    hashCombine(seed, value.has_value());
    if (value) {
        hashCombine(seed, *value);
    }
}

}  // namespace fernhold
