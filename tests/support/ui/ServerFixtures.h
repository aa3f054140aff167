// Small records for the server list's tests and benchmark.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QUuid>

#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "fernhold/engine/FiringAlert.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"

namespace corvane::testing {

// Instants are counted in minutes from one fixed moment instead of the real clock, so records
// built by separate helpers share a time line and come out the same on every run: at(2) is 120
// seconds after at(0), and a negative count lies before it.
inline fernhold::Instant at(int minutes) {
    return fernhold::Instant(std::chrono::seconds(1'800'000'000) + std::chrono::minutes(minutes));
}

// A server whose type name and location are fixed, so that two of them differ only in what the
// caller passes.
inline fernhold::Server makeServer(std::int64_t id, const std::string& name,
                                   fernhold::ServerStatus status = fernhold::ServerStatus::running,
                                   double cores = 1) {
    fernhold::Server server;
    server.id = id;
    server.name = name;
    server.status = status;
    server.serverType.name = "cx22";
    server.serverType.cores = cores;
    server.location.name = "fsn1";
    server.location.city = "Falkenstein";
    server.location.country = "DE";
    return server;
}

/// One point per value, a minute apart, in the named series.
inline std::vector<fernhold::MetricPoint> series(const std::vector<double>& values) {
    std::vector<fernhold::MetricPoint> out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The index is the minute: {5, 7} gives 5 at at(0) and 7 at at(1).
        out.push_back(fernhold::MetricPoint{at(static_cast<int>(i)), values[i]});
    }
    return out;
}

/// One point per value, a minute apart, the last at `end`.
inline std::vector<fernhold::MetricPoint> seriesEndingAt(const std::vector<double>& values,
                                                         fernhold::Instant end) {
    std::vector<fernhold::MetricPoint> out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Three values fall 2, 1 and 0 minutes before `end`; with no values the loop is not
        // entered, so the unsigned subtraction cannot wrap.
        out.push_back(
            {end - std::chrono::minutes(static_cast<int>(values.size() - 1 - i)), values[i]});
    }
    return out;
}

// Metrics with one series per map entry; each begins at at(0), so points of equal index share an
// instant.
inline fernhold::ServerMetrics metricsWith(
    const std::map<std::string_view, std::vector<double>>& values) {
    fernhold::ServerMetrics metrics;
    for (const auto& [name, points] : values) {
        metrics.series[std::string(name)] = series(points);
    }
    return metrics;
}

// Metrics with the CPU series alone; an empty list still leaves that series present, without
// points.
inline fernhold::ServerMetrics cpuMetrics(const std::vector<double>& values) {
    return metricsWith({{fernhold::MetricSeries::cpu, values}});
}

// A sustained CPU alert that began `minute` minutes after at(0), by default the moment loadedData
// gives as its last update.
inline fernhold::FiringAlert firing(const std::string& id, fernhold::Severity severity,
                                    const std::string& title = "Alert", int minute = 0) {
    fernhold::FiringAlert alert;
    alert.id = id;
    alert.kind = fernhold::RuleKind::sustainedCPU;
    alert.severity = severity;
    alert.title = title;
    alert.since = at(minute);
    return alert;
}

/// A project with a fresh id and the name.
inline Project makeProject(const std::string& name) {
    Project out;
    out.id = QUuid::createUuid();
    out.name = name;
    return out;
}

/// A project's data after a first poll that found the servers.
inline ProjectData loadedData(std::vector<fernhold::Server> servers) {
    ProjectData data;
    data.servers = std::move(servers);
    data.lastUpdated = at(0);
    return data;
}

}  // namespace corvane::testing
