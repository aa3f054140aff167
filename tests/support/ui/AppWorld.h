#pragma once

// The application over stand-ins with its panel: where a test of the panel or the settings window
// as the user meets them starts. One world, told by its options which projects it holds, what
// their provider answers, which agents report and how the panel stands when it is ready.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/platform/IoPool.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/RuleKind.h"
#include "support/Literals.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"
#include "support/ui/AppOverFakes.h"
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

/// A project of the world: what it is called, what its provider answers and what the world waits
/// for before it is ready.
struct WorldProject {
    WorldProject(std::string name, std::string token)
        : name(std::move(name)), token(std::move(token)) {}

    std::string name;
    std::string token;
    std::vector<fernhold::Server> servers;
    /// The user's prices, by server.
    std::map<std::int64_t, int> prices;
    /// The provider answers with prices in euros, a volume's GB at 0.044 a month before tax and
    /// 0.05236 after; otherwise with none.
    bool priced = false;
    /// The provider's volumes.
    std::vector<fernhold::Volume> volumes;
    /// The provider refuses its token with this; the world waits for no poll of it.
    std::optional<fernhold::HetznerError> refused;
    /// The alerts of a server down the world waits for, polling again until they fired.
    std::size_t downAlerts = 0;
    /// The world waits for the month's cost report.
    bool costs = false;
};

/// An agent's state on a server of a project (by its place in `WorldOptions::projects`).
struct WorldAgent {
    std::size_t project = 0;
    std::int64_t server = 0;
    AgentState state;
};

struct WorldOptions {
    std::vector<WorldProject> projects;
    /// The first agent whose snapshot reports Docker names the world's `container` (its first).
    std::vector<WorldAgent> agents;
    enum class Panel {
        /// Shown and active, the keyboard in it.
        active,
        /// Shown, not made active.
        shown,
        /// Never opened (`openPanel` opens it).
        closed,
    } panel = Panel::active;
};

/// The application over a stand-in provider client for each project of `options`, launched, its
/// projects polled, their alerts fired and their agents reporting, the panel as the options ask.
class AppWorld : public AppPanelWorld {
public:
    explicit AppWorld(const WorldOptions& options) {
        CorvaneApp::Platform platform = platformOverFakes(
            [this](const QUuid& project, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(project, access, clientOf(project), nullptr);
            },
            clock);
        app = std::make_unique<CorvaneApp>(std::move(platform));
        for (const WorldProject& project : options.projects) {
            const QUuid id = resultOf(
                app->store().add(project.name, project.token, fernhold::TokenAccess::readOnly));
            ids.push_back(id);
            const std::shared_ptr<FakeHetznerClient> client = clientOf(id);
            if (project.priced) {
                fernhold::Pricing pricing;
                pricing.currency = "EUR";
                pricing.volumePerGBMonth = fernhold::Price{fernhold::testing::dec("0.044"),
                                                           fernhold::testing::dec("0.05236")};
                client->setPricing(pricing);
            }
            client->setServers(project.servers);
            client->setVolumes(project.volumes);
            for (const auto& [server, price] : project.prices) {
                app->settings().setPrice(fernhold::Decimal(price), id, server);
            }
            if (project.refused) {
                client->fail(FakeHetznerClient::Endpoint::servers, *project.refused);
            }
        }
        app->launch();
        Monitor& monitor = *app->findChild<Monitor*>();
        // A stopped server's alert fires once it was seen down in a few polls. Each project counts
        // its own polls, and one may be a poll behind another: all are there at once in the end.
        EXPECT_TRUE(spinUntil([&] {
            bool ready = true;
            bool alertsDue = false;
            for (std::size_t i = 0; i < options.projects.size(); ++i) {
                const WorldProject& project = options.projects[i];
                if (project.refused) {
                    continue;
                }
                ProjectPoller* poller = monitor.poller(ids[i]);
                if (poller == nullptr || !poller->data().lastUpdated || poller->isLoading() ||
                    (project.costs && !monitor.costReport(ids[i]))) {
                    ready = false;
                    continue;
                }
                const auto alerts = poller->visibleAlerts();
                if (static_cast<std::size_t>(
                        std::count_if(alerts.begin(), alerts.end(), [](const auto& alert) {
                            return alert.kind == fernhold::RuleKind::serverDown;
                        })) < project.downAlerts) {
                    ready = false;
                    alertsDue = true;
                }
            }
            if (alertsDue) {
                monitor.refreshNow();
            }
            return ready;
        })) << "the projects were not polled, or their alerts did not fire";

        std::map<QString, AgentState> states;
        for (const WorldAgent& agent : options.agents) {
            states[AgentStore::serverKey(ids.at(agent.project), agent.server)] = agent.state;
            if (container.isEmpty() && agent.state.snapshot && agent.state.snapshot->docker &&
                !agent.state.snapshot->docker->containers.empty()) {
                container =
                    QString::fromStdString(agent.state.snapshot->docker->containers.front().name);
            }
        }
        if (!states.empty()) {
            monitor.agents().setStates(std::move(states));
        }
        switch (options.panel) {
            case WorldOptions::Panel::active:
                openPanel();
                break;
            case WorldOptions::Panel::shown:
                showPanel();
                settle();
                break;
            case WorldOptions::Panel::closed:
                break;
        }
    }

    ~AppWorld() { closeApp(); }

    /// The stand-in provider client of a project: one for each, made as first asked for.
    std::shared_ptr<FakeHetznerClient> clientOf(const QUuid& project) {
        auto& made = clients_[project];
        if (!made) {
            made = std::make_shared<FakeHetznerClient>();
        }
        return made;
    }

    /// Shows the panel with its page, active, and waits until it has settled.
    void openPanel() {
        showPanel();
        panel().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel(), testing::patienceMs));
        settle();
    }

    /// Shows the route's page as the panel opens on it: the keyboard on the panel's root, or on
    /// the page where it takes it.
    void post(PanelRoute route) {
        app->actions().setRoute(route);
        settle();
        view->setFocus(Qt::OtherFocusReason);
        settle();
    }

    /// The projects in view: one, or all (none).
    void inView(std::optional<QUuid> project) {
        if (project) {
            app->store().setSelectedID(*project);
        }
        app->store().setShowsAll(!project);
        settle();
    }

    void setCompact(bool compact) {
        app->settings().modify([compact](AppSettings& s) { s.compactList = compact; });
        settle();
    }

    /// The projects, in the order of the options.
    std::vector<QUuid> ids;

private:
    std::map<QUuid, std::shared_ptr<FakeHetznerClient>> clients_;
};

}  // namespace corvane::testing
