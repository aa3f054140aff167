// A project's page chosen by a key in the settings window's sidebar, with 60 and 1000 servers: the
// application over stand-in clients, its settings window shown offscreen with the keyboard on
// About, the project's row chosen as Down there chooses it. Each iteration's time runs from the
// choice to the page whole and drawn (every server's lines built, every posted event handled, the
// paint among them).
// "hold_ms" is the longest the main thread was held in one go meanwhile (averaged over the
// iterations, "worstHold_ms" the longest of all): while it is held, the application answers no
// screen reader's question, and one asked about the row just chosen is given up once it waits
// longer than the reader waits (bench/reader-patience.sh measures that).
#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "corvane/settings/ProjectForm.h"
#include "corvane/settings/ServerAlertsSection.h"
#include "corvane/settings/SettingsView.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"

#include "MainThreadHolds.h"
#include "StandInApp.h"
#include "UiBenchMain.h"

namespace {

using namespace corvane;

/// The application over stand-in clients with one project of `servers` servers, polled once, and
/// its settings window open with the keyboard on About in the sidebar.
class SidebarApp {
public:
    explicit SidebarApp(int servers) : servers_(servers) {
        app_.client->setServers(bench::fleetOf(servers));
        app_.launch({"Production"});
        project_ = app_.app->store().projects().front().id;

        app_.app->settingsWindow()->show();
        QWidget* window = app_.app->settingsWindow()->window();
        window_ = window;
        window->resize(880, 680);
        if (QWindow* handle = window->windowHandle()) {
            handle->requestActivate();
        }
        QApplication::setActiveWindow(window);
        const bool active = QTest::qWaitForWindowActive(window);
        view_ = window->findChild<SettingsView*>();
        list_ = window->findChild<QListWidget*>(QStringLiteral("sidebar"));
        list_->setFocus(Qt::TabFocusReason);
        testing::spinUntil([&] { return list_->hasFocus(); });
        list_->setCurrentItem(view_->row(SettingsPage::about()));
        settle();
        if (!active || !list_->hasFocus() || window->windowTitle() != QStringLiteral("About")) {
            qFatal("the sidebar is not on About with the keyboard: %d %d %s", active,
                   list_->hasFocus(), qPrintable(window->windowTitle()));
        }
    }

    SidebarApp(const SidebarApp&) = delete;
    SidebarApp& operator=(const SidebarApp&) = delete;

    /// From About to the project's row, as Down there moves, and every turn of the loop until its
    /// page is whole and drawn. Returns the time that took, in seconds, and gives the longest hold
    /// in `hold`.
    double chooseProject(double& hold) {
        const bench::KeyAnswer answer = bench::answerTo(
            watch_, [&] { list_->setCurrentItem(view_->row(SettingsPage::project(project_))); },
            [&] { return pageWhole(); }, [] { return true; },
            [&] {
                const auto* form = view_->findChild<ProjectForm*>(QStringLiteral("projectForm"));
                const auto* alerts =
                    form != nullptr ? form->findChild<ServerAlertsSection*>() : nullptr;
                qFatal("no whole page after 2 minutes: %s, %lld alerts rows",
                       qPrintable(window_->windowTitle()),
                       alerts != nullptr ? static_cast<long long>(alerts->rows().size()) : -1LL);
            });
        hold = answer.hold;
        return answer.drawn;
    }

    /// Back to About, its page shown and the project's gone.
    void backToAbout() {
        list_->setCurrentItem(view_->row(SettingsPage::about()));
        settle();
    }

private:
    /// Every server's lines are in the page: the alerts' section, filled last, holds the hint and
    /// two rows a server.
    bool pageWhole() const {
        const auto* form = view_->findChild<ProjectForm*>(QStringLiteral("projectForm"));
        const auto* alerts = form != nullptr ? form->findChild<ServerAlertsSection*>() : nullptr;
        return alerts != nullptr && alerts->rows().size() == 1 + 2 * servers_;
    }

    static void settle() {
        for (int turn = 0; turn < 3; ++turn) {
            testing::deliverPosted();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    int servers_;
    bench::StandInApp app_;
    QUuid project_;
    QWidget* window_ = nullptr;
    SettingsView* view_ = nullptr;
    QListWidget* list_ = nullptr;
    bench::HoldWatch watch_;
};

void chooseProjectPage(benchmark::State& state) {
    SidebarApp app(static_cast<int>(state.range(0)));
    double holds = 0;
    double worst = 0;
    for (auto _ : state) {
        double hold = 0;
        state.SetIterationTime(app.chooseProject(hold));
        holds += hold;
        worst = std::max(worst, hold);
        app.backToAbout();
    }
    state.counters["hold_ms"] = benchmark::Counter(holds, benchmark::Counter::kAvgIterations);
    state.counters["worstHold_ms"] = worst;
}
BENCHMARK(chooseProjectPage)->Apply(bench::perFleet);

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv);
}
