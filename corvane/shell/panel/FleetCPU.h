#pragma once

#include <optional>
#include <vector>

#include "corvane/core/ProjectData.h"

namespace corvane {

/// The CPU figure the fleet card shows for the projects in view.
namespace fleetcpu {

/// The mean of the newest CPU value of every server with metrics; none without any.
std::optional<double> averageCPU(const std::vector<const ProjectData*>& reporting);

}  // namespace fleetcpu

}  // namespace corvane
