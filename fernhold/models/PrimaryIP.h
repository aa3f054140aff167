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

/// A primary IP address; its identity is id.
struct PrimaryIP {
    std::int64_t id = 0;
    std::string name;
    std::string ip;
    IPType type = IPType::ipv4;
    Instant created{};
    Location location;
    std::string assigneeType;  ///< as sent
    std::optional<std::int64_t> assigneeId;

    /// True when nothing holds the address: no assignee, or the assignee type "unassigned".
    bool isUnassigned() const { return !assigneeId.has_value() || assigneeType == "unassigned"; }

    friend bool operator==(const PrimaryIP&, const PrimaryIP&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, PrimaryIP& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::PrimaryIP);
