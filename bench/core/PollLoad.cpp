// The whole core under load over the real transport: the monitor, its pollers and the agent store
// poll N projects against a stand-in for the provider's API on a loopback TLS server (in a process
// of its own, so that its work is not counted here), K times. After each pass it prints the
// process's CPU time for the pass (user + system), the wall time, the threads of the process,
// the TCP connections open to the server and those opened during the pass, and resident memory.
//
//   PollLoad [--projects=60,5,0] [--polls=30] [--step=60] [--pause=0.5] [--http2] [--lifelike]
//
// --projects  servers of each project
// --lifelike  fleets as real ones are (see LoopbackProvider): hostile names, servers off and
//             starting, CPU and traffic alerts firing; with --seed-app also a budget for each
//             project and the tray readout showing the busiest CPU
// --polls     passes to run
// --step      seconds the core's clock moves between passes (the poll interval it sees)
// --pause     real seconds to wait between passes (connections age in real time)
// --http2     put nghttpx before the server, so that HTTP/2 is offered
// --max-cpu-ms, --max-wall-ms, --max-threads, --max-open, --max-new, --max-rss-mb, --max-growth-mb
//             figures to hold (mean CPU of the passes after the first, the longest of those
//             passes in real time, threads and open
//             connections after any pass, connections opened after the first pass, resident
//             memory after the last pass, growth per pass from pass 10); the exit status is 1
//             when one does not
//
// Two helpers for running the built application against the same stand-in (see
// bench/app-load-under-xvfb.sh):
//   PollLoad --serve --port=443 --certificate-out=FILE [--projects=...]
//       serves the stand-in in the foreground, with a certificate for the provider's API hosts,
//       until its standard input closes
//   PollLoad --seed-app [--projects=...]
//       stores the projects and their tokens in the application's defaults file and keyring
//
// Only loopback addresses are used. Bounded: every pass must end within a minute.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MonitorLoop.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/IoPool.h"
#include "corvane/platform/SecretStore.h"
#include "fernhold/client/CurlTransport.h"
#include "support/LoopbackProvider.h"
#include "support/LoopbackServer.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"

namespace {

using corvane::Monitor;
using corvane::ProjectPoller;
using corvane::bench::loopTimer;
using corvane::bench::startNextPass;
using fernhold::testing::Http2Front;
using fernhold::testing::LoopbackProvider;
using fernhold::testing::LoopbackServer;

struct LoadOptions {
    std::vector<int> projects{60, 5, 0};
    int polls = 30;
    int step = 60;
    double pause = 0.5;
    bool http2 = false;
    bool lifelike = false;
    bool serve = false;
    bool seedApp = false;
    int port = 0;
    std::string certificateOut;
    std::map<std::string, double> limits;
};

std::string loadToken(std::size_t project) {
    return "load-" + std::to_string(project);
}

/// Runs the stand-in server in a child process; returns "<base URL> <certificate file> <port>"
/// and keeps the child until `keep` is closed.
std::string startServerProcess(const LoadOptions& options, int& keep, pid_t& child) {
    int up[2];
    int down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    child = ::fork();
    if (child == 0) {
        ::close(up[0]);
        ::close(down[1]);
        {
            std::map<std::string, int> fleet;
            for (std::size_t i = 0; i < options.projects.size(); ++i) {
                fleet[loadToken(i)] = options.projects[i];
            }
            LoopbackProvider provider(fleet, options.lifelike);
            LoopbackServer::Options serverOptions;
            serverOptions.scheme =
                options.http2 ? LoopbackServer::Scheme::http : LoopbackServer::Scheme::https;
            // A front that keeps idle connections longer than the client does.
            serverOptions.idleConnectionTimeout = std::chrono::seconds(300);
            // Enough for a client that opens a connection per request in flight.
            serverOptions.workers = 256;
            LoopbackServer server(serverOptions,
                                  [&](httplib::Server& routes) { provider.install(routes); });
            std::unique_ptr<Http2Front> front;
            std::string base = server.url("/v1");
            std::string certificate = server.certificateFile();
            if (options.http2) {
                const std::string backend = server.url("");
                front =
                    std::make_unique<Http2Front>(std::stoi(backend.substr(backend.rfind(':') + 1)));
                base = front->url("/v1");
                certificate = front->certificateFile();
            }
            const std::string port =
                base.substr(base.rfind(':') + 1, base.find("/v1") - base.rfind(':') - 1);
            const std::string line = base + " " + certificate + " " + port + "\n";
            if (::write(up[1], line.data(), line.size()) < 0) {
                std::_Exit(1);
            }
            char byte = 0;
            while (::read(down[0], &byte, 1) > 0) {
            }
        }
        std::_Exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    keep = down[1];
    std::string line;
    char ch = 0;
    while (::read(up[0], &ch, 1) == 1 && ch != '\n') {
        line.push_back(ch);
    }
    ::close(up[0]);
    return line;
}

double processCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

int threadCount() {
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(tasks);
    }
    return count;
}

/// What the allocator's heaps hold: the bytes in use, and those free but kept.
std::pair<double, double> heapMb() {
    const struct mallinfo2 info = ::mallinfo2();
    return {static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0,
            static_cast<double>(info.fordblks) / 1048576.0};
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

/// Local ports of this machine's established TCP connections to the server's port. Only this
/// process talks to it.
std::set<int> connectionsTo(int serverPort) {
    std::set<int> ports;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string remote;
        std::string state;
        fields >> slot >> local >> remote >> state;
        const int remotePort = std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16);
        if (remotePort == serverPort && state == "01") {
            ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
        }
    }
    return ports;
}

