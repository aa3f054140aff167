// The panel's server list shows every row in view, drawn, whichever way the user got there: the
// panel's first opening, onboarding, a project added, removed or switched to, a poll that brings
// or takes servers, a panel of another height and scrolling by leaps.

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/core/Monitor.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"
#include "corvane/shell/servers/ServerRow.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/RowsInView.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

std::vector<fernhold::Server> fleetServers(int first, int count) {
    std::vector<fernhold::Server> servers;
    for (int id = first; id < first + count; ++id) {
        servers.push_back(cannedServer(id, "node-" + std::to_string(100 + id)));
    }
    return servers;
}

/// The application over stand-in clients, its tokens taken as they are: a project's servers come
/// from the client of its token ("fleet" or "spare"). Without projects, the panel opens on
/// onboarding.
class RowsWorld final : public AppPanelWorld {
public:
    explicit RowsWorld(bool withProjects) {
        fleet->setServers(fleetServers(1, 12));
        spare->setServers(fleetServers(50, 9));
        CorvaneApp::Platform platform = platformOverFakes(
            [this](const QUuid&, const std::string& token, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(QUuid(), access,
                                                       token == "spare" ? spare : fleet, nullptr);
            },
            clock);
        platform.checkToken = [](const std::string&) {
            return QtFuture::makeReadyFuture(fernhold::TokenCheck::readOnly());
        };
        app = std::make_unique<CorvaneApp>(std::move(platform));
        if (withProjects) {
            fleetID = resultOf(app->store().add("Fleet", "fleet", fernhold::TokenAccess::readOnly));
        }
        app->launch();
    }

    ~RowsWorld() { closeApp(); }

    void open() {
        showPanel();
        panel().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel(), testing::patienceMs));
        polled();
    }

    /// Waits until every project has been polled and the panel has taken it up.
    void polled() {
        Monitor& monitor = *app->findChild<Monitor*>();
        EXPECT_TRUE(spinUntil([&] {
            const auto& projects = app->store().projects();
            return std::all_of(projects.begin(), projects.end(), [&](const Project& project) {
                const ProjectPoller* poller = monitor.poller(project.id);
                return poller != nullptr && poller->data().lastUpdated && !poller->isLoading();
            });
        }));
        settle();
    }

    /// Fills the shown onboarding page and sends it, as the user does; the first poll of the new
    /// project, answered by `client`, ends once the panel shows the list waiting for it.
    void onboard(const QString& name, FakeHetznerClient& client) {
        ASSERT_EQ(view->page(), PanelPage::onboarding);
        using Endpoint = FakeHetznerClient::Endpoint;
        client.hold(Endpoint::servers);
        QWidget* page = shownPage(*view);
        findPart<QLineEdit>(*page, "nameField")->setText(name);
        findPart<QLineEdit>(*page, "tokenField")->setText(name.toLower());
        findPart<QAbstractButton>(*page, "submitButton")->click();
        ASSERT_TRUE(spinUntil([&] {
            return view->page() == PanelPage::list && client.waiting(Endpoint::servers) > 0;
        }));
        waitUntilSettled(panel());
        // The poll takes a moment, as over the network: the panel fits its height to the rows at
        // once, not after the pause that follows a fit.
        clock->advance(std::chrono::seconds(1));
        client.release(Endpoint::servers);
        polled();
    }

    /// Polls again, until the fleet's poller holds `count` servers.
    void poll(std::size_t count) {
        Monitor& monitor = *app->findChild<Monitor*>();
        monitor.refreshNow();
        EXPECT_TRUE(spinUntil([&] {
            const ProjectPoller* poller = monitor.poller(fleetID);
            return poller != nullptr && poller->data().servers.size() == count;
        }));
        polled();
    }

    QUuid projectNamed(const std::string& name) const {
        for (const Project& project : app->store().projects()) {
            if (project.name == name) {
                return project.id;
            }
        }
        ADD_FAILURE() << "no project " << name;
        return {};
    }

    std::shared_ptr<FakeHetznerClient> fleet = std::make_shared<FakeHetznerClient>();
    std::shared_ptr<FakeHetznerClient> spare = std::make_shared<FakeHetznerClient>();
    QUuid fleetID;
};

