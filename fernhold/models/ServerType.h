#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/models/Price.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The type of a server with its list prices.
struct ServerType {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    double cores = 0;                    ///< virtual cores
    double memory = 0;                   ///< gigabytes
    double disk = 0;                     ///< gigabytes
    std::optional<std::string> cpuType;  ///< "dedicated" marks dedicated cores
    std::vector<LocationPrice> prices;   ///< one entry per location

    friend bool operator==(const ServerType&, const ServerType&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, ServerType& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::ServerType);
