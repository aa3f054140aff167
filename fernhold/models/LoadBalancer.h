/*
 * Holds a load balancer together with its location, its priced type and its traffic figures, as
 * filled by the fromJson overloads. Equality and hashing cover the full content, so they tell
 * apart two states of the same load balancer.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/models/Location.h"
#include "fernhold/models/Price.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A load balancer; its identity is id.
struct LoadBalancer {
    /// The load balancer's type with its prices.
    struct LoadBalancerType {
        std::int64_t id = 0;
        std::string name;
        // An entry is tied to a place by the short name in Location::name, not by the location's
        // id.
        std::vector<LocationPrice> prices;

        friend bool operator==(const LoadBalancerType&, const LoadBalancerType&) = default;
        std::size_t hashValue() const;
    };

    std::int64_t id = 0;
    std::string name;
    Instant created{};
    Location location;
    LoadBalancerType loadBalancerType;
    // Absent is not the same as 0, and the two compare unequal.
    std::optional<std::int64_t> outgoingTraffic;
    std::int64_t includedTraffic = 0;

    friend bool operator==(const LoadBalancer&, const LoadBalancer&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, LoadBalancer::LoadBalancerType& value);
void fromJson(const JsonReader& reader, LoadBalancer& value);

}  // namespace fernhold

// These must stay outside the namespace, because std::hash is specialised at global scope.
FERNHOLD_HASH_BY_MEMBER(fernhold::LoadBalancer::LoadBalancerType);
FERNHOLD_HASH_BY_MEMBER(fernhold::LoadBalancer);
