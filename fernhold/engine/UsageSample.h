#pragma once

#include <cstddef>
#include <functional>

#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// One usage reading: when it was taken and the amount in use, in the caller's unit.
struct UsageSample {
    Instant time{};
    double used = 0;

    friend bool operator==(const UsageSample&, const UsageSample&) = default;
};

/// {"time" (seconds since 2001-01-01), "used"}, both required.
void toJson(nlohmann::ordered_json& json, const UsageSample& value);
void fromJson(const JsonReader& reader, UsageSample& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::UsageSample> {
    std::size_t operator()(const fernhold::UsageSample& value) const noexcept;
};
