// One sweep over every page of the panel as a screen-reader user meets them, each in the states a
// user meets: every text a page draws is reachable in the accessible tree, every figure is heard
// with its title in a line heard as the page opens or at a Tab stop, and a state drawn as a
// colour is heard in words (support/ui/PageSweep.h). The pages are found as the user finds them:
// every route of the panel, every tab a tab list offers, and the ways in a user takes (Return on
// a row, Back and Escape, a search typed). The settings window's sweep is PageSweepSettingsTest.

#include "corvane/shell/app/CorvaneApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "corvane/core/Monitor.h"
#include "corvane/core/PanelRoute.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/EnumNames.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/PageSweep.h"
#include "support/ui/PageSweepWorld.h"
#include "support/ui/PanelParts.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// Every route of the panel and every kind of page it chooses, each swept by at least one case.
struct SweptKinds {
    std::set<std::size_t> routes;
    std::set<PanelPage> pages;
};

/// Fails, saying what to add, on every kind of page the panel declares and every route it takes
/// that no case swept.
void expectEveryKindSwept(const SweptKinds& kinds) {
    for (const auto& [page, name] : declaredValues<PanelPage>()) {
        EXPECT_TRUE(kinds.pages.count(page) > 0)
            << name
            << " is a kind of panel page that no case of PageSweepTest sweeps: add a case that "
               "shows it, by the route, the tab or the way in that leads a user to it";
    }
    const std::vector<std::string> routes = AlternativeNames<decltype(PanelRoute::route)>::get();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        EXPECT_TRUE(kinds.routes.count(i) > 0)
            << routes[i]
            << " is a route of the panel that no case of PageSweepTest sweeps: add a case that "
               "posts it";
    }
}

/// The panel as a user finds it coming back to a page met before: the keyboard lands on the row
/// it left, heard as the row, and the page's figures were heard as the page first opened. Every
/// drawn text must still be reachable.
SweptPage sweptBack(SweepApp& world) {
    SweptPage page = sweptPanel(world);
    page.metBefore = true;
    return page;
}

/// Gives the keyboard to a control of the panel, as Tab would.
void keyboardTo(SweepApp& world, QWidget* control, const char* what) {
    ASSERT_NE(control, nullptr) << what << " does not show";
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return control->hasFocus(); }));
    world.settle();
}

/// The button of a project's row on the Costs tab; null when none shows.
QAbstractButton* costRowOf(SweepApp& world, const QString& project) {
    QWidget* rows = shownPart<QWidget>(*world.view, QStringLiteral("costRows"));
    if (rows == nullptr) {
        return nullptr;
    }
    for (QAbstractButton* button : rows->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->toolTip().contains(QStringLiteral("Show ") + project)) {
            return button;
        }
    }
    return nullptr;
}

