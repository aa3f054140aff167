#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/shell/costs/CostsRow.h"
#include "corvane/shell/costs/CostsSource.h"
#include "corvane/shell/costs/CostsSummary.h"

namespace corvane {

/// The body of a page with figures: totals, rows, and how the list is captioned.
struct CostsContent {
    CostsSummary summary;
    std::vector<CostsRow> rows;
    /// "By resource" or "By project".
    QString title;
    /// Shown under the caption when there is no row.
    QString empty;
    /// Whether the header may offer "Set a budget" when there is no budget.
    bool canSetBudget = false;
};

/// The page to show: optionally the bar back to all projects over a drilled-down project, then
/// either the figures or, while a report is missing, the loading placeholder.
struct CostsPageState {
    /// The drilled-down project, named in the back bar.
    std::optional<Project> drilledInto;
    /// Absent while the reports the page needs are not there.
    std::optional<CostsContent> content;
};

/// Which page the costs tab shows and what is on it, composed from the core's state.
namespace costspages {

/// The page choice: a drill-down (focus on an existing project while two or more are in view),
/// the all-projects page, the page of the one project in view, or the placeholder.
CostsPageState compose(const CostsSource& source, const std::optional<QUuid>& focus);
/// The all-projects body; absent while any project lacks a report.
std::optional<CostsContent> allProjects(const CostsSource& source);

}  // namespace costspages

}  // namespace corvane
