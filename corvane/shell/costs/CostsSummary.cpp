/*
 * Adds up the cost reports once, in the constructor, into totals and notes that are then plain
 * fields; the budget methods work from the stored budget and forecast.
 */
#include "corvane/shell/costs/CostsSummary.h"

#include <utility>

namespace corvane {

CostsSummary::CostsSummary(const std::vector<fernhold::CostReport>& reports,
                           std::optional<fernhold::Decimal> budget, fernhold::Instant now)
    : monthEnd(now), budget(std::move(budget)) {
    if (!reports.empty()) {
        const fernhold::CostReport& first = reports.front();
        // Taken from the first report alone, while later amounts are added without conversion, so
        // the reports passed in must share one currency and price kind.
        currency = QString::fromStdString(first.currency);
        priceKind = first.priceKind;
        monthEnd = first.monthEnd;
    }
    for (const fernhold::CostReport& report : reports) {
        monthToDate += report.monthToDate();
        forecast += report.forecast();
        for (const fernhold::CostLine& line : report.lines) {
            if (line.idleReason && line.kind != fernhold::CostLine::Kind::backup) {
                idle.push_back(line);
            }
            hasUserPrices = hasUserPrices || line.userPrice;
        }
        for (const std::string& name : report.missingPrices) {
            missing.push_back(QString::fromStdString(name));
        }
    }
}

std::optional<fernhold::Decimal> CostsSummary::activeBudget() const {
    if (budget && *budget > fernhold::Decimal(0)) {
        return budget;
    }
    return std::nullopt;
}

bool CostsSummary::isOverBudget() const {
    std::optional<fernhold::Decimal> limit = activeBudget();
    // The comparison is strict: a forecast of 50 against a budget of 50 is not over.
    return limit && forecast > *limit;
}

}  // namespace corvane
