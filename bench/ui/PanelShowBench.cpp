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
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/platform/IoPool.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/ServerFixtures.h"

#include "UiBenchMain.h"

namespace {

using namespace corvane;

constexpr int projectCount = 5;

/// The application over stand-in clients with five projects of `servers / 5` servers each, every
/// project polled once.
class PanelShowApp {
public:
    explicit PanelShowApp(int servers) {
        std::vector<fernhold::Server> fleet;
        for (int s = 1; s <= servers / projectCount; ++s) {
            fleet.push_back(testing::cannedServer(
                s, "server-" + std::to_string(s),
                s % 17 == 0 ? fernhold::ServerStatus::off : fernhold::ServerStatus::running));
            std::vector<double> cpu(60);
            for (int i = 0; i < 60; ++i) {
                cpu[i] = (s * 7 + i * 3) % 100;
            }
            client_->setMetrics(s, testing::metricsWith({{fernhold::MetricSeries::cpu, cpu}}));
        }
        client_->setServers(std::move(fleet));
        CorvaneApp::Platform platform = testing::platformOverFakes(
            [client = client_](const QUuid& id, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(id, access, client, nullptr);
            },
            clock_);
        app_ = std::make_unique<CorvaneApp>(std::move(platform));
        for (int p = 0; p < projectCount; ++p) {
            testing::resultOf(app_->store().add("Project " + std::to_string(p + 1), "token",
                                                fernhold::TokenAccess::readOnly));
        }
        app_->launch();
        awaitPolls(0);
    }

    ~PanelShowApp() {
        app_.reset();
        ioPool().waitForDone();
        testing::deliverPosted();
    }

    PanelShowApp(const PanelShowApp&) = delete;
    PanelShowApp& operator=(const PanelShowApp&) = delete;

    /// Polls every project again and waits until each poll is applied.
    void poll() {
        const int before = client_->count(testing::FakeHetznerClient::Endpoint::servers);
        clock_->advance(std::chrono::minutes(1));
        app_->findChild<Monitor*>()->refreshNow();
        awaitPolls(before);
    }

    /// Polls every project again as `poll` does and waits, blocked between events rather than
    /// spinning (so that the main thread's count is the application's work alone), until the poll
    /// is applied and the work held back until the model settles is done.
    void pollQuietly() {
        const int before = client_->count(testing::FakeHetznerClient::Endpoint::servers);
        clock_->advance(std::chrono::minutes(1));
        app_->findChild<Monitor*>()->refreshNow();
        awaitQuietly([&] { return polled(before); });
        settleQuietly();
    }

    /// Waits, blocked between events, until nothing waits for the model to settle.
    void settleQuietly() {
        const auto* settling =
            app_->statusBar()->findChild<QTimer*>(StatusBarController::prepareTimerName);
        awaitQuietly([&] { return settling == nullptr || !settling->isActive(); });
        QCoreApplication::sendPostedEvents();
    }

    /// Opens the panel as the tray item's click does and paints all of it that shows.
    void open() {
        StatusBarController& bar = *app_->statusBar();
        bar.show();
        bar.panel().repaint();
        QCoreApplication::sendPostedEvents();
    }

    void close() {
        app_->statusBar()->close();
        testing::deliverPosted();
    }

private:
    /// Whether every project's poll since `serverCallsBefore` calls of the servers' endpoint is
    /// applied.
    bool polled(int serverCallsBefore) {
        if (client_->count(testing::FakeHetznerClient::Endpoint::servers) <
            serverCallsBefore + projectCount) {
            return false;
        }
        Monitor& monitor = *app_->findChild<Monitor*>();
        for (const Project& project : app_->store().projects()) {
            ProjectPoller* poller = monitor.poller(project.id);
            if (poller == nullptr || !poller->data().lastUpdated || poller->isLoading()) {
                return false;
            }
        }
        return true;
    }

    void awaitPolls(int serverCallsBefore) {
        testing::spinUntil([&] { return polled(serverCallsBefore); });
        testing::deliverPosted();
    }

    /// Runs the event loop, sleeping while no event comes, until `done()` holds. A timer wakes it
    /// now and then in case what it waits for posts nothing to the main thread.
    static void awaitQuietly(const std::function<bool()>& done) {
        QTimer wake;
        wake.start(1000);
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>();
    std::shared_ptr<testing::FakeHetznerClient> client_ =
        std::make_shared<testing::FakeHetznerClient>();
    std::unique_ptr<CorvaneApp> app_;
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

/// No pictures: the list's own benchmark draws them.
int render(const QString&) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv, &render);
}
