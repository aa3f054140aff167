/*
 * Chooses the costs page and builds its totals and rows from a `CostsSource` alone, without
 * keeping state. `compose` picks the page by the number of projects in scope and the focus, then
 * leaves the body to `costsPageOfProject` or `allProjects`. A body that comes back absent means
 * that something it needs has not arrived.
 */
#include "corvane/shell/costs/CostsPages.h"

#include <algorithm>
#include <utility>

#include "fernhold/engine/CostReport.h"
#include "fernhold/support/Decimal.h"

namespace corvane::costspages {

namespace {

/// One project's page body; absent without its report or its data.
std::optional<CostsContent> costsPageOfProject(const CostsSource& source, const Project& project) {
    auto data = source.data.find(project.id);
    auto report = source.reports.find(project.id);
    if (data == source.data.end() || report == source.reports.end()) {
        return std::nullopt;
    }
    return CostsContent{CostsSummary({report->second}, project.budget, source.now),
                        CostsRow::group(report->second, data->second, project.id),
                        QStringLiteral("By resource"),
                        QStringLiteral("Nothing billed in this project this month."), true};
}

}  // namespace

CostsPageState compose(const CostsSource& source, const std::optional<QUuid>& focus) {
    const std::size_t inView = source.scope.size();
    if (focus && inView >= 2) {
        // A focus whose project no longer exists finds nothing here and falls through to the
        // all-projects page.
        auto found = std::find_if(source.projects.begin(), source.projects.end(),
                                  [&](const Project& p) { return p.id == *focus; });
        if (found != source.projects.end()) {
            return CostsPageState{*found, costsPageOfProject(source, *found)};
        }
    }
    if (inView >= 2) {
        return CostsPageState{std::nullopt, allProjects(source)};
    }
    if (inView == 1) {
        return CostsPageState{std::nullopt, costsPageOfProject(source, source.scope.front())};
    }
    return CostsPageState{};
}

std::optional<CostsContent> allProjects(const CostsSource& source) {
    std::vector<fernhold::CostReport> reports;
    std::vector<CostsRow> rows;
    std::optional<fernhold::Decimal> budget = fernhold::Decimal(0);
    for (const Project& project : source.projects) {
        auto report = source.reports.find(project.id);
        if (report == source.reports.end()) {
            // One missing report holds back the whole page, so a partial sum is never shown as the
            // total.
            return std::nullopt;
        }
        reports.push_back(report->second);
        // The total budget exists only if each project has one: 100 and 50 give 150, while 100 and
        // none give none. Once reset it stays absent, as this test then fails for the remaining
        // projects.
        if (budget && project.budget) {
            *budget += *project.budget;
        } else {
            budget.reset();
        }
        auto data = source.data.find(project.id);
        // Polled data is optional here, unlike on a single project's page; without it the row
        // counts 0 servers.
        std::size_t servers = data == source.data.end() ? 0 : data->second.servers.size();
        rows.push_back(CostsRow::forProject(project, report->second, servers));
    }
    if (source.projects.empty()) {
        // With no projects the loop never runs and would leave a budget of 0 instead of none.
        budget.reset();
    }
    CostsRow::sortBySpend(rows);
    return CostsContent{CostsSummary(reports, budget, source.now), std::move(rows),
                        QStringLiteral("By project"), QStringLiteral("Nothing billed this month."),
                        false};
}

}  // namespace corvane::costspages
