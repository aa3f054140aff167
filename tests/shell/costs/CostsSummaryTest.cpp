/*
 * Checks how the cost reports of several projects fold into one summary, and when that summary
 * counts as over budget. Reports are read in order: the first sets currency, price kind and month
 * end, while all of them add to the totals and to the lists of idle and missing items. The first
 * test runs a table of whole summaries; the second varies only budget and forecast.
 */
#include <gtest/gtest.h>

#include "corvane/shell/costs/CostsSummary.h"
#include "support/ui/CostsFixtures.h"

using namespace corvane;
using namespace corvane::testing;
using fernhold::PriceKind;

namespace {

struct SummaryCase {
    const char* name;
    std::vector<fernhold::CostReport> reports;
    std::optional<fernhold::Decimal> budget;
    QString currency;
    PriceKind kind;
    fernhold::Instant monthEnd;
    // Amounts are written as text and turned into decimals in the test, so no binary rounding
    // enters the expected values.
    const char* monthToDate;
    const char* forecast;
    std::vector<std::string> idle;  // line ids
    std::vector<QString> missing;
    bool hasUserPrices;
};

// Handed to each summary; with no reports it is also the expected month end.
const fernhold::Instant now = at("2025-03-14T09:30:00Z");

// In the case of several projects, spend is 10.25 + 2.05 + 1.10 + 0.30 + 7.00 = 20.7 and the
// forecast 20.50 + 4.10 + 2.20 + 0.60 + 14.00 = 41.4. The stopped server has two idle lines, its
// own and its backup's, but is listed once as "server:1". One line with a user price in the second
// report is enough to set the flag.
std::vector<SummaryCase> summaryCases() {
    return {
        {"no reports", {}, dec("80"), "EUR", PriceKind::net, now, "0", "0", {}, {}, false},
        {"one report gives its currency, kind and month end",
         {report({line(Kind::server, 1, "web", "4.10", "9.00")}, "USD", PriceKind::gross,
                 at("2025-04-01T00:00:00Z"))},
         std::nullopt,
         "USD",
         PriceKind::gross,
         at("2025-04-01T00:00:00Z"),
         "4.1",
         "9",
         {},
         {},
         false},
        {"several projects: first report decides, totals and notes are joined in order",
         {report({line(Kind::server, 1, "web", "10.25", "20.50", "stopped"),
                  line(Kind::backup, 1, "web", "2.05", "4.10", "stopped"),
                  line(Kind::volume, 5, "data", "1.10", "2.20")},
                 "CHF", PriceKind::gross, at("2025-02-01T00:00:00Z"), {"ccx99"}),
          report({line(Kind::floatingIP, 8, "vip", "0.30", "0.60", "unassigned"),
                  line(Kind::server, 2, "db", "7.00", "14.00", std::nullopt, true)},
                 "EUR", PriceKind::net, at("2025-03-01T00:00:00Z"), {"lb31", "bx11"})},
         dec("50"),
         "CHF",
         PriceKind::gross,
         at("2025-02-01T00:00:00Z"),
         "20.7",
         "41.4",
         {"server:1", "floatingIP:8"},
         {"ccx99", "lb31", "bx11"},
         true},
        {"amounts add exactly",
         {report({line(Kind::volume, 1, "a", "0.1", "0.1")}),
          report({line(Kind::volume, 2, "b", "0.2", "0.2")})},
         std::nullopt,
         "EUR",
         PriceKind::net,
         at("2025-02-01T00:00:00Z"),
         "0.3",
         "0.3",
         {},
         {},
         false},
    };
}

TEST(CostsSummaryTest, FoldsReportsIntoTotalsAndNotes) {
    for (const SummaryCase& c : summaryCases()) {
        SCOPED_TRACE(c.name);
        CostsSummary summary(c.reports, c.budget, now);
        EXPECT_EQ(summary.currency, c.currency);
        EXPECT_EQ(summary.priceKind, c.kind);
        EXPECT_EQ(summary.monthEnd, c.monthEnd);
        EXPECT_EQ(summary.monthToDate, dec(c.monthToDate)) << summary.monthToDate.toString();
        EXPECT_EQ(summary.forecast, dec(c.forecast)) << summary.forecast.toString();
        // The budget is kept as given, even without reports; whether it counts is asked through
        // activeBudget().
        EXPECT_EQ(summary.budget, c.budget);
        std::vector<std::string> idle;
        // Idle lines are compared by id, which also fixes their order.
        for (const fernhold::CostLine& l : summary.idle) {
            idle.push_back(l.id());
        }
        EXPECT_EQ(idle, c.idle);
        EXPECT_EQ(summary.missing, c.missing);
        EXPECT_EQ(summary.hasUserPrices, c.hasUserPrices);
    }
}

TEST(CostsSummaryTest, OnlyABudgetAboveZeroCountsAndIsExceededByAHigherForecast) {
    struct Case {
        std::optional<const char*> budget;
        const char* forecast;
        bool active;
        bool over;
    };
    // A forecast equal to the budget is not over it: 100 against 100 stays within, 120 exceeds. A
    // budget of zero or below is inactive, so a forecast of 5 cannot exceed it.
    const Case cases[] = {
        {"100", "120", true, true},        {"100", "100", true, false},
        {"100", "99.99", true, false},     {"0", "5", false, false},
        {std::nullopt, "5", false, false}, {"-10", "5", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.budget.value_or("none")) + " / " + c.forecast);
        std::optional<fernhold::Decimal> budget;
        // No budget stays an empty optional, a separate case from a budget of "0".
        if (c.budget) {
            budget = dec(*c.budget);
        }
        // Spend to date is 1 in each case, so only the forecast can push a summary over its
        // budget.
        CostsSummary summary({report({line(Kind::server, 1, "a", "1", c.forecast)})}, budget, now);
        EXPECT_EQ(summary.activeBudget().has_value(), c.active);
        EXPECT_EQ(summary.isOverBudget(), c.over);
    }
}

}  // namespace
