#pragma once

#include <QString>

#include <vector>

#include "corvane/core/ProjectData.h"
#include "corvane/kit/Theme.h"
#include "fernhold/engine/FiringAlert.h"

namespace corvane {

/// The short summary of a project's state in its header in the server list.
namespace projectsummary {

/// Empty without a poller or before its first completed poll; "n alert(s)" while alerts are
/// visible; else "n server(s)", with " · m not running" when some are not running.
QString summary(bool hasPoller, const ProjectData* data,
                const std::vector<fernhold::FiringAlert>& visibleAlerts);
/// Secondary without a poller or without alerts, else the colour of the worst alert.
ThemeColor summaryColor(bool hasPoller, const std::vector<fernhold::FiringAlert>& visibleAlerts);

}  // namespace projectsummary

}  // namespace corvane
