#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "fernhold/models/Location.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A block storage volume; its identity is id.
struct Volume {
    std::int64_t id = 0;
    std::string name;
    Instant created{};
    std::optional<std::int64_t> server;  ///< absent when detached
    Location location;
    double size = 0;     ///< gigabytes
    std::string status;  ///< as sent
    std::optional<std::string> format;
    std::map<std::string, std::string> labels;

    friend bool operator==(const Volume&, const Volume&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, Volume& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::Volume);
