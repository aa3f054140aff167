#pragma once

#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

#include "corvane/core/ProjectAlert.h"
#include "corvane/core/ProjectData.h"
#include "corvane/kit/Theme.h"
#include "fernhold/engine/Severity.h"

namespace corvane {

/// The fleet card's texts, colour and CPU figure, from the projects in view and their alerts.
namespace fleetcard {

/// "1 server running", "All 3 servers running", or the down and alert parts joined by " · ".
QString headline(std::size_t servers, std::size_t down, std::size_t alerts);
/// The card's colour from its calm state and the worst severity of all alerts.
ThemeColor tint(bool calm, std::optional<fernhold::Severity> worst);
/// Whether an alert's subtitle starts with its project's name: unless the one project in view is
/// the selected one and the alert's own.
bool subtitleNamesProject(const ProjectAlert& alert, std::size_t scopeCount,
                          const std::optional<QUuid>& selectedID);
/// "Started 3:04 PM", after the project's name and " · " unless the one project in view is the
/// selected one and the alert's own.
QString subtitle(const ProjectAlert& alert, std::size_t scopeCount,
                 const std::optional<QUuid>& selectedID);
/// What the card counts of one project's data, copied out of it: a poll frees the data it
/// replaces, so the card keeps these values, never a pointer into the data.
struct ProjectFigures {
    std::size_t servers = 0;
    /// The servers that are not running.
    std::size_t down = 0;
    /// The newest CPU value of each server with metrics, in the servers' order.
    std::vector<double> cpu;
    friend bool operator==(const ProjectFigures&, const ProjectFigures&) = default;
};

/// The figures of one project's data.
ProjectFigures figures(const ProjectData& data);
/// The mean of the newest CPU value of every server with metrics; none without any.
std::optional<double> averageCPU(const std::vector<ProjectFigures>& reporting);

}  // namespace fleetcard

}  // namespace corvane
