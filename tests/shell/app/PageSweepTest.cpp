// One sweep over every page of the panel and of the settings window as a screen-reader user meets
// them, each in the states a user meets: every text a page draws is reachable in the accessible
// tree, every figure is heard with its title as the page opens or at a Tab stop, and a state drawn
// as a colour is heard in words (support/ui/PageSweep.h). The pages are found as the user finds
// them: every tab a tab list offers, every row of the settings sidebar, every route of the panel.

#include "corvane/shell/app/CorvaneApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/PanelRoute.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/settings/SettingsView.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "corvane/shell/panel/PopoverView.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/RuleKind.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/PageSweep.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/Segments.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The application over stand-in clients, with a project of each kind a user meets: "Shop", full
/// and priced (a running server without an agent, a stopped one whose alert fires and whose agent
/// reports Docker with disk usage and volumes, one being made), "Blog" without servers and
/// without prices, and "Lab" whose token the provider refuses.
class SweepApp final : public AppPanelWorld {
public:
    static constexpr std::int64_t running = 1;
    static constexpr std::int64_t stopped = 2;
    static constexpr std::int64_t starting = 3;

    SweepApp() {
        CorvaneApp::Platform platform = platformOverFakes(
            [this](const QUuid& project, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(project, access, client(project), nullptr);
            },
            clock);
        app = std::make_unique<CorvaneApp>(std::move(platform));
        shop = resultOf(app->store().add("Shop", "token-shop", fernhold::TokenAccess::readOnly));
        blog = resultOf(app->store().add("Blog", "token-blog", fernhold::TokenAccess::readOnly));
        lab = resultOf(app->store().add("Lab", "token-lab", fernhold::TokenAccess::readOnly));
        fernhold::Pricing pricing;
        pricing.currency = "EUR";
        for (const QUuid& project : {shop, blog, lab}) {
            client(project)->setPricing(pricing);
        }
        client(shop)->setServers(
            {cannedServer(running, "web-1"),
             cannedServer(stopped, "db-1", fernhold::ServerStatus::off),
             cannedServer(starting, "worker-3", fernhold::ServerStatus::initializing)});
        app->settings().setPrice(fernhold::Decimal(31), shop, running);
        app->settings().setPrice(fernhold::Decimal(62), shop, stopped);
        client(lab)->fail(
            FakeHetznerClient::Endpoint::servers,
            fernhold::HetznerError::api(401, "unauthorized", "unable to authenticate"));
        app->launch();
        Monitor& monitor = *app->findChild<Monitor*>();
        // The stopped server's alert fires once it was seen down in a few polls.
        EXPECT_TRUE(spinUntil([&] {
            ProjectPoller* poller = monitor.poller(shop);
            if (poller == nullptr || !poller->data().lastUpdated || poller->isLoading() ||
                !monitor.costReport(shop)) {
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
        state.snapshot = agentFixture("snapshot-full.json");
        state.snapshot->docker = dockerFixture("docker-volumes-and-disk.json");
        container = QString::fromStdString(state.snapshot->docker->containers.front().name);
        monitor.agents().setStates({{AgentStore::serverKey(shop, stopped), state}});

        showPanel();
        panel().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel(), patienceMs));
        settle();
    }

    ~SweepApp() { closeApp(); }

    std::shared_ptr<FakeHetznerClient> client(const QUuid& project) {
        auto& made = clients[project];
        if (!made) {
            made = std::make_shared<FakeHetznerClient>();
        }
        return made;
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

    std::map<QUuid, std::shared_ptr<FakeHetznerClient>> clients;
    QUuid shop;
    QUuid blog;
    QUuid lab;
};

/// The panel as it is now: its page's drawn texts (the whole panel: header, tabs, page and
/// footer) against what is heard where the keyboard is, at the Tab stops and in the answers shown.
SweptPage sweptPanel(SweepApp& world, QStringList stateWords = {}, QWidget* partUnder = nullptr) {
    SweptPage page;
    page.partUnder = partUnder;
    page.drawn = world.view;
    page.window = &world.panel();
    page.heard << heardWhereTheKeyboardIs(world.panel()) << heardAtTabStops(*world.view)
               << heardAnswersShown(*world.view);
    page.stateWords = std::move(stateWords);
    return page;
}

/// Chooses each tab a tab list offers by keys, as the user does: the tab beside it clicked, the
/// list given the keyboard, and the arrow toward the tab. The list is found anew at each step
/// (`tabsNow`): a page may build it anew as its tab changes. `atEach` runs with each tab chosen,
/// given its title and value.
void eachTabByKeys(SweepApp& world, const std::function<SegmentedControl*()>& tabsNow,
                   const std::function<void(const QString& title, const QVariant& value)>& atEach) {
    SegmentedControl* tabs = tabsNow();
    ASSERT_NE(tabs, nullptr);
    const QList<SegmentedControl::Option> options = tabs->options();
    for (int i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(options[i].second.toStdString());
        const bool first = i == 0;
        if (options.size() > 1) {
            ASSERT_TRUE(pressSegment(*tabsNow(), options[first ? 1 : i - 1].first));
            world.settle();
        }
        tabs = tabsNow();
        ASSERT_NE(tabs, nullptr);
        tabs->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return tabs->hasFocus(); }));
        if (options.size() > 1) {
            QTest::keyClick(tabs, first ? Qt::Key_Left : Qt::Key_Right);
            world.settle();
        }
        tabs = tabsNow();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->selection(), options[i].first);
        atEach(options[i].second, options[i].first);
    }
}

