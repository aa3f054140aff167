// Showing the panel's window on the offscreen platform with 60 and 1000 servers in five projects:
// the application over stand-in clients, polled, its panel opened by the tray as a click opens it
// and painted in full, then closed again. "first" is the first opening after start, "again" a
// later one with nothing new, "afterPoll" one after a poll that came while the panel was closed.
// "pollUnopened" is what a poll costs the main thread while the panel has never been opened: the
// poll applied and whatever the application does once it has settled, the hidden panel's upkeep
// among it.
// The time of the whole opening as a user feels it, under a real display and tray host and with a
// screen reader, is measured by bench/panel-open-under-xvfb.sh.
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/Monitor.h"
#include "corvane/core/Projects.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"

#include "StandInApp.h"
#include "UiBenchMain.h"

namespace {

using namespace corvane;

constexpr int projectCount = 5;

/// The application over stand-in clients with five projects of `servers / 5` servers each, every
/// project polled once.
class PanelShowApp {
public:
    explicit PanelShowApp(int servers) {
        std::vector<fernhold::Server> fleet = bench::fleetOf(servers / projectCount);
        for (const fernhold::Server& server : fleet) {
            const int s = static_cast<int>(server.id);
            std::vector<double> cpu(60);
            for (int i = 0; i < 60; ++i) {
                cpu[i] = (s * 7 + i * 3) % 100;
            }
            app_.client->setMetrics(s, testing::metricsWith({{fernhold::MetricSeries::cpu, cpu}}));
        }
        app_.client->setServers(std::move(fleet));
        std::vector<std::string> projects;
        for (int p = 0; p < projectCount; ++p) {
            projects.push_back("Project " + std::to_string(p + 1));
        }
        app_.launch(projects);
    }

    /// Polls every project again and waits until each poll is applied.
    void poll() {
        const int before = app_.client->count(testing::FakeHetznerClient::Endpoint::servers);
        app_.clock->advance(std::chrono::minutes(1));
        app_.app->findChild<Monitor*>()->refreshNow();
        app_.awaitPolls(before);
    }

    /// Polls every project again as `poll` does and waits, blocked between events rather than
    /// spinning (so that the main thread's count is the application's work alone), until the poll
    /// is applied and the work held back until the model settles is done.
    void pollQuietly() {
        const int before = app_.client->count(testing::FakeHetznerClient::Endpoint::servers);
        app_.clock->advance(std::chrono::minutes(1));
        app_.app->findChild<Monitor*>()->refreshNow();
        awaitQuietly([&] { return app_.polled(before); });
        settleQuietly();
    }

    /// Waits, blocked between events, until nothing waits for the model to settle.
    void settleQuietly() {
        const auto* settling =
            app_.app->statusBar()->findChild<QTimer*>(StatusBarController::prepareTimerName);
        awaitQuietly([&] { return settling == nullptr || !settling->isActive(); });
        QCoreApplication::sendPostedEvents();
    }

    /// Opens the panel as the tray item's click does and paints all of it that shows.
    void open() {
        StatusBarController& bar = *app_.app->statusBar();
        bar.show();
        bar.panel().repaint();
        QCoreApplication::sendPostedEvents();
    }

    void close() {
        app_.app->statusBar()->close();
        testing::deliverPosted();
    }

private:
    /// Runs the event loop, sleeping while no event comes, until `done()` holds. A timer wakes it
    /// now and then in case what it waits for posts nothing to the main thread.
    static void awaitQuietly(const std::function<bool()>& done) {
        QTimer wake;
        wake.start(1000);
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    bench::StandInApp app_;
};

void firstOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<PanelShowApp>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        app->open();
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstOpen)
    ->Arg(60)
    ->Arg(1000)
    ->ArgNames({"servers"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void openAgain(benchmark::State& state) {
    const bool afterPoll = state.range(1) != 0;
    PanelShowApp app(static_cast<int>(state.range(0)));
    app.open();
    app.close();
    for (auto _ : state) {
        state.PauseTiming();
        if (afterPoll) {
            app.poll();
        }
        state.ResumeTiming();
        app.open();
        state.PauseTiming();
        app.close();
        state.ResumeTiming();
    }
}
BENCHMARK(openAgain)
    ->Args({60, 0})
    ->Args({1000, 0})
    ->Args({60, 1})
    ->Args({1000, 1})
    ->ArgNames({"servers", "afterPoll"})
    ->Unit(benchmark::kMillisecond);

void pollUnopened(benchmark::State& state) {
    PanelShowApp app(static_cast<int>(state.range(0)));
    app.settleQuietly();
    for (auto _ : state) {
        app.pollQuietly();
    }
}
BENCHMARK(pollUnopened)
    ->Arg(60)
    ->Arg(1000)
    ->ArgNames({"servers"})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv);
}
