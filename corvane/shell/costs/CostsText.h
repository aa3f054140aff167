#pragma once

// The costs page's texts of amounts and dates, shared by the page, its header and its rows, and
// the page's notes: how the estimate is made and what is idle.

#include <QString>

#include <optional>

#include "corvane/shell/costs/CostsSummary.h"
#include "fernhold/support/Decimal.h"

namespace corvane::coststext {

/// An amount in the summary's currency with two fraction digits ("€1,234.50").
QString money(const fernhold::Decimal& amount, const QString& currency);
/// The month's last day: one second before its end, abbreviated month and day in UTC.
QString lastDay(const CostsSummary& summary);
/// How the estimate is made, with the price kind, user prices and missing prices.
QString disclaimer(const CostsSummary& summary);
/// The idle note as rich text (resource names escaped), absent when nothing is idle.
std::optional<QString> idleNote(const CostsSummary& summary);

}  // namespace corvane::coststext
