#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fernhold {

/// A decimal integer: an optional "+" or "-" followed by digits only, within the signed 64-bit
/// range. Nothing else is accepted: no blanks, no fraction, no exponent.
std::optional<std::int64_t> parseInt64(std::string_view text);

/// A floating-point number as the C library reads it in the C locale (strtod), where the whole
/// text must be the number: no leading or trailing blanks or other characters. Accepts what strtod
/// accepts ("1e3", "0x1p4", "inf", "nan").
std::optional<double> parseDouble(std::string_view text);

}  // namespace fernhold
