// The server list with 1000 servers in 5 projects on the offscreen platform: building it the
// first time, and applying one poll in which every server's CPU moves.
//
// With --render=DIR it instead writes pictures of a small list and headline, light and dark, to
// DIR for a look by eye.
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPalette>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "corvane/kit/AppearancePalette.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "corvane/shell/servers/ServerList.h"
#include "tests/support/ui/ServerFixtures.h"

#include "UiBenchMain.h"

namespace {

using namespace corvane;
using fernhold::ServerStatus;
using fernhold::Severity;

// Fleet holds the benchmarks' data, and state() arranges it into sections that ServerList::plan
// turns into what a list applies. buildList plans and applies to a new list in each iteration,
// while pollUpdate keeps one list and changes the samples beneath it between applies. The pictures
// come from render, which sets up its own small projects and passes them through the same plan and
// apply, next to a headline.
constexpr int projectCount = 5;
constexpr int serversPerProject = 200;

// The three vectors run in parallel: index i in each belongs to the same project, and state()
// relies on that.
struct Fleet {
    std::vector<Project> projects;
    std::vector<ProjectData> data;
    std::vector<std::vector<fernhold::FiringAlert>> alerts;

    Fleet() {
        for (int p = 0; p < projectCount; ++p) {
            Project project;
            project.id = QUuid::createUuid();
            project.name = "Project " + std::to_string(p + 1);
            projects.push_back(project);
            ProjectData d;
            d.lastUpdated = testing::at(0);
            std::vector<fernhold::FiringAlert> a;
            for (int s = 0; s < serversPerProject; ++s) {
                // Ids stay unique across projects as long as a project has at most 1000 servers:
                // the first has 1 to 200, the second 1001 to 1200.
                const std::int64_t id = p * 1000 + s + 1;
                auto server =
                    testing::makeServer(id, "server-" + std::to_string(id),
                                        s % 17 == 0 ? ServerStatus::off : ServerStatus::running, 2);
                // The cast comes before the shift because 34 places are too many for a 32-bit int.
                // Each step of s adds 16 GiB, so the last server has sent 3184 GiB of its 20 TiB,
                // about 16%.
                server.outgoingTraffic = std::int64_t(s) << 34;
                server.includedTraffic = std::int64_t(20) << 40;
                if (s % 5 == 0) {
                    server.labels["env"] = "prod";
                }
                d.servers.push_back(server);
                std::vector<double> cpu(60);
                for (int i = 0; i < 60; ++i) {
                    // A ramp that wraps below 100 and starts elsewhere for neighbouring servers: s
                    // = 1 gives 7, 10, 13 and so on up to 97 at i = 30, then 0.
                    cpu[i] = (s * 7 + i * 3) % 100;
                }
                d.metrics[id] = testing::metricsWith(
                    {{fernhold::MetricSeries::cpu, cpu},
                     {fernhold::MetricSeries::networkBandwidthOut, {1000.0 * s}}});
                // Servers 0, 50, 100 and 150 of each project get an alert, 20 in the whole fleet.
                if (s % 50 == 0) {
                    a.push_back(testing::firing("sustainedCPU:" + std::to_string(id),
                                                Severity::warning, "High CPU"));
                }
            }
            data.push_back(std::move(d));
            alerts.push_back(std::move(a));
        }
    }

    // Each section points into data rather than holding a copy, so the Fleet must outlive the
    // state and data must not grow or move meanwhile. It also means that a state taken once sees
    // what poll() changes later.
    ServerList::State state() const {
        ServerList::State out;
        for (std::size_t i = 0; i < projects.size(); ++i) {
            out.sections.push_back(ServerList::Section{projects[i], &data[i], false, alerts[i]});
        }
        return out;
    }

