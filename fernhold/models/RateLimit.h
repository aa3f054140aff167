#pragma once

#include <cstdint>

#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The API budget as the provider reports it in each answer's rate-limit headers.
struct RateLimit {
    std::int64_t limit = 0;
    std::int64_t remaining = 0;
    Instant resetAt{};

    /// 0 when limit is 0 or less, else (limit - remaining) / limit; not clamped.
    double usedFraction() const;
    /// True when remaining is 0 or less and the instant is strictly before resetAt.
    bool isExhausted(Instant at) const { return remaining <= 0 && at < resetAt; }

    friend bool operator==(const RateLimit&, const RateLimit&) = default;
};

/// JSON form with "limit", "remaining" and "resetAt" (seconds since 2001-01-01, our stored form).
void toJson(nlohmann::ordered_json& json, const RateLimit& value);
void fromJson(const JsonReader& reader, RateLimit& value);

}  // namespace fernhold
