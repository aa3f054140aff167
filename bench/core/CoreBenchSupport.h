#pragma once

// What the core's benchmarks share: the calling thread's CPU time and a fake provider whose
// servers all answer with an hour of metrics.

#include <time.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "support/core/FakeHetznerClient.h"

namespace corvane::bench {

/// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

/// An hour of samples a minute apart in each series a metrics answer carries.
inline fernhold::ServerMetrics hourOfMetrics(fernhold::Instant end) {
    fernhold::ServerMetrics metrics;
    metrics.start = end - std::chrono::hours(1);
    metrics.end = end;
    metrics.step = 60;
    for (const char* name :
         {"cpu", "disk.0.iops.read", "disk.0.iops.write", "disk.0.bandwidth.read",
          "disk.0.bandwidth.write", "network.0.pps.in", "network.0.pps.out",
          "network.0.bandwidth.in", "network.0.bandwidth.out"}) {
        auto& points = metrics.series[name];
        for (int i = 0; i < 60; ++i) {
            points.push_back({end - std::chrono::minutes(59 - i), 10.0 + i % 7});
        }
    }
    return metrics;
}

/// A fake provider with `servers` running servers (named in reverse of their numbers, so that
/// sorting has work to do), each answering with an hour of metrics ending at `now`.
inline std::shared_ptr<testing::FakeHetznerClient> fleetOf(int servers, fernhold::Instant now) {
    auto api = std::make_shared<testing::FakeHetznerClient>();
    std::vector<fernhold::Server> list;
    for (int i = 0; i < servers; ++i) {
        list.push_back(testing::cannedServer(i + 1, "node-" + std::to_string(servers - i)));
    }
    api->setServers(std::move(list));
    const auto metrics = hourOfMetrics(now);
    api->setMetricsHandler([metrics](const testing::FakeHetznerClient::Call&) { return metrics; });
    return api;
}

}  // namespace corvane::bench
