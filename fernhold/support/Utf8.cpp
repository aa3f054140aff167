/*
 * Decodes one code point at a time and classifies code points as spacing or control characters.
 * The lead byte sets the sequence length and the smallest value allowed for it, which the final
 * check uses.
 */
#include "fernhold/support/Utf8.h"

namespace fernhold {

std::size_t decodeUtf8Front(std::string_view text, char32_t& codePoint) {
    if (text.empty()) {
        return 0;
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length;
    char32_t value;
    char32_t smallest;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        // Leads 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
        length = 2;
        value = lead & 0x1f;
        smallest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
        smallest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3f);
    }
    // E0 80 80 yields 0, below 0x800, so it is overlong; F4 90 80 80 yields 0x110000, past the
    // last code point.
    if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return 0;
    }
    codePoint = value;
    return length;
}

bool isHorizontalSpace(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
           c == 0x202f || c == 0x205f || c == 0x3000;
}

bool isWhiteSpaceOrControl(char32_t c) {
    return c <= 0x20 || (c >= 0x7f && c <= 0x9f) || isHorizontalSpace(c) || c == 0x2028 ||
           c == 0x2029;
}

}  // namespace fernhold
