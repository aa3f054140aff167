// The panel as a screen reader user meets it: Tab walks each page, and at every stop assistive
// technology hears a name, the role of what the control does and its state.

#include "corvane/shell/app/CorvaneApp.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "fernhold/engine/RuleKind.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/FocusChain.h"
#include "support/ui/Heard.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The application over stand-in clients: a project "Shop" with a running server "web-1" whose
/// agent reports every notice, a stopped one "db-1" whose alert fires and whose agent reports
/// containers, and a running "cache-1" without agent; and a project "Blog" without servers. The
/// panel is shown and active.
class HeardApp {
public:
    static constexpr std::int64_t running = 1;
    static constexpr std::int64_t stopped = 2;
    static constexpr std::int64_t bare = 3;

    HeardApp() {
        CorvaneApp::Platform platform = platformOverFakes(
            [this](const QUuid& project, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(
                    project, access, project == blog ? emptyClient : client, nullptr);
            },
            clock);
        client->setServers({cannedServer(running, "web-1"),
                            cannedServer(stopped, "db-1", fernhold::ServerStatus::off),
                            cannedServer(bare, "cache-1")});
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
        AgentState full;
        full.snapshot = agentFixture("snapshot-every-notice.json");
        monitor.agents().setStates({{AgentStore::serverKey(project, stopped), state},
                                    {AgentStore::serverKey(project, running), full}});

        app->statusBar()->show();
        view = qobject_cast<PopoverView*>(app->statusBar()->panel().content());
        EXPECT_NE(view, nullptr);
        panel().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel()));
        settle();
    }

    ~HeardApp() {
        app.reset();
        ioPool().waitForDone();
        deliverPosted();
    }

    QWidget& panel() { return app->statusBar()->panel(); }

    void post(PanelRoute route) {
        app->actions().setRoute(route);
        settle();
        view->setFocus(Qt::OtherFocusReason);
    }

    void settle() {
        Monitor& monitor = *app->findChild<Monitor*>();
        const auto* fit = app->statusBar()->findChild<QTimer*>(StatusBarController::fitTimerName);
        const auto idle = [&] {
            for (const QUuid& id : {project, blog}) {
                if (ProjectPoller* poller = monitor.poller(id); poller && poller->isLoading()) {
                    return false;
                }
            }
            return fit == nullptr || !fit->isActive();
        };
        EXPECT_TRUE(spinUntil([&] { return idle() && waitUntilSettled(panel()) && idle(); }));
    }

    /// What is heard at each stop of one walk round the page's Tab chain, from its first stop.
    std::vector<Heard> walk() {
        std::vector<Heard> out;
        const std::vector<QWidget*> stops = walkFocusChain(false, [](QWidget*) {});
        EXPECT_FALSE(stops.empty());
        for (std::size_t i = 1; i + 1 < stops.size(); ++i) {
            out.push_back(heard(stops[i]));
        }
        return out;
    }

    std::shared_ptr<FakeHetznerClient> client = std::make_shared<FakeHetznerClient>();
    std::shared_ptr<FakeHetznerClient> emptyClient = std::make_shared<FakeHetznerClient>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<CorvaneApp> app;
    QUuid project;
    QUuid blog;
    QString container;
    PopoverView* view = nullptr;
};

/// Whether a role is one a control that takes the keyboard may have.
bool interactive(const QString& role) {
    static const QStringList roles{
        "button", "menu button", "tab list",  "tab",       "radio button",    "check box",
        "link",   "text field",  "combo box", "list item", "drop-down button"};
    return roles.contains(role);
}

/// Every stop has a name and the role of a control; the walk's picture goes to the test's log
/// with the page's accessible tree when `CORVANE_GRAB_DIR` asks for pictures.
void expectEveryStopSpeaks(const char* page, const std::vector<Heard>& stops, QWidget& panel) {
    EXPECT_FALSE(stops.empty()) << page;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_FALSE(stops[i].name.isEmpty()) << page << " stop " << i + 1 << " has no name";
        EXPECT_TRUE(interactive(stops[i].role))
            << page << " stop " << i + 1 << " \"" << stops[i].name.toStdString() << "\" is a "
            << stops[i].role.toStdString();
    }
    if (qEnvironmentVariableIsSet("CORVANE_GRAB_DIR")) {
        std::cout << "== " << page << '\n' << heardTree(&panel).join('\n').toStdString() << '\n';
    }
}

const QString germany = QString::fromUtf8("CX22 · \U0001F1E9\U0001F1EA Falkenstein");

