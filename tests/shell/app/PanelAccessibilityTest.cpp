// The panel as a screen reader user meets it: Tab walks each page, and at every stop assistive
// technology hears a name, the role of what the control does and its state.

#include "corvane/shell/app/CorvaneApp.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <vector>

#include "corvane/core/SettingsStore.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/FocusChain.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardChain.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The panel over stand-ins (a running "web-1" whose agent reports every notice, a stopped "db-1"
/// whose agent reports containers), with a running "cache-1" without agent.
class HeardApp final : public PanelOverFakes {
public:
    static constexpr std::int64_t bare = 3;

    HeardApp() : PanelOverFakes({cannedServer(bare, "cache-1")}, {{running, everyNotice()}}) {}

private:
    static AgentState everyNotice() {
        AgentState full;
        full.snapshot = agentFixture("snapshot-every-notice.json");
        return full;
    }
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
    const std::vector<Heard> stops = heardRound();
    expectEveryStopSpeaks("list", stops, world.panel());
    EXPECT_EQ(
        stops,
        (std::vector<Heard>{
            {"All Projects", "menu button", ""},
            {"Show detailed rows", "button", ""},
            {"Refresh now", "button", ""},
            {"Servers", "tab list", ""},
            {"db-1 is off, Shop · Started 8:00 AM", "button", ""},
            {"Snooze", "button", ""},
            {"Shop, 1 alert", "button", "expanded"},
            {"Off, db-1, " + germany, "button", ""},
            {"Running, cache-1, CPU, no data, " + germany + ", Net out, no data", "button", ""},
            {"Running, web-1, CPU, no data, " + germany + ", Net out, no data", "button", ""},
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
    // Space on the shown control of that name; the control shown in its place once settled.
    const auto pressSpace = [&](const QString& name) {
        if (QWidget* control = shownPart<QWidget>(*world.view, name)) {
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, Qt::Key_Space);
            world.settle();
        }
        return shownPart<QWidget>(*world.view, name);
    };
    header = pressSpace(QStringLiteral("projectHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(heard(header), (Heard{"Shop, 1 alert", "button", "collapsed"}));
    EXPECT_EQ(heardDescription(header), "Show servers");
    ASSERT_NE(pressSpace(QStringLiteral("projectHeader")), nullptr);

    QWidget* compact = pressSpace(QStringLiteral("compactToggle"));
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(heard(compact), (Heard{"Show compact rows", "button", ""}));
    auto* row = shownPart<QWidget>(*world.view, serverrownames::rowName(HeardApp::stopped));
    ASSERT_NE(row, nullptr);
    // A detailed row speaks as one element: the dot's label first, then all it shows but the
    // sparkline and what only repeats the status.
    EXPECT_EQ(heard(row), (Heard{"Off, db-1, " + germany + ", Disk I/O, no data, Net out, no data",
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
          {"Address", "combo box", "collapsed"},
          {"Port", "text field", ""},
          {"Other address", "text field", ""},
          {"Copy firewall command", "button", ""},
          {"Copy uninstall command", "button", ""},
          {"Settings", "button", ""},
          {"Quit", "button", ""}}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        world.post(page.route);
        const std::vector<Heard> stops = heardRound();
        expectEveryStopSpeaks(page.name, stops, world.panel());
        if (!page.stops.empty()) {
            EXPECT_EQ(stops, page.stops);
        }
    }
    // The address choice is named by its row's label; the entry it shows is its value.
    auto* picker = shownPart<QWidget>(*world.view, QStringLiteral("addressPicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(heardAtStop(picker), (Heard{"Address", "combo box", "collapsed"}));
}

/// What the keyboard is on, as a screen reader hears it, once the keyboard is where the panel put
/// it: the panel's root as the panel opens, the page itself as it opens from inside the panel;
/// either a pane named after the page, with no other named pane around it.
Heard heardWhereTheKeyboardIs(HeardApp& world, const Heard& want) {
    world.settle();
    // The page is named before the keyboard comes to it; the name follows a page built anew.
    spinUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return (focus == world.view || focus == shownPage(*world.view)) && heard(focus) == want;
    });
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == world.view || focus == shownPage(*world.view));
    EXPECT_EQ(heardPanesAround(focus), QStringList());
    return heard(focus);
}

/// Return on the stopped server's row in the list, with the keyboard on it as Tab would put it.
/// Fatal failures: call under ASSERT_NO_FATAL_FAILURE.
void returnOnStoppedRow(HeardApp& world) {
    QWidget* row = shownPart<QWidget>(*world.view, serverrownames::rowName(HeardApp::stopped));
    ASSERT_NE(row, nullptr);
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return row->hasFocus(); }));
    QTest::keyClick(row, Qt::Key_Return);
}

/// The stopped server's Docker tab, and Tab along it to the row of its first container; null when
/// Tab never reaches it.
QWidget* tabToContainerRow(HeardApp& world) {
    world.post(
        PanelRoute{PanelRoute::ServerTab{world.project, HeardApp::stopped, ServerTab::docker}});
    for (QWidget* at = pressTab(); at != nullptr && at->objectName() != "quitButton";
         at = pressTab()) {
        if (at->accessibleName().startsWith(world.container + QStringLiteral(", "))) {
            return at;
        }
    }
    return nullptr;
}

TEST(PanelAccessibilityTest, EveryPageSaysWhereTheUserIsAsItOpens) {
    HeardApp world;
    const QString container = world.container;
    const Heard list{"Servers of All Projects", "panel", ""};
    // Opening the panel: the keyboard is on its root, named after the list it shows. Every page is
    // a pane: a screen reader keeps the role it first read, so the role never changes.
    world.app->statusBar()->close();
    ASSERT_TRUE(spinUntil([&] { return !world.panel().isVisible(); }));
    world.app->statusBar()->show();
    ASSERT_TRUE(focusActivate(world.panel()));
    EXPECT_EQ(heardWhereTheKeyboardIs(world, list), list);

    // Return on a row: the server's page, heard by the server's name.
    ASSERT_NO_FATAL_FAILURE(returnOnStoppedRow(world));
    const Heard server{"db-1", "panel", ""};
    EXPECT_EQ(heardWhereTheKeyboardIs(world, server), server);

    // Return on a container row of the Docker tab: the container's page, heard by its name.
    QWidget* containerRow = tabToContainerRow(world);
    ASSERT_NE(containerRow, nullptr) << "Tab never reached the row of " << container.toStdString();
    QTest::keyClick(containerRow, Qt::Key_Return);
    const Heard containerPage{container, "panel", ""};
    EXPECT_EQ(heardWhereTheKeyboardIs(world, containerPage), containerPage);

    // The agent's page, and the server's page again once the agent is removed from it.
    world.post(PanelRoute{PanelRoute::Agent{world.project, HeardApp::bare}});
    const Heard agent{"Corvane agent for cache-1", "panel", ""};
    EXPECT_EQ(heard(world.view), agent);
    auto* custom = shownPart<QLineEdit>(*world.view, QStringLiteral("customField"));
    ASSERT_NE(custom, nullptr);
    custom->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(custom, QStringLiteral("10.0.0.5"));
    QWidget* remove = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        remove = shownPart<QWidget>(*world.view, QStringLiteral("removeAgent"));
        return remove != nullptr && remove->isVisible();
    }));
    remove->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return remove->hasFocus(); }));
    QTest::keyClick(remove, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        return world.view->page() == PanelPage::detail && world.view->state().detail &&
               !world.view->state().detail->agent;
    }));
    const Heard bare{"cache-1", "panel", ""};
    EXPECT_EQ(heardWhereTheKeyboardIs(world, bare), bare);

    // Back on the list, and on to one project's list, which names its project; the Costs tab
    // lists costs.
    world.post(PanelRoute{PanelRoute::Servers{}});
    EXPECT_EQ(heard(world.view), list);
    world.app->store().setSelectedID(world.project);
    world.app->store().setShowsAll(false);
    const Heard shop{"Servers of Shop", "panel", ""};
    EXPECT_EQ(heardWhereTheKeyboardIs(world, shop), shop);
    world.post(PanelRoute{PanelRoute::Costs{}});
    EXPECT_EQ(heard(world.view), (Heard{"Costs of Shop", "panel", ""}));
}

