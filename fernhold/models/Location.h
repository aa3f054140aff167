#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// One of the provider's locations.
struct Location {
    std::int64_t id = 0;
    std::string name;  ///< short name, the key of LocationPrice::location
    std::string description;
    std::string city;
    std::string country;  ///< country code

    friend bool operator==(const Location&, const Location&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, Location& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::Location);
