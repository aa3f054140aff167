#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/Inventory.h"
#include "fernhold/models/Price.h"
#include "fernhold/models/Pricing.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Calendar.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// Estimates a project's costs for the current calendar month from its billable resources and
/// the provider's price list: per resource the cost so far and by the end of the month, which
/// resources are billed while idle, and which have no price. Pure computation; never fails.
class CostEstimator {
public:
    /// `serverPrices` holds monthly prices the user entered, by server number. `timeZone` is the
    /// calendar whose months are billed.
    CostEstimator(std::optional<Pricing> pricing, PriceKind priceKind,
                  std::map<std::int64_t, Decimal> serverPrices,
                  const Calendar& timeZone = Calendar::utc());

    const std::optional<Pricing>& pricing() const { return pricing_; }
    PriceKind priceKind() const { return priceKind_; }
    const std::map<std::int64_t, Decimal>& serverPrices() const { return serverPrices_; }
    const Calendar& calendar() const { return calendar_; }

    /// The estimate for the calendar month that holds `now`.
    CostReport estimate(const Inventory& inventory, Instant now) const;

    /// The monthly price used for a server with a price the user entered: absent without an
    /// entry or for an entry not above 0; raised by the price list's tax rate for gross prices
    /// when a price list is present.
    std::optional<Decimal> userPrice(std::int64_t server) const;

    /// The list price of the server's type at the server's location: from the prices the type
    /// carries, else from the price list's server type of the same name.
    std::optional<LocationPrice> listPrice(const Server& server) const;

    friend bool operator==(const CostEstimator&, const CostEstimator&) = default;

private:
    std::optional<Pricing> pricing_;
    PriceKind priceKind_;
    std::map<std::int64_t, Decimal> serverPrices_;
    Calendar calendar_;
};

}  // namespace fernhold