TEST(PageSweepTest, EveryPageOfThePanelIsHeardWhole) {
    SweepApp world;
    ASSERT_NE(world.view, nullptr);
    std::vector<SweptCase> cases;
    std::set<const SweepLeftOut*> used;
    SweptKinds kinds;
    const auto sweep = [&](const QString& name, const SweptPage& page) {
        SCOPED_TRACE(name.toStdString());
        cases.push_back({name, sweepFaults(name, page, sweepLeftOut, &used)});
        kinds.pages.insert(world.view->page());
    };
    const auto route = [&](PanelRoute to) {
        kinds.routes.insert(to.route.index());
        world.post(to);
    };

    // The list page, in each scope and each look of its rows, on each of its tabs by keys.
    const struct {
        const char* name;
        std::optional<QUuid> scope;
        bool compact;
    } lists[] = {
        {"all projects, detailed rows", std::nullopt, false},
        {"all projects, compact rows", std::nullopt, true},
        {"a full project", world.shop, false},
        {"an empty project", world.blog, false},
        {"a refused token", world.lab, false},
    };
    for (const auto& list : lists) {
        world.setCompact(list.compact);
        world.inView(list.scope);
        route(PanelRoute{PanelRoute::Servers{}});
        sweep(QStringLiteral("list, %1, opened").arg(QString::fromUtf8(list.name)),
              sweptPanel(world));
        route(PanelRoute{PanelRoute::Costs{}});
        sweep(QStringLiteral("costs, %1, opened").arg(QString::fromUtf8(list.name)),
              sweptPanel(world));
        eachTabByKeys(
            world, [&] { return panelTabs(*world.view); },
            [&](const QString& title, const QVariant&) {
                sweep(QStringLiteral("list, %1 tab by keys, %2")
                          .arg(title, QString::fromUtf8(list.name)),
                      sweptPanel(world, {}, listTabsPartUnder(world)));
            });
    }
    world.setCompact(false);
    world.inView(std::nullopt);

    // Each server's page as it opens and on each tab it offers, by keys and opened on it.
    for (const fernhold::Server& server :
         world.app->findChild<Monitor*>()->poller(world.shop)->data().servers) {
        const QString name = QString::fromStdString(server.name);
        const QStringList status{serverfacts::statusName(server.status)};
        route(PanelRoute{PanelRoute::Server{world.shop, server.id}});
        ASSERT_EQ(world.view->page(), PanelPage::detail);
        sweep(QStringLiteral("server %1, opened").arg(name), sweptPanel(world, status));
        const auto tabPicker = [&] {
            QWidget* page = shownPage(*world.view);
            return page == nullptr
                       ? nullptr
                       : page->findChild<SegmentedControl*>(QStringLiteral("tabPicker"));
        };
        if (tabPicker() == nullptr) {
            continue;
        }
        std::vector<ServerTab> offered;
        eachTabByKeys(world, tabPicker, [&](const QString& title, const QVariant& value) {
            // The status is the header's, heard as the page opened: a tab says its own page.
            sweep(QStringLiteral("server %1, %2 tab by keys").arg(name, title),
                  sweptPanel(world, {}, tabPicker()));
            if (const auto tab = parseServerTab(value.toString().toStdString())) {
                offered.push_back(*tab);
            }
        });
        for (ServerTab tab : offered) {
            route(PanelRoute{PanelRoute::ServerTab{world.shop, server.id, tab}});
            sweep(QStringLiteral("server %1, opened on %2").arg(name, title(tab)),
                  sweptPanel(world, status));
        }
    }

    route(PanelRoute{PanelRoute::Container{world.shop, SweepApp::stopped, world.container}});
    sweep(QStringLiteral("container, opened"), sweptPanel(world));
    // Back from the container's page, by its button: the server's page, on the container's row.
    keyboardTo(world, shownPart<QAbstractButton>(*world.view, QStringLiteral("backButton")),
               "the container page's back button");
    world.press(Qt::Key_Space);
    ASSERT_EQ(world.view->page(), PanelPage::detail);
    sweep(QStringLiteral("server db-1, back from its container"), sweptBack(world));
    route(PanelRoute{PanelRoute::Agent{world.shop, SweepApp::running}});
    sweep(QStringLiteral("agent setup, opened"), sweptPanel(world));
    route(PanelRoute{PanelRoute::AddProject{}});
    ASSERT_EQ(world.view->page(), PanelPage::onboarding);
    sweep(QStringLiteral("add project, opened"), sweptPanel(world));
    route(PanelRoute{PanelRoute::Servers{}});

    // The ways in a user takes on the list: Return on a server's row opens its page, Escape goes
    // back to the list; a search typed and one that matches nothing.
    world.inView(std::nullopt);
    route(PanelRoute{PanelRoute::Servers{}});
    keyboardTo(world, shownPart<QWidget>(*world.view, serverrownames::rowName(SweepApp::stopped)),
               "the row of db-1");
    world.press(Qt::Key_Return);
    ASSERT_EQ(world.view->page(), PanelPage::detail);
    sweep(QStringLiteral("server db-1, by Return on its row"),
          sweptPanel(world, {serverfacts::statusName(fernhold::ServerStatus::off)}));
    world.press(Qt::Key_Escape);
    ASSERT_EQ(world.view->page(), PanelPage::list);
    sweep(QStringLiteral("list, back from a server by Escape"), sweptBack(world));
    for (const char* typed : {"web", "nothing-like-it"}) {
        route(PanelRoute{PanelRoute::Servers{}});
        QTest::keyClicks(world.view, QString::fromUtf8(typed));
        world.settle();
        ASSERT_EQ(world.view->state().query, QString::fromUtf8(typed));
        sweep(QStringLiteral("list, a search typed: %1").arg(QString::fromUtf8(typed)),
              sweptPanel(world));
        world.press(Qt::Key_Escape);
    }

    // The Costs tab of all projects, which lists them once each has its report (Lab's token
    // taken now): Return on a project's row opens the project's costs, Escape goes back.
    Monitor& monitor = *world.app->findChild<Monitor*>();
    world.clientOf(world.lab)->succeed(FakeHetznerClient::Endpoint::servers);
    ASSERT_TRUE(spinUntil([&] {
        if (monitor.costReport(world.lab)) {
            return true;
        }
        monitor.refreshNow();
        return false;
    }));
    world.settle();
    route(PanelRoute{PanelRoute::Costs{}});
    const auto drilled = [&] {
        QWidget* bar = shownPart<QWidget>(*world.view, QStringLiteral("costsBackBar"));
        return bar != nullptr && bar->isVisible();
    };
    keyboardTo(world, costRowOf(world, QStringLiteral("Shop")), "the Costs tab's row of Shop");
    world.press(Qt::Key_Return);
    ASSERT_TRUE(drilled()) << "Return on a project's row did not open its costs";
    sweep(QStringLiteral("costs of Shop, by Return on its row"), sweptPanel(world));
    world.press(Qt::Key_Escape);
    ASSERT_FALSE(drilled()) << "Escape on a project's costs page did not go back";
    EXPECT_EQ(QApplication::focusWidget(), costRowOf(world, QStringLiteral("Shop")))
        << "Escape on Shop's costs did not land on Shop's row, the row the user came from";
    sweep(QStringLiteral("costs, back from a project by Escape"), sweptBack(world));

    world.app->findChild<Monitor*>()->lock().lock();
    world.settle();
    ASSERT_EQ(world.view->page(), PanelPage::lock);
    sweep(QStringLiteral("lock, opened"), sweptPanel(world));

    expectSwept(cases, used, "the panel");
    // A route or a kind of page added later is swept too: forgetting it fails here.
    expectEveryKindSwept(kinds);
}

}  // namespace
}  // namespace corvane