class LoadRig {
public:
    LoadRig(const LoadOptions& options, const std::string& base, const std::string& certificate) {
        clock->set(std::chrono::time_point_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now()));
        store = std::make_unique<corvane::ProjectStore>(defaults, corvane::Keychain(secrets),
                                                        nullptr, clock);
        settings = std::make_unique<corvane::SettingsStore>(defaults);
        // The driver starts every pass itself; the loop's own timer never fires during a run.
        auto value = settings->value();
        value.pollInterval = 86'400;
        settings->setValue(value);
        for (std::size_t i = 0; i < options.projects.size(); ++i) {
            QUuid id = corvane::testing::resultOf(store->add(
                "project-" + std::to_string(i), loadToken(i), fernhold::TokenAccess::readOnly));
            tokens[id] = loadToken(i);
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
        // As in the application: one transport for every provider client.
        auto transport = std::make_shared<fernhold::CurlTransport>(certificate);
        services.makePoller = [this, base, transport](const QUuid& project,
                                                      const std::string& token,
                                                      fernhold::TokenAccess access) {
            auto client =
                std::make_shared<fernhold::testing::RedirectedClient>(base, token, transport);
            return std::make_shared<ProjectPoller>(project, access, client, nullptr, clock);
        };
        monitor = std::make_unique<Monitor>(*store, *settings, std::move(services));
    }

    /// Runs the event loop until the pass under way has ended; false after a minute.
    bool waitForPass() {
        bool late = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&late] { late = true; });
        limit.start(std::chrono::minutes(1));
        while (!late && (monitor->readingTokens() || !loopTimer(*monitor).isActive())) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return !late;
    }

    std::shared_ptr<corvane::testing::ManualClock> clock =
        std::make_shared<corvane::testing::ManualClock>();
    std::shared_ptr<corvane::testing::MemoryDefaults> defaults =
        std::make_shared<corvane::testing::MemoryDefaults>();
    std::shared_ptr<corvane::testing::MemorySecretStore> secrets =
        std::make_shared<corvane::testing::MemorySecretStore>();
    std::map<QUuid, std::string> tokens;
    std::unique_ptr<corvane::ProjectStore> store;
    std::unique_ptr<corvane::SettingsStore> settings;
    std::unique_ptr<Monitor> monitor;
};

