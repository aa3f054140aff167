/*
 * Encodes query text byte by byte: a predicate picks the bytes to keep, and the rest become a
 * percent sign and two uppercase hex digits.
 */
#include "fernhold/support/PercentEncoding.h"

namespace fernhold {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isQuerySafe(unsigned char c) {
    // The percent sign is absent here, so text that is already encoded gets encoded again: "%20"
    // becomes "%2520".
    switch (c) {
        case ':':
        case ',':
        case '/':
        case '?':
        case '@':
        case '!':
        case '$':
        case '\'':
        case '(':
        case ')':
        case '*':
        case ';':
            return true;
        default:
            return isUnreserved(c);
    }
}

template <typename Keep>
std::string encode(std::string_view text, Keep keep) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, c >> 4 would be negative for non-ASCII bytes and index outside
        // digits.
        auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0f]);
        }
    }
    return out;
}

}  // namespace

std::string percentEncodeQueryComponent(std::string_view text) {
    return encode(text, isQuerySafe);
}

}  // namespace fernhold
