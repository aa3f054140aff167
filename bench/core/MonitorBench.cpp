// One pass of the monitor's poll loop over five projects of 200 servers each, against fake
// provider clients that answer at once: the wall time of the whole pass, and the CPU time the
// main thread spends on it (starting every poll, the agent store's step, applying each result,
// notifications and uptime, and the event loop's own work in between).
//
// With --idle=SECONDS the program instead runs a monitor of three projects headless for that long
// and exits, so that its wake-ups can be counted from outside (strace -f -c).

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MonitorLoop.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/core/UptimeStore.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"

#include "CoreBenchSupport.h"

namespace {

using corvane::bench::loopTimer;
using corvane::bench::startNextPass;
using corvane::bench::threadCpuMs;

using corvane::Monitor;
using corvane::ProjectPoller;
using corvane::testing::FakeHetznerClient;
using fernhold::Instant;

std::shared_ptr<FakeHetznerClient> providerOf(int servers, Instant now) {
    auto api = corvane::bench::fleetOf(servers, now);
    fernhold::Pricing pricing;
    pricing.currency = "EUR";
    api->setPricing(pricing);
    return api;
}

/// A monitor over in-memory stores and fake clients, with `projects` stored projects.
class Rig {
public:
    Rig(int projects, int servers) {
        store = std::make_unique<corvane::ProjectStore>(defaults, corvane::Keychain(secrets),
                                                        nullptr, clock);
        settings = std::make_unique<corvane::SettingsStore>(defaults);
        for (int i = 0; i < projects; ++i) {
            const std::string name = "project-" + std::to_string(i);
            QUuid id = corvane::testing::resultOf(
                store->add(name, "token-" + name, fernhold::TokenAccess::readOnly));
            apis[id] = providerOf(servers, clock->now());
        }
        Monitor::Services services;
        services.notifications = std::make_shared<corvane::testing::FakeDesktopNotifications>();
        services.folder = std::make_shared<corvane::testing::MemoryDataFolder>();
        services.defaults = defaults;
        services.secrets = secrets;
        services.agentConnector = std::make_shared<corvane::testing::FakeAgentClient>();
        services.sleepWatcher = std::make_shared<corvane::testing::FakeSleepWatcher>();
        services.ownerAuth = std::make_shared<corvane::testing::FakeOwnerAuth>();
        services.clock = clock;
        services.makePoller = [this](const QUuid& project, const std::string&,
                                     fernhold::TokenAccess access) {
            return std::make_shared<ProjectPoller>(project, access, apis.at(project), nullptr,
                                                   clock);
        };
        monitor = std::make_unique<Monitor>(*store, *settings, std::move(services));
        waitForPass();
    }

    /// Runs the event loop until the pass under way has ended and the loop waits on its timer.
    void waitForPass() {
        while (monitor->readingTokens() || !loopTimer(*monitor).isActive()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    std::shared_ptr<corvane::testing::ManualClock> clock =
        std::make_shared<corvane::testing::ManualClock>();
    std::shared_ptr<corvane::testing::MemoryDefaults> defaults =
        std::make_shared<corvane::testing::MemoryDefaults>();
    std::shared_ptr<corvane::testing::MemorySecretStore> secrets =
        std::make_shared<corvane::testing::MemorySecretStore>();
    std::map<QUuid, std::shared_ptr<FakeHetznerClient>> apis;
    std::unique_ptr<corvane::ProjectStore> store;
    std::unique_ptr<corvane::SettingsStore> settings;
    std::unique_ptr<Monitor> monitor;
};

/// The pass of every interval once all projects were read: server lists and the hour's metrics,
/// the rule engine, uptime and the views' values read once, as the tray does after a pass.
void BM_PollPass(benchmark::State& state) {
    Rig rig(5, static_cast<int>(state.range(0)));
    double mainMs = 0;
    int pass = 0;
    for (auto _ : state) {
        // Always within 300 s of the first poll, so no throttled read comes due.
        rig.clock->advance(std::chrono::seconds(pass++ % 4 == 3 ? -180 : 60));
        const double before = threadCpuMs();
        startNextPass(*rig.monitor);
        rig.waitForPass();
        benchmark::DoNotOptimize(rig.monitor->menuDot());
        benchmark::DoNotOptimize(rig.monitor->readoutText());
        mainMs += threadCpuMs() - before;
    }
    state.counters["main_ms"] = benchmark::Counter(mainMs, benchmark::Counter::kAvgIterations);
}

/// The views' values over the same fleet, read once each.
void BM_Aggregates(benchmark::State& state) {
    Rig rig(5, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.monitor->allAlerts());
        benchmark::DoNotOptimize(rig.monitor->fleetCPU());
        benchmark::DoNotOptimize(rig.monitor->allProjectsCost());
        benchmark::DoNotOptimize(rig.monitor->menuDot());
        benchmark::DoNotOptimize(rig.monitor->problem());
    }
}

BENCHMARK(BM_PollPass)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Aggregates)->Arg(200)->Unit(benchmark::kMillisecond);

/// A headless monitor of three projects, left alone for `seconds`.
int runIdle(int seconds) {
    Rig rig(3, 20);
    QTimer::singleShot(std::chrono::seconds(seconds), QCoreApplication::instance(),
                       &QCoreApplication::quit);
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle=", 7) == 0) {
            return runIdle(std::atoi(argv[i] + 7));
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
