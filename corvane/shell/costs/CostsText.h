#pragma once

// The costs page's texts of amounts and dates, shared by the page, its header and its rows.

#include <QString>

#include "corvane/shell/costs/CostsSummary.h"
#include "fernhold/support/Decimal.h"

namespace corvane::coststext {

/// An amount in the summary's currency with two fraction digits ("€1,234.50").
QString money(const fernhold::Decimal& amount, const QString& currency);
/// The month's last day: one second before its end, abbreviated month and day in UTC.
QString lastDay(const CostsSummary& summary);

}  // namespace corvane::coststext
