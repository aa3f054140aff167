#pragma once

#include <string>
#include <string_view>

namespace fernhold {

/// Percent-encodes a name or value of a URL query. Unreserved characters and the characters that
/// are harmless inside a query value (":", ",", "/", "?", "@", "!", "$", "'", "(", ")", "*", ";")
/// stay as they are; "&", "=", "+", "#", blanks, controls and every byte outside ASCII are encoded.
std::string percentEncodeQueryComponent(std::string_view text);

}  // namespace fernhold
