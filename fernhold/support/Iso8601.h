#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fernhold/support/Instant.h"

namespace fernhold {

/// Reads an ISO 8601 combined date and time, "YYYY-MM-DDTHH:MM:SS" with an optional fraction of a
/// second ("." and one or more digits; kept to the microsecond) and a zone designator: "Z" or an
/// offset "+HH:MM" / "-HH:MM", which is applied. Anything else gives no value.
std::optional<Instant> parseIso8601(std::string_view text);

/// Whether formatIso8601 can write the instant: it lies in the years 0000 to 9999.
bool hasIso8601Text(Instant instant);

/// The instant in UTC as "YYYY-MM-DDTHH:MM:SSZ"; a fraction of a second is dropped. Only the
/// years 0000 to 9999 have such a text (hasIso8601Text): any other instant throws
/// std::out_of_range rather than write a text that parseIso8601 refuses.
std::string formatIso8601(Instant instant);

}  // namespace fernhold
