// One evaluation of a large project: 1000 servers, each with an hour of metrics at 60-second steps
// and an agent snapshot of 4 disks and 20 containers, against the state of the polls before.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/AlertState.h"
#include "fernhold/engine/PollSnapshot.h"
#include "fernhold/engine/RuleEngine.h"
#include "fernhold/support/Calendar.h"

namespace {

using namespace fernhold;

// project() attaches its firewalls to the first 200 servers by id, so a smaller count would leave
// some of those ids without a server.
constexpr int serverCount = 1000;
// A fixed instant, on a full hour, keeps the input the same from run to run.
const Instant start = Instant(std::chrono::seconds(1777636800));

// Returns 61 points, oldest first, with both ends of the hour included. The offset runs from 0 to
// 10 and depends on the distance from the end, not on the clock: with base 40 and salt 1 the first
// value is 43 and the last 41. Polls a minute apart therefore end on the same value.
std::vector<MetricPoint> hourOf(Instant end, double base, int salt) {
    std::vector<MetricPoint> points;
    points.reserve(61);
    for (int i = 60; i >= 0; --i) {
        points.push_back(
            {end - TimeInterval(60.0 * i), base + static_cast<double>((i * 7 + salt) % 11)});
    }
    return points;
}

ServerMetrics metricsFor(Instant end, int i) {
    ServerMetrics metrics;
    metrics.start = end - TimeInterval(3600);
    metrics.end = end;
    // Must match the 60-second spacing of the points from hourOf().
    metrics.step = 60;
    // Every tenth server runs hot.
    metrics.series["cpu"] = hourOf(end, i % 10 == 0 ? 180 : 40, i);
    for (const char* name : {"disk.0.iops.read", "disk.0.iops.write", "disk.0.bandwidth.read",
                             "disk.0.bandwidth.write", "network.0.pps.in", "network.0.pps.out",
                             "network.0.bandwidth.in", "network.0.bandwidth.out"}) {
        metrics.series[name] = hourOf(end, 100, i);
    }
    return metrics;
}

// Each condition has its own divisor, so servers show different mixes of problems; server 0 meets
// every divisor test at once, while server 1 meets none.
AgentSnapshot agentFor(Instant now, int i) {
    AgentSnapshot snapshot;
    snapshot.version = "0.1.1";
    snapshot.time = now;
    snapshot.memory.total = 8'000'000'000;
    // Every seventh server has 5% of its memory available, the others 50%.
    snapshot.memory.available = i % 7 == 0 ? 400'000'000 : 4'000'000'000;
    for (const char* mount : {"/", "/var", "/data", "/boot"}) {
        AgentSnapshot::Disk disk;
        disk.mount = mount;
        disk.device = std::string("/dev/") + mount;
        disk.used = i % 13 == 0 ? 95 : 50;
        disk.available = 100 - disk.used;
        disk.total = 100;
        disk.inodesTotal = 1000;
        disk.inodesUsed = 100;
        snapshot.disks.push_back(disk);
    }
    snapshot.system.failedUnits =
        i % 17 == 0 ? std::vector<std::string>{"backup.service"} : std::vector<std::string>{};
    snapshot.system.rebootRequired = i % 5 == 0;
    // The docker value has to exist before the loop below appends containers through it.
    snapshot.docker = Docker{};
    for (int c = 0; c < 20; ++c) {
        AgentSnapshot::Container container;
        container.id = "c" + std::to_string(c);
        container.name = "service-" + std::to_string(c);
        container.state = (c == 3 && i % 9 == 0) ? "restarting" : "running";
        container.health = (c == 5 && i % 11 == 0) ? "unhealthy" : "healthy";
        // Container 7 reports 0 to 3 restarts depending on the server; the other containers report
        // none.
        container.restartsLastHour = c == 7 ? i % 4 : 0;
        snapshot.docker->containers.push_back(container);
    }
    return snapshot;
}

// Builds the whole project as one poll sees it. Ids and values depend on the index alone, and only
// the times move with `now`, so successive polls describe the same resources.
PollSnapshot project(Instant now) {
    PollSnapshot snapshot;
    snapshot.time = now;
    for (int i = 0; i < serverCount; ++i) {
        Server server;
        server.id = 100000 + i;
        server.name = "server-" + std::to_string(i);
        server.status = i % 50 == 0 ? ServerStatus::off : ServerStatus::running;
        server.serverType.cores = 2;
        // The remainder is the percentage of the included traffic used: server 42 has sent 42 of
        // 100 billion bytes. The LL suffix matters, since 3 billion already exceeds a 32-bit int.
        server.outgoingTraffic = (i % 100) * 1'000'000'000LL;
        server.ingoingTraffic = 0;
        server.includedTraffic = 100'000'000'000LL;
        snapshot.servers.push_back(server);
        snapshot.metrics[server.id] = metricsFor(now, i);
        snapshot.iopsBaseline[server.id] = 60;
        snapshot.agents[server.id] = AgentReport{agentFor(now, i), 0};

        ServerAction action;
        action.id = 500000 + i;
        action.command = i % 3 == 0 ? "stop_server" : "start_server";
        action.status = "success";
        // Server 0 has the most recent action, an hour before the poll; each later one started a
        // second earlier.
        action.started = now - TimeInterval(3600.0 + i);
        action.resources.push_back({server.id, "server"});
        snapshot.actions.push_back(action);
    }
    std::vector<Volume> volumes;
    for (int v = 0; v < 200; ++v) {
        Volume volume;
        volume.id = 700000 + v;
        volume.name = "volume-" + std::to_string(v);
        volumes.push_back(volume);
    }
    snapshot.volumes = volumes;
    std::vector<Firewall> firewalls;
    for (int f = 0; f < 20; ++f) {
        Firewall firewall;
        firewall.id = 800000 + f;
        firewall.name = "firewall-" + std::to_string(f);
        for (int r = 0; r < 5; ++r) {
            firewall.rules.push_back(
                {"in", "tcp", std::to_string(20 + r), {"10.0.0.0/8", "192.168.0.0/16"}, {}, {}});
        }
        for (int s = 0; s < 10; ++s) {
            firewall.appliedTo.push_back(
                {"server", Firewall::AppliedTo::ServerID{100000 + f * 10 + s}, std::nullopt});
        }
        firewalls.push_back(firewall);
    }
    snapshot.firewalls = firewalls;
    // Stands at 95% of the budget of 1000 that settings() sets.
    snapshot.costForecast = Decimal(950);
    return snapshot;
}

AlertSettings settings() {
    AlertSettings value = AlertSettings::defaults();
    for (auto& rule : value.rules) {
        rule.enabled = true;  // disk I/O too: every rule is judged
    }
    value.budget = Decimal(1000);
    return value;
}

void BM_EvaluateLargeProject(benchmark::State& state) {
    const RuleEngine engine(settings(), Calendar::utc());
    // The state after ten earlier polls: rising and firing tracks, an inventory, a newest action.
    AlertState memory;
    for (int poll = 0; poll < 10; ++poll) {
        // Every poll starts from the state the previous one returned, so these must run in time
        // order, one minute apart.
        memory = engine.evaluate(project(start + TimeInterval(60.0 * poll)), memory).state;
    }
    // The eleventh poll, one minute after the last of the ten, is built outside the timed loop.
    const PollSnapshot snapshot = project(start + TimeInterval(600));
    std::size_t events = 0;
    for (auto _ : state) {
        // The returned state is not stored back, so each iteration judges the same step from the
        // same memory.
        auto result = engine.evaluate(snapshot, memory);
        events = result.events.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["tracks"] = static_cast<double>(memory.tracks().size());
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_EvaluateLargeProject)->Unit(benchmark::kMillisecond);

}  // namespace
