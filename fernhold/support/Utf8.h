#pragma once

#include <cstddef>
#include <string_view>

namespace fernhold {

/// Decodes the UTF-8 sequence at the front of `text` into `codePoint`. Returns its length, or 0
/// when the bytes there are not a well-formed sequence (overlong forms and surrogates included).
std::size_t decodeUtf8Front(std::string_view text, char32_t& codePoint);

/// Horizontal spacing: the tab and the space separators of Unicode.
bool isHorizontalSpace(char32_t c);

/// White space and control characters: C0, C1, horizontal spacing, and the line and paragraph
/// separators.
bool isWhiteSpaceOrControl(char32_t c);

}  // namespace fernhold