/// Every row in the panel's view shows and is drawn.
void expectPanelRowsDrawn(RowsWorld& world, const char* where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(world.view->page(), PanelPage::list);
    QScrollArea* scroll = panelScroll(*world.view);
    ASSERT_NE(scroll, nullptr);
    auto* list = shownPage(*world.view)->findChild<ServerList*>();
    ASSERT_NE(list, nullptr);
    expectRowsInViewDrawn(*list, *scroll->viewport(), world.panel());
}

struct RowsPath {
    const char* name;
    bool withProjects;
    /// Brings the panel, open or not, to the state to check.
    std::function<void(RowsWorld&)> walk;
};

TEST(ServerListRowsInView, EveryRowInViewIsDrawnOnEveryPath) {
    const RowsPath paths[] = {
        {"the first opening after start", true, [](RowsWorld& world) { world.open(); }},
        {"onboarding", false,
         [](RowsWorld& world) {
             world.open();
             world.onboard(QStringLiteral("Fleet"), *world.fleet);
         }},
        {"a project added", true,
         [](RowsWorld& world) {
             world.open();
             Q_EMIT panelFooter(*world.view)->addProjectRequested();
             world.onboard(QStringLiteral("Spare"), *world.spare);
         }},
        {"a project removed", true,
         [](RowsWorld& world) {
             resultOf(world.app->store().add("Spare", "spare", fernhold::TokenAccess::readOnly));
             world.open();
             resultOf(world.app->store().remove(world.projectNamed("Spare")));
             world.polled();
         }},
        {"a switch of project", true,
         [](RowsWorld& world) {
             resultOf(world.app->store().add("Spare", "spare", fernhold::TokenAccess::readOnly));
             world.open();
             world.app->store().setShowsAll(false);
             world.app->store().setSelectedID(world.projectNamed("Spare"));
             world.polled();
             expectPanelRowsDrawn(world, "on the second project");
             world.app->store().setSelectedID(world.fleetID);
             world.polled();
         }},
        {"a poll that brings servers", true,
         [](RowsWorld& world) {
             world.open();
             world.fleet->setServers(fleetServers(1, 24));
             world.poll(24);
         }},
        {"a poll that takes servers", true,
         [](RowsWorld& world) {
             world.fleet->setServers(fleetServers(1, 24));
             world.open();
             world.fleet->setServers(fleetServers(9, 9));
             world.poll(9);
         }},
        {"detailed rows and back", true,
         [](RowsWorld& world) {
             world.open();
             world.app->settings().modify(
                 [](AppSettings& settings) { settings.compactList = !settings.compactList; });
             world.polled();
             expectPanelRowsDrawn(world, "switched once");
             world.app->settings().modify(
                 [](AppSettings& settings) { settings.compactList = !settings.compactList; });
             world.polled();
         }},
        {"scrolling by leaps", true,
         [](RowsWorld& world) {
             world.fleet->setServers(fleetServers(1, 80));
             world.open();
             QScrollBar& bar = *panelScroll(*world.view)->verticalScrollBar();
             ASSERT_GT(bar.maximum(), 0);
             for (const int step :
                  {bar.maximum() / 2, bar.maximum(), bar.maximum() / 3, 0, bar.maximum() * 3 / 4}) {
                 bar.setValue(step);
                 waitUntilSettled(world.panel());
                 expectPanelRowsDrawn(world, ("at " + std::to_string(step)).c_str());
             }
         }},
    };
    for (const RowsPath& path : paths) {
        SCOPED_TRACE(path.name);
        RowsWorld world(path.withProjects);
        path.walk(world);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        expectPanelRowsDrawn(world, "at the end");
    }
}

}  // namespace
}  // namespace corvane::testing
