// Keys in the panel with 60 and 1000 servers in five projects: the application over stand-in
// clients, priced, polled, its panel shown offscreen and active, all projects in view. Each
// benchmark times one key as the keyboard presses it, from the press to the page whole and drawn
// (every posted event handled, the paint among them):
// - panelTab: an arrow on the list page's tabs choosing Costs (tab:1) or Servers (tab:0);
// - serverTab: an arrow on a server page's tabs choosing Overview (0), Docker (1) or Details (2);
// - openRow: Return on a server's row, its page opening;
// - backToList: Return on a server page's Back, the list shown with the keyboard on the row;
// - drillCosts: Return on a project's row of the costs of all projects, its costs shown;
// - drillBack: Return on the costs' Back, the keyboard on the project's row again;
// - searchTyped: a letter no server matches typed in the search field, every row gone;
// - searchCleared: BackSpace emptying that search, every row back.
// "hold_ms" is the longest the main thread was held in one go from the press until the panel is
// quiet again (its height fitted to the new page), averaged over the iterations; "worstHold_ms"
// the longest of all (MainThreadHolds.h says why it matters).
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/platform/IoPool.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/costs/CostsView.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "corvane/shell/servers/ServerList.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/ServerFixtures.h"

#include "MainThreadHolds.h"
#include "StandInApp.h"
#include "UiBenchMain.h"

