#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fernhold/models/IPType.h"
#include "fernhold/models/Location.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A floating IP address; its identity is id.
struct FloatingIP {
    std::int64_t id = 0;
    std::string name;
    std::string ip;
    IPType type = IPType::ipv4;
    Instant created{};
    std::optional<std::int64_t> server;  ///< absent when assigned to none
    Location homeLocation;

    friend bool operator==(const FloatingIP&, const FloatingIP&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, FloatingIP& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::FloatingIP);
