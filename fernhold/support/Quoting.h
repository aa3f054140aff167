#pragma once

#include <string>
#include <string_view>

namespace fernhold {

/// The text in double quotes with the escapes of a JSON string: \" \\ \n \r \t, and \u00XX for
/// the other control characters. Other bytes, UTF-8 included, are copied unchanged.
std::string quotedText(std::string_view text);

}  // namespace fernhold