namespace {

using namespace corvane;

constexpr int projectCount = 5;

/// The shown one of the panel's widgets of type T (and name, when given); null when none shows.
template <class T>
T* shown(const QWidget& root, const QString& name = {}) {
    const auto found = name.isEmpty() ? root.findChildren<T*>() : root.findChildren<T*>(name);
    for (T* widget : found) {
        if (widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

/// Whether any server row of the list shows.
bool rowsShow(const ServerList& list) {
    const auto rows = list.findChildren<RowButton*>();
    return std::any_of(rows.begin(), rows.end(), [](const RowButton* row) {
        return row->isVisible() && row->objectName().startsWith(QStringLiteral("server")) &&
               row->objectName().size() > 6 && row->objectName().at(6).isDigit();
    });
}

/// The application over stand-in clients with five projects of `servers / 5` priced servers each,
/// polled, and its panel shown and active on the list of all projects.
class PanelApp {
public:
    explicit PanelApp(int servers) {
        CorvaneApp::Platform platform = testing::platformOverFakes(
            [this](const QUuid& id, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(id, access, clientOf(id), nullptr);
            },
            clock_);
        app_ = std::make_unique<CorvaneApp>(std::move(platform));
        for (int p = 0; p < projectCount; ++p) {
            const QUuid id = testing::resultOf(app_->store().add(
                "Project " + std::to_string(p + 1), "token", fernhold::TokenAccess::readOnly));
            const std::int64_t first = (p + 1) * 10000 + 1;
            std::vector<fernhold::Server> fleet = bench::fleetOf(servers / projectCount, first);
            const std::shared_ptr<testing::FakeHetznerClient> client = clientOf(id);
            for (const fernhold::Server& server : fleet) {
                std::vector<double> cpu(60);
                for (int i = 0; i < 60; ++i) {
                    cpu[i] = static_cast<double>((server.id * 7 + i * 3) % 100);
                }
                client->setMetrics(server.id,
                                   testing::metricsWith({{fernhold::MetricSeries::cpu, cpu}}));
            }
            client->setPricing(pricing());
            client->setServers(std::move(fleet));
            projects_.push_back(id);
        }
        app_->launch();
        Monitor& monitor = *app_->findChild<Monitor*>();
        testing::spinUntil([&] {
            return std::all_of(projects_.begin(), projects_.end(), [&](const QUuid& id) {
                ProjectPoller* poller = monitor.poller(id);
                return poller != nullptr && poller->data().lastUpdated && !poller->isLoading() &&
                       monitor.costReport(id).has_value();
            });
        });
        testing::deliverPosted();

        StatusBarController& bar = *app_->statusBar();
        bar.show();
        bar.panel().activateWindow();
        const bool active = QTest::qWaitForWindowActive(&bar.panel(), testing::patienceMs);
        view_ = qobject_cast<PopoverView*>(bar.panel().content());
        fit_ = bar.findChild<QTimer*>(StatusBarController::fitTimerName);
        if (!active || view_ == nullptr || fit_ == nullptr) {
            qFatal("the panel is not shown and active: %d", active);
        }
        settle([&] { return list() != nullptr && rowsShow(*list()); }, "opening");
    }

    ~PanelApp() {
        app_.reset();
        ioPool().waitForDone();
        testing::deliverPosted();
    }

    PanelApp(const PanelApp&) = delete;
    PanelApp& operator=(const PanelApp&) = delete;

    QUuid project() const { return projects_.front(); }
    ServerList* list() const { return shown<ServerList>(*view_); }
    CostsView* costs() const { return shown<CostsView>(*view_); }
    ServerDetailView* serverPage() const { return shown<ServerDetailView>(*view_); }
    SegmentedControl* tabs(const QString& name) const {
        return shown<SegmentedControl>(*view_, name);
    }
    SearchBar* searchBar() const { return shown<SearchBar>(*view_, QStringLiteral("searchBar")); }

    /// An agent on the project's `server` reporting containers: its page offers the Docker tab.
    void pairDocker(std::int64_t server) {
        AgentState agent;
        agent.snapshot = fernhold::AgentSnapshot{};
        agent.snapshot->docker = testing::dockerFixture("docker-groups-mixed.json");
        std::map<QString, AgentState> states;
        states[AgentStore::serverKey(project(), server)] = agent;
        app_->findChild<Monitor*>()->agents().setStates(std::move(states));
        testing::deliverPosted();
    }

    /// A key pressed on `target` after it took the keyboard, timed until `whole`.
    bench::KeyAnswer press(QWidget* target, Qt::Key key, const std::function<bool()>& whole,
                           const char* what) {
        if (target == nullptr) {
            qFatal("nothing to press %s on", what);
        }
        take(*target);
        return bench::answerTo(
            watch_, [&] { QTest::keyClick(target, key); }, whole, [&] { return !fit_->isActive(); },
            [&] { qFatal("%s: the page is not whole after 2 minutes", what); });
    }

    /// As `press`, untimed, and then until the panel is quiet again.
    void pressUntimed(QWidget* target, Qt::Key key, const std::function<bool()>& whole,
                      const char* what) {
        if (target == nullptr) {
            qFatal("nothing to press %s on", what);
        }
        take(*target);
        QTest::keyClick(target, key);
        settle(whole, what);
    }

    /// A row of the project's that shows in the list, and its server.
    std::pair<RowButton*, std::int64_t> shownRow() const {
        ServerList* servers = list();
        const std::int64_t first = 10001;
        for (std::int64_t id = first; servers != nullptr; ++id) {
            RowButton* row = servers->rowOf(project(), id);
            if (row == nullptr) {
                break;
            }
            if (row->isVisible()) {
                return {row, id};
            }
        }
        qFatal("no row of the first project shows");
    }

    /// Runs the loop until `done` holds and the panel is quiet.
    void settle(const std::function<bool()>& done, const char* what) {
        if (!testing::spinUntil([&] { return done() && !fit_->isActive(); })) {
            qFatal("the panel did not settle after %s: %s, the fit %s", what,
                   done() ? "whole" : "not whole", fit_->isActive() ? "due" : "done");
        }
        testing::deliverPosted();
    }

private:
    static fernhold::Pricing pricing() {
        fernhold::Pricing out;
        out.currency = "EUR";
        fernhold::LocationPrice price;
        price.location = "fsn1";
        price.priceMonthly = fernhold::Price{fernhold::Decimal(7), fernhold::Decimal(8)};
        out.serverTypes = {{22, "cx22", {price}}};
        return out;
    }

    std::shared_ptr<testing::FakeHetznerClient> clientOf(const QUuid& project) {
        auto& made = clients_[project];
        if (!made) {
            made = std::make_shared<testing::FakeHetznerClient>();
        }
        return made;
    }

    void take(QWidget& target) {
        if (QApplication::focusWidget() != &target) {
            target.setFocus(Qt::TabFocusReason);
            if (!testing::spinUntil([&] { return target.hasFocus(); })) {
                qFatal("%s does not take the keyboard", target.metaObject()->className());
            }
            testing::deliverPosted();
        }
    }

    std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>();
    std::map<QUuid, std::shared_ptr<testing::FakeHetznerClient>> clients_;
    std::unique_ptr<CorvaneApp> app_;
    std::vector<QUuid> projects_;
    PopoverView* view_ = nullptr;
    QTimer* fit_ = nullptr;
    bench::HoldWatch watch_;
};

/// The figures of a run of answers.
class Holds {
public:
    void add(benchmark::State& state, const bench::KeyAnswer& answer) {
        state.SetIterationTime(answer.drawn);
        holds_ += answer.hold;
        worst_ = std::max(worst_, answer.hold);
    }
    void report(benchmark::State& state) const {
        state.counters["hold_ms"] = benchmark::Counter(holds_, benchmark::Counter::kAvgIterations);
        state.counters["worstHold_ms"] = worst_;
    }

private:
    double holds_ = 0;
    double worst_ = 0;
};

int servers(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

void panelTab(benchmark::State& state) {
    PanelApp app(servers(state));
    const bool toCosts = state.range(1) != 0;
    const auto onCosts = [&] {
        CostsView* costs = app.costs();
        return costs != nullptr && costs->rowOf(app.project()) != nullptr &&
               costs->rowOf(app.project())->isVisible();
    };
    const auto onServers = [&] { return app.list() != nullptr && rowsShow(*app.list()); };
    Holds holds;
    for (auto _ : state) {
        if (!toCosts) {
            app.pressUntimed(app.tabs(PopoverView::tabsName), Qt::Key_Right, onCosts, "Right");
        }
        holds.add(state,
                  app.press(app.tabs(PopoverView::tabsName), toCosts ? Qt::Key_Right : Qt::Key_Left,
                            toCosts ? std::function<bool()>(onCosts) : onServers, "a tab"));
        if (toCosts) {
            app.pressUntimed(app.tabs(PopoverView::tabsName), Qt::Key_Left, onServers, "Left");
        }
    }
    holds.report(state);
}
BENCHMARK(panelTab)
    ->Args({60, 1})
    ->Args({1000, 1})
    ->Args({60, 0})
    ->Args({1000, 0})
    ->ArgNames({"servers", "tab"})
    ->Apply(bench::timedByHand);

void serverTab(benchmark::State& state) {
    PanelApp app(servers(state));
    const std::int64_t server = app.shownRow().second;
    app.pairDocker(server);
    app.pressUntimed(
        app.list()->rowOf(app.project(), server), Qt::Key_Return,
        [&] { return app.serverPage() != nullptr; }, "a row");
    static const char* const tabNames[] = {"overviewTab", "dockerTab", "detailsTab"};
    const int to = static_cast<int>(state.range(1));
    const auto showing = [&](int tab) {
        return [&app, tab] {
            ServerDetailView* page = app.serverPage();
            QWidget* shownTab = page != nullptr
                                    ? page->findChild<QWidget*>(QString::fromLatin1(tabNames[tab]))
                                    : nullptr;
            return shownTab != nullptr && shownTab->isVisible();
        };
    };
    const auto picker = [&] { return app.tabs(QStringLiteral("tabPicker")); };
    // Overview is chosen from Docker by Left; Docker and Details by Right from the tab before.
    const int from = to == 0 ? 1 : to - 1;
    Holds holds;
    for (auto _ : state) {
        // To the tab before, untimed: Left to Overview, then Right.
        while (!showing(0)()) {
            app.pressUntimed(
                picker(), Qt::Key_Left, [] { return true; }, "Left");
        }
        for (int tab = 0; tab < from; ++tab) {
            app.pressUntimed(picker(), Qt::Key_Right, showing(tab + 1), "Right");
        }
        holds.add(state, app.press(picker(), to == 0 ? Qt::Key_Left : Qt::Key_Right, showing(to),
                                   "the page's tabs"));
    }
    holds.report(state);
}
BENCHMARK(serverTab)
    ->Args({60, 0})
    ->Args({1000, 0})
    ->Args({60, 1})
    ->Args({1000, 1})
    ->Args({60, 2})
    ->Args({1000, 2})
    ->ArgNames({"servers", "tab"})
    ->Apply(bench::timedByHand);

/// Return on a server's row, its page whole; and Return on the page's Back, the keyboard on the
/// row again.
void openRow(benchmark::State& state, bool timeBack) {
    PanelApp app(servers(state));
    const auto [row, server] = app.shownRow();
    const QUuid project = app.project();
    const auto pageShown = [&] {
        ServerDetailView* page = app.serverPage();
        QWidget* overview =
            page != nullptr ? page->findChild<QWidget*>(QStringLiteral("overviewTab")) : nullptr;
        return overview != nullptr && overview->isVisible();
    };
    const auto backOnRow = [&, server = server] {
        ServerList* list = app.list();
        return list != nullptr && list->rowOf(project, server) != nullptr &&
               QApplication::focusWidget() == list->rowOf(project, server);
    };
    const auto back = [&] {
        ServerDetailView* page = app.serverPage();
        return page != nullptr ? page->findChild<BackButton*>() : nullptr;
    };
    Holds holds;
    for (auto _ : state) {
        RowButton* onList = app.list()->rowOf(project, server);
        if (timeBack) {
            app.pressUntimed(onList, Qt::Key_Return, pageShown, "a row");
            holds.add(state, app.press(back(), Qt::Key_Return, backOnRow, "Back"));
        } else {
            holds.add(state, app.press(onList, Qt::Key_Return, pageShown, "a row"));
            app.pressUntimed(back(), Qt::Key_Return, backOnRow, "Back");
        }
    }
    holds.report(state);
}
BENCHMARK_CAPTURE(openRow, openRow, false)->Apply(bench::perFleet);
BENCHMARK_CAPTURE(openRow, backToList, true)->Apply(bench::perFleet);

/// Return on a project's row of the costs of all projects, its page whole; and Return on the
/// page's Back, the keyboard on the project's row again.
void drillCosts(benchmark::State& state, bool timeBack) {
    PanelApp app(servers(state));
    const QUuid project = app.project();
    app.pressUntimed(
        app.tabs(PopoverView::tabsName), Qt::Key_Right,
        [&] { return app.costs() != nullptr && app.costs()->rowOf(project); }, "Right");
    const auto drilled = [&] {
        CostsView* costs = app.costs();
        if (costs == nullptr || !costs->state().drilledInto || !costs->state().content ||
            costs->state().drilledInto->id != project) {
            return false;
        }
        // Every server's row is in the page.
        const auto* rows = costs->findChild<QWidget*>(QStringLiteral("costRows"));
        return rows != nullptr && rows->isVisible() &&
               static_cast<std::size_t>(rows->layout()->count()) >=
                   costs->state().content->rows.size();
    };
    const auto backOnRow = [&] {
        CostsView* costs = app.costs();
        return costs != nullptr && !costs->state().drilledInto &&
               costs->rowOf(project) != nullptr &&
               QApplication::focusWidget() == costs->rowOf(project);
    };
    const auto back = [&] {
        QWidget* bar = shown<QWidget>(*app.costs(), QStringLiteral("costsBackBar"));
        return bar != nullptr ? bar->findChild<QAbstractButton*>() : nullptr;
    };
    Holds holds;
    for (auto _ : state) {
        if (timeBack) {
            app.pressUntimed(app.costs()->rowOf(project), Qt::Key_Return, drilled, "a project");
            holds.add(state, app.press(back(), Qt::Key_Return, backOnRow, "Back"));
        } else {
            holds.add(state,
                      app.press(app.costs()->rowOf(project), Qt::Key_Return, drilled, "a project"));
            app.pressUntimed(back(), Qt::Key_Return, backOnRow, "Back");
        }
    }
    holds.report(state);
}
BENCHMARK_CAPTURE(drillCosts, drillCosts, false)->Apply(bench::perFleet);
BENCHMARK_CAPTURE(drillCosts, drillBack, true)->Apply(bench::perFleet);

/// "q", which no server matches, typed where the keyboard is on the list, every row gone; and
/// BackSpace in the search field emptying it, every row back.
void search(benchmark::State& state, bool timeClear) {
    PanelApp app(servers(state));
    const auto noRows = [&] {
        SearchBar* bar = app.searchBar();
        return bar != nullptr && bar->field().text() == QStringLiteral("q") &&
               bar->field().hasFocus() && app.list() != nullptr && !rowsShow(*app.list());
    };
    const auto allRows = [&] {
        SearchBar* bar = app.searchBar();
        ServerList* list = app.list();
        return bar != nullptr && bar->field().text().isEmpty() && list != nullptr &&
               list->rowOf(app.project(), 10001) != nullptr && rowsShow(*list);
    };
    QWidget* typedOn = app.shownRow().first;
    Holds holds;
    for (auto _ : state) {
        if (timeClear) {
            app.pressUntimed(typedOn, Qt::Key_Q, noRows, "q");
        } else {
            holds.add(state, app.press(typedOn, Qt::Key_Q, noRows, "q"));
        }
        typedOn = &app.searchBar()->field();
        if (timeClear) {
            holds.add(state, app.press(typedOn, Qt::Key_Backspace, allRows, "BackSpace"));
        } else {
            app.pressUntimed(typedOn, Qt::Key_Backspace, allRows, "BackSpace");
        }
    }
    holds.report(state);
}
BENCHMARK_CAPTURE(search, searchTyped, false)->Apply(bench::perFleet);
BENCHMARK_CAPTURE(search, searchCleared, true)->Apply(bench::perFleet);

int render(const QString&) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv, &render);
}