TEST(PanelAccessibilityTest, TheListSpeaksAtEveryStopAndFollowsWhatTheUserChanges) {
    HeardApp world;
    world.post(PanelRoute{PanelRoute::Servers{}});
    const std::vector<Heard> stops = world.walk();
    expectEveryStopSpeaks("list", stops, world.panel());
    EXPECT_EQ(stops, (std::vector<Heard>{
                         {"All Projects", "menu button", ""},
                         {"Show detailed rows", "button", ""},
                         {"Refresh now", "button", ""},
                         {"Servers", "tab list", ""},
                         {"db-1 is off, Shop · Started 8:00 AM", "button", ""},
                         {"Snooze", "button", ""},
                         {"Shop, 1 alert", "button", "expanded"},
                         {"db-1, Off, " + germany, "button", ""},
                         {"cache-1, -, " + germany + ", ↑ -", "button", ""},
                         {"web-1, -, " + germany + ", ↑ -", "button", ""},
                         {"Blog, 0 servers", "button", "expanded"},
                         {"Open Hetzner Console", "link", ""},
                         {"Settings", "button", ""},
                         {"Quit", "button", ""},
                     }));
    // What each stop leaves out of its name, a screen reader reads as its description.
    QWidget* header = shownPart<QWidget>(*world.view, QStringLiteral("projectHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(heardDescription(header), "Hide servers");
    EXPECT_EQ(heardDescription(shownPart<QWidget>(*world.view, QStringLiteral("refreshButton"))),
              "Refresh now (Ctrl+R)");
    EXPECT_EQ(heardDescription(shownPart<QWidget>(*world.view, QStringLiteral("alertText"))),
              "Open the server");

    // Folding a section and switching to detailed rows: the states and names follow.
    header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header, Qt::Key_Space);
    world.settle();
    header = shownPart<QWidget>(*world.view, QStringLiteral("projectHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(heard(header), (Heard{"Shop, 1 alert", "button", "collapsed"}));
    EXPECT_EQ(heardDescription(header), "Show servers");
    QTest::keyClick(header, Qt::Key_Space);
    world.settle();

    auto* compact = shownPart<QWidget>(*world.view, QStringLiteral("compactToggle"));
    ASSERT_NE(compact, nullptr);
    compact->setFocus(Qt::TabFocusReason);
    QTest::keyClick(compact, Qt::Key_Space);
    world.settle();
    compact = shownPart<QWidget>(*world.view, QStringLiteral("compactToggle"));
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(heard(compact), (Heard{"Show compact rows", "button", ""}));
    auto* row = shownPart<QWidget>(*world.view, serverrownames::rowName(HeardApp::stopped));
    ASSERT_NE(row, nullptr);
    // A detailed row speaks as one element: the dot's label first, then all it shows but the
    // sparkline.
    EXPECT_EQ(heard(row),
              (Heard{"Off, db-1, " + germany + " · Off, CPU · 1 h, Off, Disk I/O, -, Net out, -",
                     "button", ""}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->childCount(), 0);

    // Typing starts a search: its field and its clear button are heard by what they do.
    world.view->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(world.view, QStringLiteral("web"));
    world.settle();
    SearchBar* search = panelSearchBar(*world.view);
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), &search->field());
    EXPECT_EQ(heard(&search->field()), (Heard{"Find a server", "text field", ""}));
    EXPECT_EQ(pressTab(), search->findChild<QWidget*>(QStringLiteral("clearButton")));
    EXPECT_EQ(heard(QApplication::focusWidget()), (Heard{"Clear", "button", ""}));
    EXPECT_EQ(heardDescription(QApplication::focusWidget()), "Clear (Esc)");
}

TEST(PanelAccessibilityTest, ServerAndContainerPagesSpeakAtEveryStop) {
    HeardApp world;
    struct Page {
        const char* name;
        PanelRoute route;
        std::vector<Heard> stops;  // empty: only that every stop speaks
    };
    const std::vector<Heard> header{
        {"Back to servers", "button", ""},
        {"Environment", "menu button", ""},
        {"Alerts", "button", ""},
        {"Console", "button", ""},
    };
    const auto withHeader = [&](std::vector<Heard> rest) {
        std::vector<Heard> out = header;
        out.insert(out.end(), rest.begin(), rest.end());
        out.push_back({"Settings", "button", ""});
        out.push_back({"Quit", "button", ""});
        return out;
    };
    const std::vector<Page> pages{
        {"server", PanelRoute{PanelRoute::Server{world.project, HeardApp::stopped}},
         withHeader({{"Overview", "tab list", ""},
                     {"1h", "tab list", ""},
                     {"24h", "radio button", "checked"},
                     {"30d", "radio button", "unchecked"},
                     {"Set up agent", "button", ""}})},
        {"docker",
         PanelRoute{PanelRoute::ServerTab{world.project, HeardApp::stopped, ServerTab::docker}},
         withHeader({{"Docker", "tab list", ""},
                     {"Api, 1 of 1 running", "button", "expanded"},
                     {"api, api:1.0 · Up 1 year", "button", ""},
                     {"web, 1 need attention, 3 of 3 running", "button", "expanded"},
                     {"web-1, unhealthy, web-1:1.0 · Unhealthy", "button", ""},
                     {"Zeta, Zeta:1.0 · Up 1 year", "button", ""},
                     {"web-2, web:2.1 · Up 1 year, 100 MB, 1.5% CPU", "button", ""},
                     {"Standalone, 1 of 1 running", "button", "expanded"},
                     {"proxy, proxy:1.0 · Up 1 year", "button", ""},
                     {"ünicode, 1 of 1 running", "button", "expanded"},
                     {"worker, worker:1.0 · Up 1 year", "button", ""},
                     {"Stopped, 4", "button", "collapsed"}})},
        {"details",
         PanelRoute{PanelRoute::ServerTab{world.project, HeardApp::running, ServerTab::details}},
         {}},
        {"container",
         PanelRoute{PanelRoute::Container{world.project, HeardApp::stopped, world.container}},
         {{"Back to db-1", "button", ""},
          {"24h", "tab list", ""},
          {"Settings", "button", ""},
          {"Quit", "button", ""}}},
        {"invitation", PanelRoute{PanelRoute::Server{world.project, HeardApp::bare}}, {}},
        {"agent setup",
         PanelRoute{PanelRoute::Agent{world.project, HeardApp::bare}},
         {{"Back to cache-1", "button", ""},
          {"Other address", "combo box", "collapsed"},
          {"Port", "text field", ""},
          {"100.101.102.103 or my-server.tailnet", "text field", ""},
          {"Copy", "button", ""},
          {"Copy", "button", ""},
          {"Settings", "button", ""},
          {"Quit", "button", ""}}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        world.post(page.route);
        const std::vector<Heard> stops = world.walk();
        expectEveryStopSpeaks(page.name, stops, world.panel());
        if (!page.stops.empty()) {
            EXPECT_EQ(stops, page.stops);
        }
    }
}

}  // namespace
}  // namespace corvane
