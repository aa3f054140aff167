/*
 * Turns counts, alerts and one project's data into the values the card shows, through functions
 * that keep no state. figures() first reduces a project's data to plain numbers, and averageCPU()
 * then needs those numbers alone.
 */
#include "corvane/shell/panel/FleetCard.h"

#include <QStringList>

#include <cstdint>

#include "corvane/kit/Format.h"
#include "corvane/kit/RowFacts.h"

namespace corvane::fleetcard {

using fernhold::Severity;

QString headline(std::size_t servers, std::size_t down, std::size_t alerts) {
    if (down == 0 && alerts == 0) {
        if (servers == 1) {
            return QStringLiteral("1 server running");
        }
        return QStringLiteral("All %1 servers running").arg(servers);
    }
    // A part appears only for a count above zero: 1 down and 2 alerts give "1 not running · 2
    // alerts", 0 down and 2 alerts just "2 alerts".
    QStringList parts;
    if (down >= 1) {
        parts << QStringLiteral("%1 not running").arg(down);
    }
    if (alerts >= 1) {
        parts << Format::counted(static_cast<std::int64_t>(alerts), QStringLiteral("alert"));
    }
    return Format::joined(parts);
}

ThemeColor tint(bool calm, std::optional<Severity> worst) {
    // An alert decides the colour even on a calm card, as a lone info alert does. Without alerts,
    // not calm means a server is down.
    if (!worst) {
        return calm ? ThemeColor::green : ThemeColor::orange;
    }
    return severityColor(*worst);
}

bool subtitleNamesProject(const ProjectAlert& alert, std::size_t scopeCount,
                          const std::optional<QUuid>& selectedID) {
    // An empty selectedID equals no id, so without a selection the name stays.
    return !(scopeCount == 1 && selectedID == alert.project.id);
}

QString subtitle(const ProjectAlert& alert, std::size_t scopeCount,
                 const std::optional<QUuid>& selectedID) {
    const QString started = QStringLiteral("Started ") +
                            Format::shortTime(Format::localDateTime(alert.alert.since).time());
    if (!subtitleNamesProject(alert, scopeCount, selectedID)) {
        return started;
    }
    return Format::joined({QString::fromStdString(alert.project.name), started});
}

ProjectFigures figures(const ProjectData& data) {
    ProjectFigures out;
    out.servers = data.servers.size();
    for (const auto& server : data.servers) {
        if (server.status != fernhold::ServerStatus::running) {
            ++out.down;
        }
        // A server without metrics or points still counts above but adds nothing to cpu, which can
        // therefore be shorter than servers.
        auto found = data.metrics.find(server.id);
        if (found == data.metrics.end()) {
            continue;
        }
        const auto points = found->second.cpuPercent(server.serverType.cores);
        if (!points.empty()) {
            out.cpu.push_back(points.back().value);
        }
    }
    return out;
}

// Weighs servers alike, not projects: {10, 20} and {60} give 90 / 3 = 30, not the 37.5 of
// averaging 15 and 60.
std::optional<double> averageCPU(const std::vector<ProjectFigures>& reporting) {
    double sum = 0;
    int count = 0;
    for (const ProjectFigures& project : reporting) {
        for (const double value : project.cpu) {
            sum += value;
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return sum / count;
}

}  // namespace corvane::fleetcard
