#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "fernhold/engine/CostLine.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/models/Price.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The totals and notes of the costs page over one or more projects' cost reports. Amounts stay
/// exact until they are formatted.
struct CostsSummary {
    /// ISO code of the amounts: the first report's, "EUR" without reports.
    QString currency = QStringLiteral("EUR");
    /// The first report's; net without reports.
    fernhold::PriceKind priceKind = fernhold::PriceKind::net;
    /// Exclusive end of the billing month: the first report's, `now` without reports.
    fernhold::Instant monthEnd{};
    fernhold::Decimal monthToDate;
    fernhold::Decimal forecast;
    /// The budget to compare with, as given.
    std::optional<fernhold::Decimal> budget;
    /// Lines billed while idle, backups left out, in report and line order.
    std::vector<fernhold::CostLine> idle;
    /// Names of resources without a price, in report order.
    std::vector<QString> missing;
    /// True when any line was priced with a price the user entered.
    bool hasUserPrices = false;

    CostsSummary() = default;
    /// Sums the reports (one per project in view, in project order). `now` stands in for the
    /// month's end when there is no report.
    CostsSummary(const std::vector<fernhold::CostReport>& reports,
                 std::optional<fernhold::Decimal> budget, fernhold::Instant now);

    /// A budget above zero that the forecast exceeds.
    bool isOverBudget() const;
    /// The budget when it is above zero; a zero or absent budget counts as none on the page.
    std::optional<fernhold::Decimal> activeBudget() const;
};

}  // namespace corvane
