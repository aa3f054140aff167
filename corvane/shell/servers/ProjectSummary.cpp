/*
 * Derives a project's short state text and its colour from the poll data and the visible alerts.
 * The two functions share no state, so a caller passes both the same alerts to keep text and
 * colour in step.
 */
#include "corvane/shell/servers/ProjectSummary.h"

#include <algorithm>
#include <cstdint>

#include "corvane/kit/Format.h"
#include "corvane/kit/RowFacts.h"

namespace corvane::projectsummary {

QString summary(bool hasPoller, const ProjectData* data,
                const std::vector<fernhold::FiringAlert>& visibleAlerts) {
    // The null test must precede the read of `lastUpdated`.
    if (!hasPoller || data == nullptr || !data->lastUpdated) {
        return {};
    }
    if (!visibleAlerts.empty()) {
        return Format::counted(static_cast<std::int64_t>(visibleAlerts.size()),
                               QStringLiteral("alert"));
    }
    // Any status but running counts: of 5 servers with 2 stopped, `down` is 2.
    const auto down = std::count_if(data->servers.begin(), data->servers.end(), [](const auto& s) {
        return s.status != fernhold::ServerStatus::running;
    });
    QString out =
        Format::counted(static_cast<std::int64_t>(data->servers.size()), QStringLiteral("server"));
    if (down > 0) {
        out = Format::joined({out, QStringLiteral("%1 not running").arg(down)});
    }
    return out;
}

ThemeColor summaryColor(bool hasPoller, const std::vector<fernhold::FiringAlert>& visibleAlerts) {
    if (!hasPoller || visibleAlerts.empty()) {
        return ThemeColor::secondary;
    }
    // The list is not empty here, so `worst` can be dereferenced; this relies on worse severities
    // comparing greater.
    auto worst =
        std::max_element(visibleAlerts.begin(), visibleAlerts.end(),
                         [](const auto& a, const auto& b) { return a.severity < b.severity; });
    return severityColor(worst->severity);
}

}  // namespace corvane::projectsummary