/// Where a tab of the list page starts: under the tab list and what stays above the tab's own
/// page whichever tab is chosen (the problem banner and the alerts card, heard as the panel
/// opens).
QWidget* listTabsPartUnder(SweepApp& world) {
    QWidget* under = panelTabs(*world.view);
    QWidget* page = shownPage(*world.view);
    if (page == nullptr) {
        return under;
    }
    for (QWidget* part : {page->findChild<QWidget*>(QStringLiteral("problemBanner")),
                          static_cast<QWidget*>(page->findChild<FleetHeadline*>())}) {
        if (part != nullptr && part->isVisible()) {
            under = part;
        }
    }
    return under;
}

/// A swept case: the page in its state, and its faults.
struct SweptCase {
    QString name;
    QStringList faults;
};

/// Why a text drawn on a page is not swept.
const std::vector<SweepLeftOut> sweepLeftOut = {
    {"", "a separator or a chevron alone", "drawn between parts, it says nothing",
     [](const QWidget&, const QString& text) {
         return QRegularExpression(QStringLiteral("^[·•›‹—–\\-|/]$")).match(text).hasMatch();
     }},
    {"", "a field's placeholder",
     "an example of what to type, never heard by design: the field is named by its label",
     [](const QWidget& widget, const QString& text) {
         const auto* field = qobject_cast<const QLineEdit*>(&widget);
         return field != nullptr && field->text().isEmpty() &&
                text == sweptShown(field->placeholderText());
     }},
    {"", "a detailed server row's CPU title over the figure \"Off\"",
     "a server that is off shows its status again in the CPU figure's place; the row says it once, "
     "first, and leaves out the title of the figure it leaves out",
     [](const QWidget& widget, const QString& text) {
         return widget.inherits("corvane::ServerRow") && text == QStringLiteral("CPU · 1 h") &&
                declaredaccess::name(&widget).startsWith(QStringLiteral("Off, "));
     }},
};

/// The faults the sweep finds that are known and not yet mended: each case (by the start of its
/// name), a fault's words and what is wrong. The sweep fails on a fault listed here that no longer
/// shows: take it off the list as its mend lands.
struct SweepAwaited {
    const char* where;
    const char* fault;
    const char* mend;
};
const std::vector<SweepAwaited> sweepAwaited = {
    {"settings ", "(FormText.addedLabel)",
     "a project's page chosen in the sidebar is described without the date its token was added "
     "(\"Added\", \"Dec 17, 2026\"): the row's reading of the page leaves that line out"},
};

/// Holds every case's faults against the list of those awaited: a fault not awaited fails, and so
/// does an awaited one no case shows.
void expectSwept(const std::vector<SweptCase>& cases, const char* of) {
    std::set<const SweepAwaited*> met;
    for (const SweptCase& swept : cases) {
        for (const QString& fault : swept.faults) {
            bool awaited = false;
            for (const SweepAwaited& row : sweepAwaited) {
                if (swept.name.startsWith(QString::fromUtf8(row.where)) &&
                    fault.contains(QString::fromUtf8(row.fault))) {
                    awaited = true;
                    met.insert(&row);
                }
            }
            EXPECT_TRUE(awaited) << swept.name.toStdString() << ": " << fault.toStdString();
        }
    }
    for (const SweepAwaited& row : sweepAwaited) {
        const bool ofThisSweep = std::any_of(cases.begin(), cases.end(), [&](const SweptCase& c) {
            return c.name.startsWith(QString::fromUtf8(row.where));
        });
        EXPECT_TRUE(!ofThisSweep || met.count(&row) > 0)
            << of << ": no longer met, take it off the list: " << row.where << ": " << row.fault;
    }
}

