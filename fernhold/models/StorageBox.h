#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fernhold/models/Location.h"
#include "fernhold/models/Price.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A storage box with its type and usage; its identity is id. Sizes are bytes.
struct StorageBox {
    /// The box's type: capacity and prices.
    struct BoxType {
        std::int64_t id = 0;
        std::string name;
        std::string description;
        std::int64_t size = 0;  ///< capacity, bytes
        std::vector<LocationPrice> prices;

        friend bool operator==(const BoxType&, const BoxType&) = default;
        std::size_t hashValue() const;
    };

    /// Bytes in use.
    struct Stats {
        std::int64_t size = 0;
        std::int64_t sizeData = 0;
        std::int64_t sizeSnapshots = 0;

        friend bool operator==(const Stats&, const Stats&) = default;
        std::size_t hashValue() const;
    };

    std::int64_t id = 0;
    std::string name;
    std::string status;  ///< as sent
    Instant created{};
    Location location;
    BoxType storageBoxType;
    Stats stats;
    std::map<std::string, std::string> labels;

    /// The type's size.
    std::int64_t capacity() const { return storageBoxType.size; }
    /// Bytes in use over capacity, uncapped; 0 when the capacity is 0 or less.
    double usedFraction() const;
    /// Capacity minus bytes in use, floored at 0, formed without overflow.
    std::int64_t freeBytes() const;

    friend bool operator==(const StorageBox&, const StorageBox&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, StorageBox::BoxType& value);
void fromJson(const JsonReader& reader, StorageBox::Stats& value);
void fromJson(const JsonReader& reader, StorageBox& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::StorageBox::BoxType);
FERNHOLD_HASH_BY_MEMBER(fernhold::StorageBox::Stats);
FERNHOLD_HASH_BY_MEMBER(fernhold::StorageBox);
