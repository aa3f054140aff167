// One refresh of a large project against a client that answers at once: the wall time of the
// whole refresh, and the CPU time the main thread spends on it (starting it, applying its result,
// and the event loop's own work in between). The main thread waits in a plain event loop, as the
// application's does, so its time is what the interface would lose to the poll.

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/ProjectPoller.h"
#include "fernhold/engine/AlertSettings.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"

#include "CoreBenchSupport.h"

namespace {

using corvane::bench::threadCpuMs;

using corvane::PollContext;
using corvane::ProjectPoller;
using corvane::testing::FakeHetznerClient;
using fernhold::Instant;

const Instant start = Instant(std::chrono::seconds(1'800'000'000));

std::shared_ptr<FakeHetznerClient> projectOf(int servers) {
    auto api = corvane::bench::fleetOf(servers, start);
    std::vector<fernhold::Volume> volumes;
    for (int i = 0; i < servers / 4; ++i) {
        fernhold::Volume v;
        v.id = 10'000 + i;
        v.name = "volume-" + std::to_string(i);
        v.server = i + 1;
        volumes.push_back(std::move(v));
    }
    api->setVolumes(std::move(volumes));
    return api;
}

PollContext contextAt(Instant now) {
    PollContext context;
    context.now = now;
    context.alertSettings = fernhold::AlertSettings::defaults();
    for (auto& rule : context.alertSettings.rules) {
        rule.enabled = true;  // the disk-I/O rule too: the first poll reads the week's baseline
    }
    return context;
}

/// Runs one refresh to its end; returns the main thread's CPU time in milliseconds.
double refreshOnce(ProjectPoller& poller, Instant now) {
    const double before = threadCpuMs();
    QEventLoop loop;
    auto done = poller.refresh(contextAt(now)).then(&loop, [&](const auto&) { loop.quit(); });
    if (!done.isFinished()) {
        loop.exec();
    }
    return threadCpuMs() - before;
}

/// A new poller's first refresh: server list, metrics, baseline, actions and resource lists.
void BM_FirstRefresh(benchmark::State& state) {
    auto api = projectOf(static_cast<int>(state.range(0)));
    double mainMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto poller = std::make_unique<ProjectPoller>(
            QUuid::createUuid(), fernhold::TokenAccess::readOnly, api, nullptr);
        state.ResumeTiming();
        mainMs += refreshOnce(*poller, start);
        state.PauseTiming();
        poller.reset();
        state.ResumeTiming();
    }
    state.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
}

/// The poll of every pass: server list and the hour's metrics, replacing the previous state.
void BM_SteadyRefresh(benchmark::State& state) {
    auto api = projectOf(static_cast<int>(state.range(0)));
    ProjectPoller poller(QUuid::createUuid(), fernhold::TokenAccess::readOnly, api, nullptr);
    refreshOnce(poller, start);
    double mainMs = 0;
    int pass = 0;
    for (auto _ : state) {
        // Always within 300 s of the first poll, so no throttled read comes due.
        mainMs += refreshOnce(poller, start + std::chrono::seconds(60 * (1 + pass++ % 4)));
    }
    state.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_FirstRefresh)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SteadyRefresh)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
