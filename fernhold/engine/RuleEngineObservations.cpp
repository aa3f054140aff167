// The observations of one poll: the rules of each server that read the provider's data, then the
// agent rules, the storage boxes, the budget and the unexpected changes.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "fernhold/engine/RuleEngine.h"
#include "fernhold/engine/RuleEngineDetail.h"

namespace fernhold {

namespace {

using Level = RuleEngine::Level;
using Observation = RuleEngine::Observation;
using ruleEngineDetail::joined;
using ruleEngineDetail::level;
using ruleEngineDetail::serverIdentifier;

/// The readings kept by a window: their count, the first and last kept time in list order, and the
/// lowest value.
struct WindowSummary {
    std::size_t count = 0;
    Instant first{};
    Instant last{};
    double lowest = 0;
};

/// Summarises the points later than start and not later than now, in one pass.
WindowSummary summarise(const std::vector<MetricPoint>& points, Instant start, Instant now) {
    WindowSummary summary;
    for (const auto& point : points) {
        if (point.time <= start || point.time > now) {
            continue;
        }
        if (summary.count == 0) {
            summary.first = point.time;
            summary.lowest = point.value;
        } else {
            summary.lowest = std::min(summary.lowest, point.value);
        }
        summary.last = point.time;
        ++summary.count;
    }
    return summary;
}

/// Whether the kept readings, extended by one mean step past the last, cover 90 % of the window.
bool coversWindow(const WindowSummary& summary, double last) {
    if (summary.count < 2) {
        return false;
    }
    double span = secondsBetween(summary.first, summary.last);
    return 0.9 * last <= span + span / static_cast<double>(summary.count - 1);
}

/// The lowest reading of the window, when the window is present.
std::optional<double> lowestInWindow(const std::vector<MetricPoint>& points, double last,
                                     Instant now) {
    WindowSummary summary = summarise(points, now - TimeInterval(last), now);
    if (!coversWindow(summary, last)) {
        return std::nullopt;
    }
    return summary.lowest;
}

/// A multiple as the disk I/O title writes it: the shortest decimal form that reads back as the
/// same number, without exponent, grouping or trailing zeros, with "." whatever the locale.
std::string multipleText(double value) {
    char buffer[512];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) {
        return RuleEngine::wholeNumber(value);
    }
    return std::string(buffer, end);
}

/// The named series of the metrics, without copying it; null when the answer has none.
const std::vector<MetricPoint>* seriesOf(const ServerMetrics& metrics, const std::string& name) {
    auto found = metrics.series.find(name);
    return found == metrics.series.end() ? nullptr : &found->second;
}

const std::string cpuSeries(MetricSeries::cpu);
const std::string readSeries(MetricSeries::diskIOPSRead);
const std::string writeSeries(MetricSeries::diskIOPSWrite);

/// The lowest reading of the CPU window in percent of the whole server (the metrics' cpuPercent).
/// Dividing by the core count is monotonic, so the lowest quotient is the lowest reading divided.
std::optional<double> lowestCpuPercent(const ServerMetrics& metrics, double cores, double last,
                                       Instant now) {
    const auto* cpu = seriesOf(metrics, cpuSeries);
    if (!cpu) {
        return std::nullopt;
    }
    auto lowest = lowestInWindow(*cpu, last, now);
    if (lowest) {
        *lowest /= cores > 1 ? cores : 1;
    }
    return lowest;
}

/// The metrics' totalIOPS. Reads and writes normally come at the same instants, one each, and
/// are then added index by index; otherwise each read is matched by its instant.
std::vector<MetricPoint> totalIOPS(const ServerMetrics& metrics) {
    const auto* read = seriesOf(metrics, readSeries);
    const auto* write = seriesOf(metrics, writeSeries);
    if (!read) {
        return {};
    }
    if (!write) {
        return *read;
    }
    bool aligned = read->size() == write->size();
    for (std::size_t i = 0; aligned && i < read->size(); ++i) {
        aligned = (*read)[i].time == (*write)[i].time &&
                  (i == 0 || (*write)[i - 1].time < (*write)[i].time);
    }
    if (!aligned) {
        return ServerMetrics::sum(*read, *write);
    }
    std::vector<MetricPoint> total;
    total.reserve(read->size());
    for (std::size_t i = 0; i < read->size(); ++i) {
        total.push_back({(*read)[i].time, (*read)[i].value + (*write)[i].value});
    }
    return total;
}

bool isUserStop(const ServerAction& action) {
    return std::find(RuleEngine::userStopCommands.begin(), RuleEngine::userStopCommands.end(),
                     action.command) != RuleEngine::userStopCommands.end();
}

/// The newest action on each server: latest started, the first listed among equally new ones.
std::unordered_map<std::int64_t, const ServerAction*> newestActionPerServer(
    const std::vector<ServerAction>& actions) {
    std::unordered_map<std::int64_t, const ServerAction*> newest;
    for (const auto& action : actions) {
        for (const auto& resource : action.resources) {
            if (resource.type != "server") {
                continue;
            }
            auto [entry, inserted] = newest.try_emplace(resource.id, &action);
            if (!inserted && action.started > entry->second->started) {
                entry->second = &action;
            }
        }
    }
    return newest;
}

}  // namespace

