#pragma once

#include <QString>

#include <optional>
#include <string_view>

#include "corvane/kit/Theme.h"
#include "fernhold/engine/FiringAlert.h"
#include "fernhold/engine/Severity.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// The colour of an alert severity: info, orange for a warning, red for a critical alert.
ThemeColor severityColor(fernhold::Severity severity);

/// Small derivations every view that shows a server shares.
namespace rowfacts {
/// The status dot: the alert's severity colour when there is one; else off for a stopped
/// server, green for a running one, orange for every other status.
ThemeColor statusColor(fernhold::ServerStatus status, const fernhold::FiringAlert* alert);
/// The status's raw value with its first letter upper-cased ("Running", "Off", "Migrating").
QString capitalizedStatus(fernhold::ServerStatus status);
/// The newest value of a series; absent without metrics or points.
std::optional<double> lastValue(const fernhold::ServerMetrics* metrics, std::string_view series);
/// The server type's name upper-cased, " · " and the place.
QString typeAndPlace(const fernhold::Server& server);
/// A percentage with no decimals: "57%".
QString percent(double value);
}  // namespace rowfacts

}  // namespace corvane