void waitReal(double seconds) {
    if (seconds <= 0) {
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

/// Waits until no task runs on the I/O pool, at most ten seconds. (The pool's waitForDone would
/// also end its threads, which a running application never does.)
void waitForIdlePool() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (corvane::ioPool().activeThreadCount() > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

LoadOptions parseLoadOptions(int argc, char** argv) {
    LoadOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&](const char* name) -> const char* {
            const std::size_t length = std::strlen(name);
            return argument.compare(0, length, name) == 0 ? argv[i] + length : nullptr;
        };
        if (const char* v = value("--projects=")) {
            options.projects.clear();
            std::stringstream list(v);
            std::string item;
            while (std::getline(list, item, ',')) {
                options.projects.push_back(std::stoi(item));
            }
        } else if (const char* v = value("--polls=")) {
            options.polls = std::max(1, std::atoi(v));
        } else if (const char* v = value("--step=")) {
            options.step = std::atoi(v);
        } else if (const char* v = value("--pause=")) {
            options.pause = std::atof(v);
        } else if (argument == "--http2") {
            options.http2 = true;
        } else if (argument == "--lifelike") {
            options.lifelike = true;
        } else if (argument == "--serve") {
            options.serve = true;
        } else if (argument == "--seed-app") {
            options.seedApp = true;
        } else if (const char* v = value("--port=")) {
            options.port = std::atoi(v);
        } else if (const char* v = value("--certificate-out=")) {
            options.certificateOut = v;
        } else if (argument.rfind("--max-", 0) == 0 && argument.find('=') != std::string::npos) {
            const auto equals = argument.find('=');
            options.limits[argument.substr(2, equals - 2)] = std::atof(argv[i] + equals + 1);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            std::exit(2);
        }
    }
    return options;
}

/// The stand-in in the foreground, for the application: its certificate names the provider's API
/// hosts, which the caller points at 127.0.0.1.
int serve(const LoadOptions& options) {
    std::map<std::string, int> fleet;
    for (std::size_t i = 0; i < options.projects.size(); ++i) {
        fleet[loadToken(i)] = options.projects[i];
    }
    LoopbackProvider provider(fleet, options.lifelike);
    LoopbackServer::Options serverOptions;
    serverOptions.certificateNames = {"DNS:api.hetzner.cloud", "DNS:api.hetzner.com"};
    serverOptions.idleConnectionTimeout = std::chrono::seconds(300);
    serverOptions.workers = 256;
    serverOptions.port = options.port;
    LoopbackServer server(serverOptions,
                          [&](httplib::Server& routes) { provider.install(routes); });
    {
        std::ifstream in(server.certificateFile());
        std::ofstream out(options.certificateOut);
        out << in.rdbuf();
    }
    std::printf("serving %s\n", server.url("/v1").c_str());
    std::fflush(stdout);
    char byte = 0;
    while (::read(0, &byte, 1) > 0) {
    }
    std::printf("requests answered: %d\n", provider.requests());
    return 0;
}

/// The projects in the application's own defaults file and keyring.
int seedApp(int argc, char** argv, const LoadOptions& options) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    auto defaults = std::make_shared<corvane::JsonFileDefaults>();
    corvane::ProjectStore store(defaults, corvane::Keychain(corvane::makeSystemSecretStore()),
                                nullptr);
    for (std::size_t i = 0; i < options.projects.size(); ++i) {
        // Each add stores its token on the keyring's thread: wait for it, or the application
        // ends under it.
        try {
            corvane::testing::resultOf(store.add("project-" + std::to_string(i), loadToken(i),
                                                 fernhold::TokenAccess::readOnly),
                                       std::chrono::seconds(30));
        } catch (const std::exception& e) {
            std::printf("project-%zu not stored: %s\n", i, e.what());
            return 1;
        }
    }
    if (options.lifelike) {
        for (const auto& project : store.projects()) {
            store.update(project.id,
                         [](corvane::Project& stored) { stored.budget = fernhold::Decimal(250); });
        }
        corvane::SettingsStore settings(defaults);
        settings.modify(
            [](corvane::AppSettings& value) { value.readout = corvane::MenuBarReadout::cpu; });
    }
    std::printf("%zu projects stored in %s\n", options.projects.size(),
                defaults->path().toStdString().c_str());
    return 0;
}

