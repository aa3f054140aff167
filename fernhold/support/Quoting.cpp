/*
 * Wraps text in double quotes in one pass over its bytes, escaping those that a JSON string cannot
 * hold as they are.
 */
#include "fernhold/support/Quoting.h"

namespace fernhold {

std::string quotedText(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the
                // test below 0x20 without this cast.
                auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20) {
                    out += "\\u00";
                    out.push_back(hexDigits[byte >> 4]);
                    out.push_back(hexDigits[byte & 0xf]);
                } else {
                    out.push_back(c);
                }
            }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace fernhold