std::optional<std::vector<MetricPoint>> RuleEngine::window(const std::vector<MetricPoint>& points,
                                                           double last, Instant now) {
    const Instant start = now - TimeInterval(last);
    if (!coversWindow(summarise(points, start, now), last)) {
        return std::nullopt;
    }
    std::vector<MetricPoint> kept;
    std::copy_if(points.begin(), points.end(), std::back_inserter(kept),
                 [&](const MetricPoint& point) { return point.time > start && point.time <= now; });
    return kept;
}

bool RuleEngine::stoppedByUser(const Server& server, const std::vector<ServerAction>& actions) {
    const ServerAction* newest = nullptr;
    for (const auto& action : actions) {
        if (action.targets(server.id) && (!newest || action.started > newest->started)) {
            newest = &action;
        }
    }
    return newest && isUserStop(*newest);
}

namespace {

using NewestActions = std::unordered_map<std::int64_t, const ServerAction*>;

/// How many observations a poll can make: at most four rules per server, and for each agent six
/// rules plus one per disk and container.
std::size_t observationsExpected(const PollSnapshot& snapshot) {
    std::size_t expected = snapshot.servers.size() * 4;
    for (const auto& [id, report] : snapshot.agents) {
        expected += 6;
        if (report.current) {
            expected += report.current->disks.size();
            if (report.current->docker) {
                expected += report.current->docker->containers.size();
            }
        }
    }
    return expected;
}

/// The server is not running, and not because its newest action was a stop by the user.
void observeServerDown(const AlertSettings& settings, const Server& server,
                       const NewestActions& newestActions, std::vector<Observation>& out) {
    if (!settings.rule(RuleKind::serverDown, server.id)) {
        return;
    }
    bool down = server.status != ServerStatus::running;
    if (down) {
        auto newest = newestActions.find(server.id);
        down = newest == newestActions.end() || !isUserStop(*newest->second);
    }
    out.push_back({serverIdentifier(RuleKind::serverDown, server.id), RuleKind::serverDown,
                   server.id, down ? Level::above : Level::below, Severity::critical,
                   joined({server.name, " is ", rawValue(server.status)})});
}

/// The rules that read the server's metrics: sustained CPU and disk I/O over its baseline.
void observeServerMetrics(const AlertSettings& settings, const PollSnapshot& snapshot,
                          const Server& server, const ServerMetrics& metrics,
                          std::vector<Observation>& out) {
    const Instant now = snapshot.time;
    const std::string& name = server.name;
    if (auto rule = settings.rule(RuleKind::sustainedCPU, server.id)) {
        if (auto lowest = lowestCpuPercent(metrics, server.serverType.cores, rule->duration, now)) {
            out.push_back(
                {serverIdentifier(RuleKind::sustainedCPU, server.id), RuleKind::sustainedCPU,
                 server.id, level(*lowest, rule->threshold, 5), Severity::warning,
                 joined({name, " CPU above ", RuleEngine::wholeNumber(rule->threshold), "% for ",
                         RuleEngine::wholeNumber(rule->duration / 60), " min"})});
        }
    }
    auto baseline = snapshot.iopsBaseline.find(server.id);
    if (baseline == snapshot.iopsBaseline.end() || !(baseline->second > 0)) {
        return;
    }
    if (auto rule = settings.rule(RuleKind::diskIO, server.id)) {
        auto iops = totalIOPS(metrics);
        if (auto lowest = lowestInWindow(iops, rule->duration, now)) {
            double limit = rule->threshold * baseline->second;
            out.push_back({serverIdentifier(RuleKind::diskIO, server.id), RuleKind::diskIO,
                           server.id, level(*lowest, limit, limit * 0.1), Severity::warning,
                           joined({name, " disk I/O above ", multipleText(rule->threshold),
                                   "\u00D7 its 7-day median"})});
        }
    }
}

/// The share of the included traffic the server used.
void observeServerTraffic(const AlertSettings& settings, const Server& server,
                          std::vector<Observation>& out) {
    auto fraction = server.trafficFraction();
    if (!fraction) {
        return;
    }
    if (auto rule = settings.rule(RuleKind::trafficQuota, server.id)) {
        out.push_back({serverIdentifier(RuleKind::trafficQuota, server.id), RuleKind::trafficQuota,
                       server.id, level(*fraction, rule->threshold, 0.02), Severity::warning,
                       joined({server.name, " used ", RuleEngine::wholeNumber(*fraction * 100),
                               "% of its included traffic"})});
    }
}

/// Each storage box: critical when its forecast says full sooner than the rule's days, else by
/// its used share.
void observeStorageBoxes(const AlertSettings& settings, const PollSnapshot& snapshot,
                         std::vector<Observation>& out) {
    if (!snapshot.storageBoxes) {
        return;
    }
    auto rule = settings.rule(RuleKind::storageBox);
    if (!rule) {
        return;
    }
    for (const auto& box : *snapshot.storageBoxes) {
        std::string id = serverIdentifier(RuleKind::storageBox, box.id);
        auto forecast = snapshot.storageForecasts.find(box.id);
        if (rule->secondaryThreshold && forecast != snapshot.storageForecasts.end() &&
            forecast->second.daysUntilFull < *rule->secondaryThreshold) {
            out.push_back({std::move(id), RuleKind::storageBox, std::nullopt, Level::above,
                           Severity::critical,
                           box.name + " full in about " +
                               RuleEngine::wholeNumber(std::ceil(forecast->second.daysUntilFull)) +
                               " days"});
            continue;
        }
        double used = box.usedFraction();
        out.push_back({std::move(id), RuleKind::storageBox, std::nullopt,
                       level(used, rule->threshold, 0.03), Severity::critical,
                       box.name + " is " + RuleEngine::wholeNumber(used * 100) + "% full"});
    }
}

/// The month's forecast over a budget above zero.
void observeBudget(const AlertSettings& settings, const PollSnapshot& snapshot,
                   std::vector<Observation>& out) {
    if (!snapshot.costForecast || !settings.budget || !(*settings.budget > Decimal(0)) ||
        !settings.rule(RuleKind::budget)) {
        return;
    }
    double ratio = (*snapshot.costForecast / *settings.budget).toDouble();
    Level budgetLevel = ratio > 1 ? Level::above : ratio > 0.97 ? Level::band : Level::below;
    out.push_back({std::string(rawValue(RuleKind::budget)), RuleKind::budget, std::nullopt,
                   budgetLevel, Severity::info, "Forecast is above your monthly budget"});
}

}  // namespace