/// Every route of the panel and every kind of page it chooses, each swept by at least one case.
struct SweptKinds {
    std::set<std::size_t> routes;
    std::set<PanelPage> pages;
};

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
                sweep(QStringLiteral("%1 tab by keys, %2").arg(title, QString::fromUtf8(list.name)),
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
    route(PanelRoute{PanelRoute::Agent{world.shop, SweepApp::running}});
    sweep(QStringLiteral("agent setup, opened"), sweptPanel(world));
    route(PanelRoute{PanelRoute::AddProject{}});
    ASSERT_EQ(world.view->page(), PanelPage::onboarding);
    sweep(QStringLiteral("add project, opened"), sweptPanel(world));
    route(PanelRoute{PanelRoute::Servers{}});

    world.app->findChild<Monitor*>()->lock().lock();
    world.settle();
    ASSERT_EQ(world.view->page(), PanelPage::lock);
    sweep(QStringLiteral("lock, opened"), sweptPanel(world));

    expectSwept(cases, "the panel");

    // A route or a kind of page added later is swept too: forgetting it fails here.
    EXPECT_EQ(kinds.routes.size(), std::variant_size_v<decltype(PanelRoute::route)>)
        << "a route of the panel is not swept";
    EXPECT_EQ(kinds.pages, (std::set<PanelPage>{PanelPage::lock, PanelPage::onboarding,
                                                PanelPage::detail, PanelPage::list}));
}

/// The settings window as it is now: the drawn texts of `drawn` (the window's content, or a sheet)
/// against what is heard where the keyboard is in `window`, at its Tab stops and in its answers.
SweptPage sweptWindow(QWidget& drawn, QWidget& window) {
    SweptPage page;
    page.drawn = &drawn;
    page.window = &window;
    page.heard << heardWhereTheKeyboardIs(window) << heardAtTabStops(window)
               << heardAnswersShown(window);
    return page;
}

/// The window open over `under` with this object name, shown; null when none shows.
QWidget* shownWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == name) {
            return window;
        }
    }
    return nullptr;
}

TEST(PageSweepTest, EveryPageAndSheetOfTheSettingsWindowIsHeardWhole) {
    SweepApp world;
    world.app->settingsWindow()->show();
    QWidget* window = world.app->settingsWindow()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, patienceMs));
    auto* view = window->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    auto* list = findPart<QListWidget>(*view, "sidebar");
    ASSERT_NE(list, nullptr);
    std::vector<SweptCase> cases;
    const auto sweep = [&](const QString& name, const SweptPage& page) {
        SCOPED_TRACE(name.toStdString());
        cases.push_back({name, sweepFaults(name, page, sweepLeftOut)});
    };

    // Every page of the sidebar, chosen by keys: the row above it current, Down to it.
    std::set<const QListWidgetItem*> swept;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!(item->flags() & Qt::ItemIsSelectable)) {
            continue;
        }
        // The page beside it in the list (above it; below the first), then an arrow to it.
        int beside = row == 0 ? 1 : row - 1;
        while (beside > 0 && !(list->item(beside)->flags() & Qt::ItemIsSelectable)) {
            --beside;
        }
        list->setCurrentRow(beside);
        world.settle();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, patienceMs));
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return list->hasFocus(); }));
        for (int i = 0; i < 3 && list->currentRow() != row; ++i) {
            QTest::keyClick(list, row == 0 ? Qt::Key_Up : Qt::Key_Down);
        }
        ASSERT_EQ(list->currentRow(), row) << item->text().toStdString();
        world.settle();
        waitUntilSettled(*window);
        sweep(QStringLiteral("settings %1 by keys").arg(item->text()), sweptWindow(*view, *window));
        swept.insert(item);
    }
    // Each kind of page is among them, a project's page with a good token and with a refused one.
    EXPECT_EQ(std::variant_size_v<decltype(SettingsPage::page)>, 4u)
        << "a kind of settings page to find in the sidebar";
    for (const SettingsPage& page :
         {SettingsPage::general(), SettingsPage::alerts(), SettingsPage::about(),
          SettingsPage::project(world.shop), SettingsPage::project(world.lab),
          SettingsPage::project(world.blog)}) {
        EXPECT_EQ(swept.count(view->row(page)), 1u) << "a page not swept";
    }

    // The sheets and the question the window opens over itself.
    const struct {
        const char* name;
        SettingsPage page;
        const char* button;
        const char* window;
    } sheets[] = {
        {"add sheet", SettingsPage::general(), "addButton", "addSheet"},
        {"replace token sheet", SettingsPage::project(world.shop), "replaceButton", "tokenSheet"},
        {"removal question", SettingsPage::project(world.shop), "removeProjectButton",
         "removeDialog"},
    };
    for (const auto& sheet : sheets) {
        list->setCurrentItem(view->row(sheet.page));
        world.settle();
        auto* button = findPart<QAbstractButton>(*view, sheet.button);
        ASSERT_NE(button, nullptr) << sheet.button;
        button->click();
        QWidget* opened = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            opened = shownWindow(QString::fromUtf8(sheet.window));
            return opened != nullptr && opened->isActiveWindow();
        })) << sheet.window;
        waitUntilSettled(*opened);
        sweep(QStringLiteral("%1, opened").arg(QString::fromUtf8(sheet.name)),
              sweptWindow(*opened, *opened));
        QTest::keyClick(opened->focusWidget() != nullptr ? opened->focusWidget() : opened,
                        Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return !opened->isVisible(); })) << sheet.window;
        world.settle();
    }

    expectSwept(cases, "the settings window");
}

}  // namespace
}  // namespace corvane
