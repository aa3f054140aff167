#pragma once

#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/support/Decimal.h"

namespace corvane {

/// One line of the costs page's list: a server (its backup folded in), a load balancer, a
/// storage box, the volumes, the IP addresses, or on the all-projects page one project.
struct CostsRow {
    /// Identity within its list ("server42", "loadBalancer:7", "volumes", "ips", a project's
    /// upper-case UUID text).
    QString id;
    QString name;
    /// The one-line description under the name.
    QString meta;
    fernhold::Decimal monthToDate;
    /// The server the row opens; server rows only.
    std::optional<std::int64_t> serverID;
    /// That server's project; server rows only.
    std::optional<QUuid> projectID;
    /// The project the row stands for; project rows only.
    std::optional<Project> project;

    /// Folds one project's report into its rows, in spend order: servers in the data's order,
    /// then load balancers and storage boxes in report order, then the volumes, then the IPs.
    static std::vector<CostsRow> group(const fernhold::CostReport& report, const ProjectData& data,
                                       const QUuid& project);
    /// The row of one project on the all-projects page; `servers` is the number of servers in
    /// the project's current data.
    static CostsRow forProject(const Project& project, const fernhold::CostReport& report,
                               std::size_t servers);
    /// The one order of every cost list: largest amount first, compared exactly; equal amounts
    /// keep their order.
    static void sortBySpend(std::vector<CostsRow>& rows);

    /// True when the row opens something: a project, or a server of a project.
    bool isInteractive() const { return project.has_value() || (serverID && projectID); }
};

}  // namespace corvane