/// Tab from the footer into a page that took the keyboard as it opened names the control alone: a
/// screen reader reads a named pane the keyboard comes into whole, which would read the page again.
TEST(PanelAccessibilityTest, TabIntoAPageFromTheFooterNamesTheControlAlone) {
    HeardApp world;
    ASSERT_NO_FATAL_FAILURE(returnOnStoppedRow(world));
    const Heard server{"db-1", "panel", ""};
    ASSERT_EQ(heardWhereTheKeyboardIs(world, server), server);

    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        // Along the page to the footer's stop at the wrap, then into the page again.
        const char* footerEnd = backwards ? "settingsButton" : "quitButton";
        QWidget* at = QApplication::focusWidget();
        for (int i = 0; i < 80 && at != nullptr && at->objectName() != footerEnd; ++i) {
            at = pressTab(backwards);
        }
        ASSERT_NE(at, nullptr);
        ASSERT_EQ(at->objectName(), footerEnd);
        QWidget* footer = at;
        QWidget* into = pressTab(backwards);
        QWidget* page = shownPage(*world.view);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(into != nullptr && page->isAncestorOf(into))
            << focusChainName(into).toStdString();
        // The named panes the keyboard came into: around the control, not around the footer.
        QStringList entered;
        for (QWidget* up = into->parentWidget(); up != nullptr && !up->isAncestorOf(footer);
             up = up->parentWidget()) {
            const Heard pane = heard(up);
            if (pane.role == QStringLiteral("panel") && !pane.name.isEmpty()) {
                entered << pane.name;
            }
        }
        EXPECT_EQ(entered, QStringList()) << heard(into).name.toStdString();
        // The page is still named where the keyboard is.
        EXPECT_TRUE(heardPanesAround(into).contains(QStringLiteral("db-1")))
            << heardPanesAround(into).join(QStringLiteral(" | ")).toStdString();
    }
}

