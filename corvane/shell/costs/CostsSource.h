#pragma once

#include <QUuid>

#include <map>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// What the costs page reads of the core, as plain values: the projects, the ones in view, the
/// cost report of each project that has one and the polled data of each project that has a
/// poller.
struct CostsSource {
    /// Every project, in the store's order.
    std::vector<Project> projects;
    /// The projects in view.
    std::vector<Project> scope;
    std::map<QUuid, fernhold::CostReport> reports;
    std::map<QUuid, ProjectData> data;
    /// Stands in for the month's end of a summary without reports.
    fernhold::Instant now{};
};

}  // namespace corvane
