// Every element of a page that carries words and shows has its place on screen inside its window,
// so that a screen reader's flat review and a pointer find it (support/ui/OnScreen.h): the panel's
// pages as a user reaches them (a server page's tabs chosen in turn, with an agent that reports
// Docker and without one, a container's page, the costs) and every page of the settings window.

#include "corvane/shell/app/CorvaneApp.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "corvane/core/PanelRoute.h"
#include "corvane/kit/access/Listening.h"
#include "corvane/settings/SettingsView.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "support/Waiting.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/OnScreen.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/Segments.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The faults of `root` as one text, one a line; empty when there are none.
std::string faultsOf(QWidget& root) {
    return offScreenWords(root).join(QLatin1Char('\n')).toStdString();
}

/// The faults of the panel's page scrolled from its top to its end a view at a time: each part of
/// a long page is checked while it is in view. Back at the top after.
std::string faultsScrolled(PanelOverFakes& world) {
    QScrollBar* bar = panelScroll(*world.view)->verticalScrollBar();
    QStringList faults;
    for (int at = bar->minimum();;
         at = std::min(at + std::max(bar->pageStep(), 1), bar->maximum())) {
        bar->setValue(at);
        for (const QString& fault : offScreenWords(world.panel())) {
            if (!faults.contains(fault)) {
                faults << fault;
            }
        }
        if (at >= bar->maximum()) {
            break;
        }
    }
    bar->setValue(bar->minimum());
    return faults.join(QLatin1Char('\n')).toStdString();
}

/// The agent of "web-1" reports Docker with its disk usage and volumes.
std::map<std::int64_t, AgentState> webAgentWithDisk() {
    AgentState state;
    state.snapshot = fernhold::AgentSnapshot{};
    state.snapshot->docker = dockerFixture("docker-volumes-and-disk.json");
    return {{PanelOverFakes::running, state}};
}

TEST(OnScreenTest, EveryPanelPageHasItsWordsOnScreen) {
    PanelOverFakes world({}, webAgentWithDisk());
    const struct {
        const char* name;
        PanelRoute route;
    } pages[] = {
        {"the server list", {PanelRoute::Servers{}}},
        {"the costs", {PanelRoute::Costs{}}},
        {"a container's page",
         {PanelRoute::Container{world.project, PanelOverFakes::stopped, world.container}}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        world.post(page.route);
        EXPECT_EQ(faultsScrolled(world), "");
    }

    // The pages of servers whose agents report Docker (with its disk usage and volumes, and
    // with groups alone), each tab chosen in turn as the user chooses it, from the one before.
    for (std::int64_t server : {PanelOverFakes::running, PanelOverFakes::stopped}) {
        world.post({PanelRoute::Server{world.project, server}});
        for (ServerTab tab :
             {ServerTab::docker, ServerTab::details, ServerTab::overview, ServerTab::docker}) {
            SCOPED_TRACE(std::to_string(server) + " " + std::string(rawValue(tab)));
            QWidget* page = shownPage(*world.view);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(pressServerTab(*page, tab));
            world.settle();
            EXPECT_EQ(faultsScrolled(world), "");
        }
    }
}

/// The element ids of `root` and of every widget under it.
std::set<QAccessible::Id> elementsOf(QWidget& root) {
    std::set<QAccessible::Id> ids{
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&root))};
    for (QWidget* part : root.findChildren<QWidget*>()) {
        ids.insert(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(part)));
    }
    return ids;
}

// A screen reader keeps the states it first read of an element, and is told later only that it
// shows again, not that it is visible: a tab's page it read hidden stayed off its flat review once
// chosen. Chosen, the page and all it holds are elements it never read.
TEST(OnScreenTest, ATabsPageReadWhileHiddenIsANewElementOnceChosen) {
    PanelOverFakes world;
    access::listenInstead([](QWidget*) {});
    world.post({PanelRoute::Server{world.project, PanelOverFakes::stopped}});
    QWidget* page = shownPage(*world.view);
    ASSERT_NE(page, nullptr);
    QWidget* docker = part(*page, "dockerTab");
    ASSERT_NE(docker, nullptr);
    ASSERT_FALSE(docker->isVisible());
    // Read while hidden, as a screen reader reads the page as it opens.
    const std::set<QAccessible::Id> readHidden = elementsOf(*docker);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(docker)->state().invisible);

    ASSERT_TRUE(pressServerTab(*page, ServerTab::docker));
    world.settle();
    ASSERT_TRUE(docker->isVisible());
    std::set<QAccessible::Id> both;
    const std::set<QAccessible::Id> shown = elementsOf(*docker);
    std::set_intersection(readHidden.begin(), readHidden.end(), shown.begin(), shown.end(),
                          std::inserter(both, both.begin()));
    EXPECT_TRUE(both.empty()) << both.size() << " elements read hidden are the ones that show";
    EXPECT_EQ(faultsOf(world.panel()), "");
    access::listenInstead({});
}

TEST(OnScreenTest, EveryPageOfTheSettingsWindowHasItsWordsOnScreen) {
    PanelOverFakes world;
    world.app->settingsWindow()->show();
    QWidget* window = world.app->settingsWindow()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, patienceMs));
    auto* list = findPart<QListWidget>(*window, "sidebar");
    ASSERT_NE(list, nullptr);
    int swept = 0;
    for (int row = 0; row < list->count(); ++row) {
        if (!(list->item(row)->flags() & Qt::ItemIsSelectable)) {
            continue;
        }
        SCOPED_TRACE(list->item(row)->text().toStdString());
        list->setCurrentRow(row);
        world.settle();
        waitUntilSettled(*window);
        EXPECT_EQ(faultsOf(*window), "");
        ++swept;
    }
    // General, Alerts, About and the two projects.
    EXPECT_GE(swept, 5);
}

}  // namespace
}  // namespace corvane
