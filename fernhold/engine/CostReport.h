#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fernhold/engine/CostLine.h"
#include "fernhold/models/Price.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// The result of one cost estimate for a calendar month.
struct CostReport {
    /// The price list's currency; "EUR" when the estimate had no price list.
    std::string currency;
    PriceKind priceKind = PriceKind::net;
    /// First instant of the month in the estimator's calendar.
    Instant monthStart{};
    /// First instant of the following month.
    Instant monthEnd{};
    /// Servers (each followed by its backup line), volumes, primary IPs, floating IPs, load
    /// balancers, storage boxes.
    std::vector<CostLine> lines;
    /// Names of the resources that got no line for want of a price, in the order visited.
    std::vector<std::string> missingPrices;

    /// Sum of the lines' month-to-date costs.
    Decimal monthToDate() const;
    /// Sum of the lines' forecasts.
    Decimal forecast() const;
    /// Sum of the month-to-date costs of the idle lines.
    Decimal idleMonthToDate() const;

    friend bool operator==(const CostReport&, const CostReport&) = default;
    std::size_t hashValue() const;
};

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::CostReport);