/// Onboarding gives the keyboard on to its first field as it opens, and still says where the user
/// is: the field lies in a pane named after the page, heard once.
TEST(PanelAccessibilityTest, OnboardingSaysWhereTheUserIsFromItsField) {
    HeardApp world;
    world.app->actions().setRoute(PanelRoute{PanelRoute::AddProject{}});
    world.settle();
    ASSERT_TRUE(spinUntil([&] {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field != nullptr && field->objectName() == QStringLiteral("nameField");
    }));
    EXPECT_EQ(heardPanesAround(QApplication::focusWidget()),
              QStringList{QStringLiteral("Add a Hetzner Cloud project")});
}

/// Back from a container's page by keys: the keyboard lands on the row of that container, which
/// opened the page, heard by the container's name, not on the page's top.
TEST(PanelAccessibilityTest, BackFromAContainerPageLandsOnItsRow) {
    HeardApp world;
    const QString container = world.container;
    QWidget* containerRow = tabToContainerRow(world);
    ASSERT_NE(containerRow, nullptr) << "Tab never reached the row of " << container.toStdString();
    QTest::keyClick(containerRow, Qt::Key_Return);
    QWidget* back = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        back = world.view->state().detail && world.view->state().detail->container
                   ? shownPart<QWidget>(*world.view, QStringLiteral("backButton"))
                   : nullptr;
        return back != nullptr && back->isVisible();
    }));
    back->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return back->hasFocus(); }));
    QTest::keyClick(back, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && world.view->state().detail &&
               !world.view->state().detail->container &&
               heard(focus).name.startsWith(container + QStringLiteral(", "));
    })) << heard(QApplication::focusWidget()).name.toStdString();
}

/// Switching the list's rows by keys keeps the keyboard on the switch, both ways, heard by what it
/// does now; the list is built anew under it, and the keyboard does not go back to the top.
TEST(PanelAccessibilityTest, SwitchingTheRowsKeepsTheKeyboardOnTheSwitch) {
    HeardApp world;
    world.post(PanelRoute{PanelRoute::Servers{}});
    const bool compactFirst = world.app->settings().value().compactList;
    for (const bool compact : {!compactFirst, compactFirst}) {
        SCOPED_TRACE(compact ? "to compact rows" : "to detailed rows");
        auto* toggle = shownPart<QWidget>(*world.view, QStringLiteral("compactToggle"));
        ASSERT_NE(toggle, nullptr);
        toggle->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return toggle->hasFocus(); }));
        QTest::keyClick(toggle, Qt::Key_Return);
        const Heard now{compact ? "Show detailed rows" : "Show compact rows", "button", ""};
        EXPECT_TRUE(spinUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return world.app->settings().value().compactList == compact && focus != nullptr &&
                   focus->objectName() == QStringLiteral("compactToggle") && heard(focus) == now;
        })) << heard(QApplication::focusWidget()).name.toStdString();
    }
}

}  // namespace
}  // namespace corvane
