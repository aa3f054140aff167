#include "fernhold/support/Parsing.h"

#include <locale.h>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

namespace fernhold {

std::optional<std::int64_t> parseInt64(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    std::size_t start = 0;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        start = 1;
    }
    std::string_view digits = text.substr(start);
    if (digits.empty()) {
        return std::nullopt;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // Parse the magnitude as unsigned so that the most negative value fits.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > maxPositive + 1) {
            return std::nullopt;
        }
        return magnitude == maxPositive + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxPositive) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

namespace {
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

/// The whole text read by the C library, for the numbers that std::from_chars does not give a
/// value for: those beyond the range of a double, which strtod reads as an infinity or zero.
std::optional<double> parseDoubleWithStrtod(std::string_view text) {
    std::string copy(text);  // strtod needs a terminated text
    char* end = nullptr;
    double value = strtod_l(copy.c_str(), &end, cLocale());
    if (end != copy.c_str() + copy.size()) {
        return std::nullopt;
    }
    return value;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<double> parseDouble(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    // Read in place. std::from_chars takes no "+" and no "0x", and reads a hexadecimal number
    // only when told; strtod takes both, and one sign before either form.
    const char* first = text.data();
    const char* const last = text.data() + text.size();
    if (*first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+')) {
            return std::nullopt;
        }
    }
    const bool negative = first != last && *first == '-';
    const char* digits = negative ? first + 1 : first;
    double value = 0;
    std::from_chars_result result{};
    if (last - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits += 2;
        if (!isHexDigit(*digits) && *digits != '.') {
            return std::nullopt;  // from_chars would take a sign, "inf" or "nan" here
        }
        result = std::from_chars(digits, last, value, std::chars_format::hex);
        value = negative ? -value : value;
    } else {
        result = std::from_chars(first, last, value);
    }
    if (result.ec == std::errc::result_out_of_range) {
        return parseDoubleWithStrtod(text);
    }
    if (result.ec != std::errc() || result.ptr != last) {
        return std::nullopt;
    }
    return value;
}

}  // namespace fernhold
