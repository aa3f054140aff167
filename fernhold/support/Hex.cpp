/*
 * Writes bytes as hexadecimal text, high half first, so 0xa7 becomes "a7".
 */
#include "fernhold/support/Hex.h"

namespace fernhold {

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

std::string hex(std::string_view bytes) {
    // Viewing the characters as unsigned bytes keeps values from 0x80 up from becoming negative
    // table indexes.
    return hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size()));
}

}  // namespace fernhold
