#pragma once

#include "fernhold/support/Decimal.h"

namespace corvane {

/// The colour of the status dot beside the tray icon.
enum class StatusDot { red, orange, green };

/// The CPU of the whole fleet: the busiest server's newest sample and the mean of all newest
/// samples, in percent.
struct FleetCPU {
    double busiest = 0;
    double average = 0;
    friend bool operator==(const FleetCPU&, const FleetCPU&) = default;
};

/// The month's costs over all projects.
struct ProjectsCost {
    fernhold::Decimal monthToDate;
    fernhold::Decimal forecast;
    friend bool operator==(const ProjectsCost&, const ProjectsCost&) = default;
};

}  // namespace corvane