    /// The next poll: one more CPU point for every server.
    void poll(int round) {
        for (auto& d : data) {
            for (auto& [id, metrics] : d.metrics) {
                auto& cpu = metrics.series[std::string(fernhold::MetricSeries::cpu)];
                // Dropping the oldest point before adding one keeps the series at its length, and
                // needs a series that isn't empty. The new value always differs from the last
                // round's: server 1 gets 2 in round 1 and 3 in round 2.
                cpu.erase(cpu.begin());
                cpu.push_back(fernhold::MetricPoint{testing::at(60 + round),
                                                    static_cast<double>((id + round) % 100)});
            }
        }
    }
};

void buildList(benchmark::State& bench) {
    const bool compact = bench.range(0) != 0;
    Fleet fleet;
    auto state = fleet.state();
    // The choice goes into the settings that plan() reads and again into apply() as an argument,
    // so the two must agree.
    state.settings.compactList = compact;
    for (auto _ : bench) {
        ServerList list;
        list.resize(360, 100);
        list.apply(ServerList::plan(state), compact);
        // The height can only be asked for once the rows are in, hence the provisional 100 above.
        list.resize(360, list.sizeHint().height());
        benchmark::DoNotOptimize(list.sizeHint());
    }
}
BENCHMARK(buildList)->Arg(1)->Arg(0)->ArgNames({"compact"})->Unit(benchmark::kMillisecond);

void pollUpdate(benchmark::State& bench) {
    const bool compact = bench.range(0) != 0;
    Fleet fleet;
    auto state = fleet.state();
    state.settings.compactList = compact;
    ServerList list;
    list.resize(360, 100);
    // The first fill happens before the loop, so each timed apply meets a list that already has
    // its rows.
    list.apply(ServerList::plan(state), compact);
    list.resize(360, list.sizeHint().height());
    int round = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        fleet.poll(++round);
        bench.ResumeTiming();
        // The state isn't rebuilt: its pointers lead to the samples just moved. Planning is timed
        // together with applying.
        auto changes = list.apply(ServerList::plan(state), compact);
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(pollUpdate)->Arg(1)->Arg(0)->ArgNames({"compact"})->Unit(benchmark::kMillisecond);

// ---- Pictures ----

int render(const QString& folder) {
    QDir().mkpath(folder);
    Project shop;
    shop.id = QUuid::createUuid();
    shop.name = "Web shop";
    shop.color = ProjectColor::blue;
    shop.icon = "cart";
    Project lab;
    lab.id = QUuid::createUuid();
    lab.name = "Lab";
    lab.color = ProjectColor::purple;
    lab.icon = "flask";
    Project waiting;
    waiting.id = QUuid::createUuid();
    waiting.name = "New project";

    ProjectData shopData;
    shopData.lastUpdated = testing::at(0);
    auto web = testing::makeServer(1, "web-1");
    web.labels["env"] = "prod";
    web.outgoingTraffic = std::int64_t(15) << 40;
    web.includedTraffic = std::int64_t(20) << 40;
    auto db = testing::makeServer(2, "db-primary", ServerStatus::running, 4);
    db.serverType.name = "ccx23";
    db.location.city = "Helsinki";
    db.location.country = "FI";
    // The name looks like markup and comes back in an alert's text below, so the pictures show how
    // both are drawn.
    auto old = testing::makeServer(3, "<b>x</b>", ServerStatus::off);
    auto stage = testing::makeServer(4, "staging-api", ServerStatus::starting);
    stage.labels["env"] = "staging";
    shopData.servers = {web, db, old, stage};
    std::vector<double> busy;
    std::vector<double> calm;
    for (int i = 0; i < 60; ++i) {
        // A sawtooth that climbs from 60 to 87.5 and starts over every 12 samples. Dividing by
        // 12.0 keeps the fraction, which whole numbers would cut to 0.
        busy.push_back(60 + 30 * ((i % 12) / 12.0));
        calm.push_back(4 + (i % 7));
    }
    shopData.metrics[1] =
        testing::metricsWith({{fernhold::MetricSeries::cpu, busy},
                              {fernhold::MetricSeries::diskIOPSRead, {120}},
                              {fernhold::MetricSeries::diskIOPSWrite, {30}},
                              {fernhold::MetricSeries::networkBandwidthOut, {2'400'000}}});
    // No disk series here, and servers 3 and 4 get no metrics at all, so the pictures include rows
    // with figures lacking.
    shopData.metrics[2] =
        testing::metricsWith({{fernhold::MetricSeries::cpu, calm},
                              {fernhold::MetricSeries::networkBandwidthOut, {900}}});
    ProjectData labData;
    labData.lastUpdated = testing::at(0);
    // Left without lastUpdated, for a project not polled yet, whereas labData was polled and has
    // no servers.
    ProjectData loading;

    // The number after the colon is the id of the server concerned, so these belong to web-1, the
    // third server and db-primary.
    const std::vector<fernhold::FiringAlert> shopAlerts = {
        testing::firing("sustainedCPU:1", Severity::warning, "web-1: CPU above 85% for 10 min"),
        testing::firing("serverDown:3", Severity::critical, "<b>x</b> is not running"),
        testing::firing("rebootRequired:2", Severity::info, "db-primary needs a reboot")};

    // 0: light, 1: dark, 2: built light and switched to dark afterwards.
    for (int dark = 0; dark < 3; ++dark) {
        QApplication::setPalette(
            appearancePalette(dark == 1 ? Appearance::dark : Appearance::light));
        for (int compact = 0; compact < 2; ++compact) {
            QWidget page;
            page.setAutoFillBackground(true);
            auto* box = new QVBoxLayout(&page);
            box->setContentsMargins(0, 0, 0, 8);
            box->setSpacing(0);
            auto* headline = new FleetHeadline(&page);
            FleetHeadline::State headState;
            // Two projects report although scopeCount below is 3: the waiting one has no figures
            // to give.
            headState.reporting = {fleetcard::figures(shopData), fleetcard::figures(labData)};
            for (const auto& alert : shopAlerts) {
                headState.alerts.push_back(ProjectAlert{shop, alert});
            }
            headState.cost = QStringLiteral("€42");
            headState.scopeCount = 3;
            headline->setState(headState);
            auto* list = new ServerList(&page);
            box->addWidget(headline);
            box->addWidget(list);
            box->addStretch(1);
            ServerList::State state;
            state.settings.compactList = compact != 0;
            state.sections = {ServerList::Section{shop, &shopData, false, shopAlerts},
                              ServerList::Section{lab, &labData, false, {}},
                              ServerList::Section{waiting, &loading, false, {}}};
            // Highlights db-primary, server 2 of the shop.
            state.highlighted = DetailTarget::plain(shop.id, 2);
            page.resize(380, 200);
            page.show();
            list->apply(ServerList::plan(state), compact != 0);
            // The page takes its final height after apply, when the list's rows count towards the
            // size hint.
            page.resize(380, page.sizeHint().height());
            QApplication::processEvents();
            if (dark == 2) {
                QApplication::setPalette(appearancePalette(Appearance::dark));
                QApplication::processEvents();
            }
            // Three appearances in two densities make six files, from list-light-detailed.png to
            // list-switched-compact.png.
            const QString name = QStringLiteral("%1/list-%2-%3.png")
                                     .arg(folder,
                                          dark == 0   ? "light"
                                          : dark == 1 ? "dark"
                                                      : "switched",
                                          compact ? "compact" : "detailed");
            page.grab().save(name);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv, &render);
}
