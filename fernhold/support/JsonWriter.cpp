/*
 * Chooses the JSON number type for a decimal, trying a signed 64-bit integer, then an unsigned
 * one, before falling back to a double.
 */
#include "fernhold/support/JsonWriter.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "fernhold/support/Parsing.h"

namespace fernhold {

nlohmann::ordered_json decimalNumber(const Decimal& value) {
    if (value == value.rounded(0)) {
        const std::string digits = value.toString();
        if (auto whole = parseInt64(digits)) {
            return *whole;
        }
        // Whole values above INT64_MAX, such as 9223372036854775808, fail parseInt64 but still fit
        // here.
        std::uint64_t unsignedWhole = 0;
        const char* end = digits.data() + digits.size();
        if (auto read = std::from_chars(digits.data(), end, unsignedWhole);
            read.ec == std::errc() && read.ptr == end) {
            return unsignedWhole;
        }
    }
    return value.toDouble();
}

}  // namespace fernhold
