// The panel as the application makes it: its root over every page it places, each page made by
// a factory over the application's models when it is shown.

#include "corvane/shell/app/CorvaneApp.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

#include "corvane/agentui/AgentPanelModel.h"
#include "corvane/agentui/AgentSetupModel.h"
#include "corvane/agentui/AgentSetupView.h"
#include "corvane/agentui/DockerPanelModel.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/detail/ContainerDetailView.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/kit/DesktopOpen.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "corvane/shell/app/AgentStoreContainerPageModel.h"
#include "corvane/shell/app/AgentStoreDockerPanelModel.h"
#include "corvane/shell/app/MonitorCostsModel.h"
#include "corvane/shell/app/MonitorFleetHeadlineModel.h"
#include "corvane/shell/app/MonitorPanelModel.h"
#include "corvane/shell/app/MonitorServerListModel.h"
#include "corvane/shell/app/MonitorServerPageModel.h"
#include "corvane/shell/costs/CostsView.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "corvane/shell/panel/LockView.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"

namespace corvane {

// Fills one factory slot after another and hands them all to the panel's root view. The factories
// capture raw pointers taken from the members now, so the monitor, the store and every page model
// must already exist when this runs and must outlive the panel. A model created later would stay
// null inside its factory and fail only when that page is opened.
QWidget* CorvaneApp::makePanel() {
    Monitor* monitor = monitor_.get();
    ProjectStore* store = store_.get();
    PanelPages pages;
    // The token check is copied into the factory, so a later change of the member would not reach
    // the onboarding page. The page gets the check and the storing of a project as separate
    // callbacks.
    pages.onboarding = [store, check = checkToken_](bool canCancel,
                                                    std::function<void(bool added)> done) {
        return new OnboardingView(
            check,
            [store](const std::string& name, const std::string& token,
                    fernhold::TokenAccess access) { return store->add(name, token, access); },
            [](const QUrl& address) { return openOnDesktop(address); }, canCancel, std::move(done));
    };
    pages.lock = [monitor] {
        return new LockView(
            [monitor](const QString& password) { return monitor->unlock(password); });
    };
    MonitorServerPageModel* serverPages = serverPageModel_.get();
    AppActions* actions = actions_.get();
    AgentSetupModel* agentSetup = agentSetupModel_.get();
    AgentStoreContainerPageModel* containerPages = containerPageModel_.get();
    DockerPanelModel* dockerGroups = dockerModel_.get();
    // The same object as `agentSetup`, seen through its other interface, so the setup page and the
    // server page's agent panels read one shared state.
    AgentPanelModel* agentPanels = agentSetupModel_.get();
    // Picks one of three pages from the target, testing the agent first, then the container, and
    // falling back to the server's own page. A target with both an agent and a container therefore
    // opens the agent setup, and the tab is read only when neither is set.
    pages.detail = [monitor, serverPages, containerPages, actions, agentSetup, dockerGroups,
                    agentPanels](const DetailPage& page) -> QWidget* {
        if (page.target.agent) {
            AgentSetupView::Inputs inputs;
            inputs.server = page.server;
            inputs.project = page.project;
            // A project may have no poller, or one that has no firewall names yet; the inputs then
            // keep their default. The names are read once, as the page is made, so a later poll
            // does not change what this page was given.
            if (const ProjectPoller* poller = monitor->poller(page.project.id);
                poller != nullptr && poller->data().firewallNames) {
                inputs.firewalls = *poller->data().firewallNames;
            }
            inputs.back = page.back;
            return new AgentSetupView(*agentSetup, std::move(inputs));
        }
        if (page.target.container) {
            ContainerDetailView::Inputs inputs;
            inputs.server = page.server;
            inputs.project = page.project.id;
            inputs.name = *page.target.container;
            inputs.back = page.back;
            return new ContainerDetailView(*containerPages, std::move(inputs));
        }
        ServerDetailView::Inputs inputs;
        inputs.project = page.project;
        inputs.server = page.server;
        inputs.range = page.range;
        inputs.tab = page.target.tab;
        inputs.back = page.back;
        inputs.openAgent = page.openAgent;
        inputs.openContainer = page.openContainer;
        inputs.dockerGroups = dockerGroups;
        inputs.setTab = page.setTab;
        auto* serverPage = new ServerDetailView(*serverPages, *actions, std::move(inputs));
        // The panels are installed after construction because the page's inputs do not carry them.
        serverPage->installAgentPanels(*agentPanels);
        return serverPage;
    };
    FleetHeadlineModel* headlineModel = headlineModel_.get();
    pages.headline =
        [headlineModel](std::function<void(const QUuid&, std::optional<std::int64_t>)> openAlert) {
            auto* headline = new FleetHeadline;
            headline->bind(*headlineModel);
            // The headline is also the connection's context object, so the connection ends with
            // the widget. The alert is reduced to its project and server ids before it is passed
            // on.
            QObject::connect(headline, &FleetHeadline::open, headline,
                             [openAlert](const ProjectAlert& alert) {
                                 openAlert(alert.project.id, alert.serverID());
                             });
            return headline;
        };
    ServerListModel* serverListModel = serverListModel_.get();
    pages.serverList = [serverListModel](const ServerListInputs& inputs) {
        auto* list = new ServerList;
        list->bind(*serverListModel);
        list->setQuery(inputs.query);
        list->setHighlighted(inputs.highlighted);
        QObject::connect(list, &ServerList::open, list,
                         [open = inputs.open](const QUuid& project, std::int64_t server) {
                             open(project, server);
                         });
        ServerListPage page;
        page.widget = list;
        // Changes the existing list in place, so a new query or highlight needs no new widget.
        // This closure and `rowOf` hold the bare list pointer and may be called only while the
        // page's widget lives.
        page.update = [list](const QString& query, const std::optional<DetailTarget>& highlighted) {
            list->setQuery(query);
            list->setHighlighted(highlighted);
        };
        page.rowOf = [list](const QUuid& project, std::int64_t server) -> QWidget* {
            return list->rowOf(project, server);
        };
        return page;
    };
    CostsModel* costsModel = costsModel_.get();
    pages.costs = [costsModel](const CostsInputs& inputs) {
        auto* costs = new CostsView;
        costs->bind(*costsModel);
        // The initial focus is set before the signal is connected, so opening the page does not
        // report that focus back through `setFocus`. Swapping the two steps could echo the
        // caller's own value to it.
        costs->setFocusedProject(inputs.focus);
        QObject::connect(costs, &CostsView::focusedProjectChanged, costs,
                         [set = inputs.setFocus](std::optional<QUuid> focus) { set(focus); });
        // This callback is optional, and calling an empty std::function throws, so the signal is
        // connected only when there is one. The other callbacks are connected without a test and
        // must be set.
        if (inputs.drilled) {
            QObject::connect(costs, &CostsView::drilled, costs,
                             [drilled = inputs.drilled](QWidget* rowLeft, bool hadKeyboard) {
                                 drilled(rowLeft, hadKeyboard);
                             });
        }
        QObject::connect(costs, &CostsView::openSettings, costs,
                         [open = inputs.openSettings] { open(); });
        QObject::connect(
            costs, &CostsView::openServer, costs,
            [open = inputs.openServer](QUuid project, qint64 server) { open(project, server); });
        CostsPage page;
        page.widget = costs;
        page.setFocus = [costs](std::optional<QUuid> focus) { costs->setFocusedProject(focus); };
        return page;
    };
    // Without an update controller the slot stays empty, which is how the panel can tell that
    // there is nothing to check with.
    if (updates_->controller() != nullptr) {
        pages.checkForUpdates = [updates = updates_.get()] { updates->checkForUpdates(); };
    }
    pages.quit = [] { QCoreApplication::quit(); };
    // Runs last because the filled slots are moved away here. The view is created without a
    // parent, so the receiver has to give it an owner.
    return new PopoverView(*panelModel_, *actions_, std::move(pages));
}

}  // namespace corvane
