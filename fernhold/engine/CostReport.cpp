/*
 * Totals a report by walking its lines on each call; nothing is cached, so sums follow any change
 * to the lines. Resources listed in missingPrices add nothing.
 */
#include "fernhold/engine/CostReport.h"

namespace fernhold {

Decimal CostReport::monthToDate() const {
    Decimal sum;
    for (const auto& line : lines) {
        sum += line.monthToDate;
    }
    return sum;
}

Decimal CostReport::forecast() const {
    Decimal sum;
    for (const auto& line : lines) {
        sum += line.forecast;
    }
    return sum;
}

Decimal CostReport::idleMonthToDate() const {
    Decimal sum;
    for (const auto& line : lines) {
        // Tests presence, not content: an empty reason still counts as idle.
        if (line.idleReason) {
            sum += line.monthToDate;
        }
    }
    return sum;
}

std::size_t CostReport::hashValue() const {
    return hashing::hashFields(currency, priceKind, monthStart, monthEnd, lines, missingPrices);
}

}  // namespace fernhold
