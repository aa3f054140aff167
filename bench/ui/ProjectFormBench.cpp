// A project's settings page with 200 servers on the offscreen platform: building and showing it,
// and applying one poll in which one server was renamed.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/settings/ProjectForm.h"
#include "tests/support/core/Fakes.h"
#include "tests/support/ui/StoreSettingsModel.h"

#include "UiBenchMain.h"

namespace {

using namespace corvane;

// Both benchmarks draw on one fixture, ProjectPage, which fills in-memory stores once and then
// makes forms over them on request. buildPage makes a new form in each iteration and tears it down
// with the clock stopped. renameOnePoll keeps a single form and hands it a changed copy of the
// server list, so it times an update of existing lines.
constexpr int serverCount = 200;

// Members are initialised in the order written, so defaults and secrets must stay above the stores
// made from them, and projects above model.
struct ProjectPage {
    std::shared_ptr<testing::MemoryDefaults> defaults = std::make_shared<testing::MemoryDefaults>();
    std::shared_ptr<testing::MemorySecretStore> secrets =
        std::make_shared<testing::MemorySecretStore>();
    SettingsStore settings{defaults};
    ProjectStore projects{defaults, Keychain(secrets), nullptr,
                          std::make_shared<testing::ManualClock>()};
    testing::StoreSettingsModel model{projects};
    Project project;
    std::vector<fernhold::Server> servers;

    ProjectPage() {
        project.id = QUuid::createUuid();
        project.name = "Shop";
        project.budget = fernhold::Decimal(500);
        projects.setProjects({project});
        for (int s = 0; s < serverCount; ++s) {
            fernhold::Server server;
            server.id = 1000 + s;
            server.name = "server-" + std::to_string(s);
            server.location.name = "fsn1";
            fernhold::LocationPrice price;
            price.location = "fsn1";
            price.priceMonthly = {*fernhold::Decimal::parse("4.51"),
                                  *fernhold::Decimal::parse("5.37")};
            server.serverType.prices.push_back(price);
            // The three conditions overlap: 40 servers get the label, 20 of those an own price and
            // 10 of those an alert override. Server 5 has the label alone, server 20 has all
            // three.
            if (s % 5 == 0) {
                server.labels["env"] = "prod";
            }
            servers.push_back(server);
            if (s % 10 == 0) {
                settings.setPrice(fernhold::Decimal(3 + s), project.id, server.id);
            }
            if (s % 20 == 0) {
                settings.setOverride({fernhold::ServerAlertOverride::Mode::off, {}}, project.id,
                                     server.id);
            }
        }
    }

    std::unique_ptr<ProjectForm> build() {
        auto form = std::make_unique<ProjectForm>(model, settings, project, servers, [] {});
        form->resize(700, 900);
        form->show();
        // Handles the events that showing posted, so buildPage's time includes them.
        QApplication::processEvents();
        return form;
    }
};

void buildPage(benchmark::State& bench) {
    ProjectPage page;
    for (auto _ : bench) {
        auto form = page.build();
        benchmark::DoNotOptimize(form->widget()->sizeHint());
        bench.PauseTiming();
        // The form goes while the clock is stopped, and the events this leaves are handled before
        // the next build is timed.
        form.reset();
        QApplication::processEvents();
        bench.ResumeTiming();
    }
}
BENCHMARK(buildPage)->Unit(benchmark::kMillisecond);

void renameOnePoll(benchmark::State& bench) {
    ProjectPage page;
    auto form = page.build();
    int round = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        auto next = page.servers;
        // The growing number makes each poll differ from the one before. Server 77 has no label,
        // price or override.
        next[77].name = "renamed-" + std::to_string(++round);
        bench.ResumeTiming();
        form->setServers(std::move(next));
        QApplication::processEvents();
    }
}
BENCHMARK(renameOnePoll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv);
}
