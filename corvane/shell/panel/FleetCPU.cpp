/*
 * Averages the latest CPU value of each server that has one, across the projects given; servers
 * without metrics or points are left out instead of counting as zero.
 */
#include "corvane/shell/panel/FleetCPU.h"

namespace corvane::fleetcpu {

std::optional<double> averageCPU(const std::vector<const ProjectData*>& reporting) {
    double sum = 0;
    int count = 0;
    for (const ProjectData* data : reporting) {
        for (const auto& server : data->servers) {
            auto found = data->metrics.find(server.id);
            if (found == data->metrics.end()) {
                continue;
            }
            const auto points = found->second.cpuPercent(server.serverType.cores);
            if (!points.empty()) {
                sum += points.back().value;
                ++count;
            }
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    // Servers weigh the same whatever their project: 10 and 20 in one and 60 in another give 30.
    return sum / count;
}

}  // namespace corvane::fleetcpu