bool holds(const LoadOptions& options, const char* name, double value) {
    auto limit = options.limits.find(name);
    if (limit == options.limits.end() || value <= limit->second) {
        return true;
    }
    std::printf("NOT HELD: %s is %.2f, at most %.2f\n", name, value, limit->second);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const LoadOptions options = parseLoadOptions(argc, argv);
    if (options.serve) {
        return serve(options);
    }
    if (options.seedApp) {
        return seedApp(argc, argv, options);
    }
    // The server process starts before this one has any thread.
    int keep = -1;
    pid_t child = -1;
    std::istringstream started(startServerProcess(options, keep, child));
    std::string base;
    std::string certificate;
    int port = 0;
    started >> base >> certificate >> port;
    if (base.empty()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }

    QCoreApplication app(argc, argv);
    const double startCpu = processCpuMs();
    LoadRig rig(options, base, certificate);
    std::printf(
        "pass  cpu_ms  wall_ms  threads  open_conns  new_conns  rss_mb  used_mb  free_mb  "
        "problem\n");
    std::set<int> seen;
    std::vector<double> cpu;
    std::vector<double> rss;
    int mostThreads = 0;
    double longestWall = 0;
    int mostOpen = 0;
    int openedAfterFirst = 0;
    int status = 0;
    for (int pass = 1; pass <= options.polls; ++pass) {
        const double cpuBefore = pass == 1 ? startCpu : processCpuMs();
        const auto wallBefore = std::chrono::steady_clock::now();
        if (pass > 1) {
            rig.clock->advance(std::chrono::seconds(options.step));
            startNextPass(*rig.monitor);
        }
        if (!rig.waitForPass()) {
            std::fprintf(stderr, "pass %d did not end within a minute\n", pass);
            status = 1;
            break;
        }
        const double cpuMs = processCpuMs() - cpuBefore;
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore)
                .count();
        // Let the pool finish freeing the previous state (and giving its pages back) before
        // looking; on a busy machine that takes longer than any fixed wait.
        waitForIdlePool();
        const auto open = connectionsTo(port);
        int opened = 0;
        for (int local : open) {
            opened += seen.insert(local).second ? 1 : 0;
        }
        const int threads = threadCount();
        const double mb = residentMb();
        const auto [used, kept] = heapMb();
        const auto problem = rig.monitor->problem();
        std::printf("%4d  %6.1f  %7.1f  %7d  %10zu  %9d  %6.1f  %7.1f  %7.1f  %s\n", pass, cpuMs,
                    wallMs, threads, open.size(), opened, mb, used, kept,
                    problem ? problem->toStdString().c_str() : "-");
        std::fflush(stdout);
        cpu.push_back(cpuMs);
        rss.push_back(mb);
        mostThreads = std::max(mostThreads, threads);
        longestWall = pass > 1 ? std::max(longestWall, wallMs) : longestWall;
        mostOpen = std::max(mostOpen, static_cast<int>(open.size()));
        openedAfterFirst += pass > 1 ? opened : 0;
        waitReal(options.pause);
    }
    if (!cpu.empty()) {
        std::vector<double> steady(cpu.begin() + (cpu.size() > 1 ? 1 : 0), cpu.end());
        std::sort(steady.begin(), steady.end());
        double mean = 0;
        for (double v : steady) {
            mean += v / static_cast<double>(steady.size());
        }
        std::printf("\nfirst pass (launch included): %.1f ms CPU\n", cpu.front());
        std::printf("later passes: mean %.1f ms, median %.1f ms, max %.1f ms CPU\n", mean,
                    steady[steady.size() / 2], steady.back());
        std::printf("longest of the later passes: %.1f ms\n", longestWall);
        std::printf("threads between passes: at most %d\n", mostThreads);
        std::printf("connections: at most %d open, %d opened after the first pass\n", mostOpen,
                    openedAfterFirst);
        const std::size_t tenth = std::min<std::size_t>(9, rss.size() - 1);
        const double growth =
            rss.size() > tenth + 1
                ? (rss.back() - rss[tenth]) / static_cast<double>(rss.size() - tenth - 1)
                : 0.0;
        std::printf("resident: %.1f MB after pass %zu, %.1f MB after pass %zu (%+.2f MB/pass)\n",
                    rss[tenth], tenth + 1, rss.back(), rss.size(), growth);
        bool held = holds(options, "max-cpu-ms", mean);
        held = holds(options, "max-wall-ms", longestWall) && held;
        held = holds(options, "max-threads", mostThreads) && held;
        held = holds(options, "max-open", mostOpen) && held;
        held = holds(options, "max-new", openedAfterFirst) && held;
        held = holds(options, "max-rss-mb", rss.back()) && held;
        held = holds(options, "max-growth-mb", growth) && held;
        if (!held) {
            status = 1;
        }
    }
    rig.monitor.reset();
    ::close(keep);
    ::waitpid(child, nullptr, 0);
    return status;
}
