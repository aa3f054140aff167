#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/models/IPType.h"
#include "fernhold/models/Price.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The provider's price list.
struct Pricing {
    /// The prices of one address family.
    struct IPPricing {
        IPType type = IPType::ipv4;
        std::vector<LocationPrice> prices;

        friend bool operator==(const IPPricing&, const IPPricing&) = default;
        std::size_t hashValue() const;
    };

    /// The prices of one server type or load balancer type.
    struct TypePricing {
        std::int64_t id = 0;
        std::string name;
        std::vector<LocationPrice> prices;

        friend bool operator==(const TypePricing&, const TypePricing&) = default;
        std::size_t hashValue() const;
    };

    std::string currency;
    Decimal vatRate;  ///< percent
    std::vector<IPPricing> primaryIps;
    std::vector<IPPricing> floatingIps;
    Price volumePerGBMonth;
    Decimal serverBackupPercentage;  ///< percent of a server's price
    std::vector<TypePricing> serverTypes;
    std::vector<TypePricing> loadBalancerTypes;

    /// The price at a location from the first entry of that family; later entries of the same
    /// family are not consulted.
    std::optional<LocationPrice> primaryIP(IPType type, std::string_view location) const;
    std::optional<LocationPrice> floatingIP(IPType type, std::string_view location) const;

    friend bool operator==(const Pricing&, const Pricing&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, Pricing::IPPricing& value);
void fromJson(const JsonReader& reader, Pricing::TypePricing& value);
void fromJson(const JsonReader& reader, Pricing& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::Pricing::IPPricing);
FERNHOLD_HASH_BY_MEMBER(fernhold::Pricing::TypePricing);
FERNHOLD_HASH_BY_MEMBER(fernhold::Pricing);
