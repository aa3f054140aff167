#pragma once

// The application over stand-ins with its panel shown: where a test of the panel as the user meets
// it starts.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/platform/IoPool.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "fernhold/engine/RuleKind.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/Settle.h"

namespace corvane::testing {

/// The application over stand-ins, its clock standing still, and its panel: what a test's world
/// makes, launches and shows (`showPanel`) as the test needs it.
class AppPanelWorld {
public:
    ~AppPanelWorld() { closeApp(); }

    AppPanelWorld(const AppPanelWorld&) = delete;
    AppPanelWorld& operator=(const AppPanelWorld&) = delete;

    QWidget& panel() { return app->statusBar()->panel(); }

    /// Waits until no poll runs, the panel's layout has taken up what the last one changed and the
    /// panel has the height its content last asked for (a fit held back by the debounce has
    /// landed). A change of the scope may start a poll on a later turn: all hold at once in the
    /// end.
    void settle() {
        Monitor& monitor = *app->findChild<Monitor*>();
        const auto* fit = app->statusBar()->findChild<QTimer*>(StatusBarController::fitTimerName);
        EXPECT_NE(fit, nullptr);
        const auto idle = [&] {
            for (const Project& project : app->store().projects()) {
                ProjectPoller* poller = monitor.poller(project.id);
                if (poller != nullptr && poller->isLoading()) {
                    return false;
                }
            }
            return fit == nullptr || !fit->isActive();
        };
        EXPECT_TRUE(spinUntil([&] { return idle() && waitUntilSettled(panel()) && idle(); }))
            << "a poll did not end";
    }

    /// Stands still: the alerts' start times and the month's costs read the same in every run.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<CorvaneApp> app;
    QString container;
    PopoverView* view = nullptr;

protected:
    AppPanelWorld() = default;

    /// Ends the application; a world whose stand-ins are its own calls this first as it goes.
    void closeApp() {
        app.reset();
        // What the monitor started on its pool ends before the stand-ins go.
        ioPool().waitForDone();
        deliverPosted();
    }

    /// Shows the panel with its page.
    void showPanel() {
        app->statusBar()->show();
        view = qobject_cast<PopoverView*>(app->statusBar()->panel().content());
        EXPECT_NE(view, nullptr);
    }
};

/// The application over stand-in clients: a project "Shop" with a running server "web-1", a
/// stopped one "db-1" whose alert fires and whose agent reports containers, then `moreServers`,
/// and a project "Blog" without servers. `moreAgents` are the
/// states of the agents on other servers of "Shop", by server. The panel is shown and active,
/// unless `open` is false: then it has never been opened (`openPanel` opens it).
class PanelOverFakes : public AppPanelWorld {
public:
    static constexpr std::int64_t running = 1;
    static constexpr std::int64_t stopped = 2;

    explicit PanelOverFakes(std::vector<fernhold::Server> moreServers = {},
                            const std::map<std::int64_t, AgentState>& moreAgents = {},
                            bool open = true) {
        CorvaneApp::Platform platform = platformOverFakes(
            [this](const QUuid& id, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(id, access,
                                                       id == blog ? emptyClient : client, nullptr);
            },
            clock);
        std::vector<fernhold::Server> servers{
            cannedServer(running, "web-1"),
            cannedServer(stopped, "db-1", fernhold::ServerStatus::off)};
        servers.insert(servers.end(), moreServers.begin(), moreServers.end());
        client->setServers(std::move(servers));
        app = std::make_unique<CorvaneApp>(std::move(platform));
        project = resultOf(app->store().add("Shop", "token", fernhold::TokenAccess::readOnly));
        blog = resultOf(app->store().add("Blog", "token-blog", fernhold::TokenAccess::readOnly));
        app->launch();
        Monitor& monitor = *app->findChild<Monitor*>();
        // The stopped server's alert fires once it was seen down in a few polls.
        EXPECT_TRUE(spinUntil([&] {
            ProjectPoller* poller = monitor.poller(project);
            ProjectPoller* other = monitor.poller(blog);
            if (poller == nullptr || !poller->data().lastUpdated || poller->isLoading() ||
                other == nullptr || !other->data().lastUpdated) {
                return false;
            }
            const auto alerts = poller->visibleAlerts();
            if (std::none_of(alerts.begin(), alerts.end(), [](const auto& alert) {
                    return alert.kind == fernhold::RuleKind::serverDown;
                })) {
                monitor.refreshNow();
                return false;
            }
            return true;
        }));

        AgentState state;
        state.snapshot = fernhold::AgentSnapshot{};
        state.snapshot->docker = dockerFixture("docker-groups-mixed.json");
        container = QString::fromStdString(state.snapshot->docker->containers.front().name);
        std::map<QString, AgentState> states{{AgentStore::serverKey(project, stopped), state}};
        for (const auto& [server, agent] : moreAgents) {
            states[AgentStore::serverKey(project, server)] = agent;
        }
        monitor.agents().setStates(std::move(states));
        if (open) {
            openPanel();
        }
    }

    /// Shows the panel with its page, active, and waits until it has settled.
    void openPanel() {
        showPanel();
        panel().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel(), testing::patienceMs));
        settle();
    }

    ~PanelOverFakes() { closeApp(); }

    void post(PanelRoute route) {
        app->actions().setRoute(route);
        settle();
        // A page takes the keyboard as the user meets it: on the panel's root.
        view->setFocus(Qt::OtherFocusReason);
    }

    std::shared_ptr<FakeHetznerClient> client = std::make_shared<FakeHetznerClient>();
    std::shared_ptr<FakeHetznerClient> emptyClient = std::make_shared<FakeHetznerClient>();
    QUuid project;
    QUuid blog;
};

}  // namespace corvane::testing