std::vector<RuleEngine::Observation> RuleEngine::observe(const PollSnapshot& snapshot,
                                                         const AlertState& previous) const {
    std::vector<Observation> observations;
    observations.reserve(observationsExpected(snapshot));

    // The same choice as stoppedByUser, made for every server in one pass over the actions.
    const auto newestActions = newestActionPerServer(snapshot.actions);
    for (const auto& server : snapshot.servers) {
        observeServerDown(settings_, server, newestActions, observations);
        if (auto metrics = snapshot.metrics.find(server.id); metrics != snapshot.metrics.end()) {
            observeServerMetrics(settings_, snapshot, server, metrics->second, observations);
        }
        observeServerTraffic(settings_, server, observations);
    }
    for (const auto& server : snapshot.servers) {
        auto report = snapshot.agents.find(server.id);
        if (report != snapshot.agents.end()) {
            observeAgent(report->second, server, snapshot.time, observations);
        }
    }
    observeStorageBoxes(settings_, snapshot, observations);
    observeBudget(settings_, snapshot, observations);
    if (settings_.rule(RuleKind::unexpectedChange)) {
        auto changed = changes(snapshot, previous);
        std::move(changed.begin(), changed.end(), std::back_inserter(observations));
    }
    return observations;
}

}  // namespace fernhold
