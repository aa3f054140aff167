#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/ProjectMenu.h"
#include "corvane/shell/panel/SearchBar.h"
#include "shell/panel/PopoverFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"
#include "support/ui/PanelStandIns.h"

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

// Adds nothing to the fixture. Its SetUp gives alpha the servers 1, 2 and 3 and beta the server 7,
// and the ids in the routes below rely on that.
class PopoverViewTest : public PopoverFixture {};

// Walks one state up the order of precedence without ever resetting a field: costs stays set while
// adding wins over it, and adding stays set while the detail wins over both.
TEST(PageKey, NamesTheDetailOrAddingOrTab) {
    // A fixed id, so that the whole key can be spelled out: it is written here in lower case with
    // braces and shows up in the key in upper case without them.
    QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    PanelState state;
    EXPECT_EQ(pageKey(state), "Servers");
    state.tab = PanelTab::costs;
    EXPECT_EQ(pageKey(state), "Costs");
    state.adding = true;
    EXPECT_EQ(pageKey(state), "add");
    state.detail = DetailTarget::plain(id, 42);
    // The parts are run together: "server", the id, the server number 42, the agent flag as false
    // or true, then the container's name. Without a container nothing follows the flag.
    EXPECT_EQ(pageKey(state), "server0F8FAD5B-D9CB-469F-A165-70867728950E42false");
    state.detail->agent = true;
    state.detail->container = QStringLiteral("db");
    EXPECT_EQ(pageKey(state), "server0F8FAD5B-D9CB-469F-A165-70867728950E42truedb");
    // Range and tab are not part of the identity.
    PanelState other = state;
    // Both fields are changed on a copy, so the two keys differ only if one of these fields has
    // crept into the identity.
    other.detail->range = MetricRange::week;
    other.detail->tab = ServerTab::details;
    EXPECT_EQ(pageKey(other), pageKey(state));
}

// Checks the choice of page as a table. Each case builds its own view and reads it straight after
// the routes, with no window shown and no settling.
TEST_F(PopoverViewTest, PageChoice) {
    // A fresh id that belongs to neither project, standing for a project that is gone while a
    // detail still points to it.
    QUuid gone = QUuid::createUuid();
    // The fields up to showsCosts set the case up, the last three are expected. tab is the tab
    // asked for, which is not the one shown when costs are hidden.
    struct Case {
        const char* name;
        bool locked;
        bool projects;
        bool adding;
        std::optional<DetailTarget> detail;
        PanelTab tab;
        bool showsCosts;
        PanelPage page;
        bool costsShown;
        bool footer;
    };
    std::vector<Case> cases = {
        {"list", false, true, false, std::nullopt, PanelTab::servers, true, PanelPage::list, false,
         true},
        {"locked over everything", true, true, true, DetailTarget::plain(alpha.id, 1),
         PanelTab::servers, true, PanelPage::lock, false, false},
        {"no projects", false, false, false, std::nullopt, PanelTab::servers, true,
         PanelPage::onboarding, false, false},
        {"adding over a detail", false, true, true, DetailTarget::plain(alpha.id, 1),
         PanelTab::servers, true, PanelPage::onboarding, false, false},
        {"detail resolves", false, true, false, DetailTarget::plain(alpha.id, 2), PanelTab::servers,
         true, PanelPage::detail, false, true},
        {"server not in the data", false, true, false, DetailTarget::plain(alpha.id, 99),
         PanelTab::servers, true, PanelPage::list, false, true},
        {"project removed", false, true, false, DetailTarget::plain(gone, 1), PanelTab::servers,
         true, PanelPage::list, false, true},
        {"costs tab", false, true, false, std::nullopt, PanelTab::costs, true, PanelPage::list,
         true, true},
        {"costs tab with costs hidden", false, true, false, std::nullopt, PanelTab::costs, false,
         PanelPage::list, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for each case, so that no lock, setting or route carries over to the
        // next. The fixture's world has projects already and could not serve the case without any.
        PanelWorld w;
        if (c.projects) {
            w.setProjects({alpha, beta});
            w.poll(alpha, {cannedServer(1, "web-1"), cannedServer(2, "web-2")});
        }
        w.settings.modify([&](AppSettings& s) { s.showsCosts = c.showsCosts; });
        w.model.setLocked(c.locked);
        PanelPages pages;
        // page() answers list on both tabs, so it cannot tell the costs from the servers. Whether
        // the costs factory was called does.
        bool costsPage = false;
        pages.costs = [&](const CostsInputs&) {
            costsPage = true;
            return CostsPage{new QWidget, {}};
        };
        PopoverView v(w.model, w.actions, withStandIns(pages), w.clock);
        // Reach the state through the panel's own doors: routes.
        if (c.tab == PanelTab::costs) {
            w.actions.setRoute(PanelRoute{PanelRoute::Costs{}});
        }
        if (c.detail) {
            // Both routes name the same server, so the detail ends up on that server and must also
            // survive a second route to it.
            w.actions.setRoute(PanelRoute{PanelRoute::Agent{c.detail->project, c.detail->server}});
            w.actions.setRoute(PanelRoute{
                PanelRoute::ServerTab{c.detail->project, c.detail->server, ServerTab::overview}});
        }
        // Posted after the detail, so that both are set at once and adding has to win over a
        // detail that would resolve.
        if (c.adding) {
            w.actions.setRoute(PanelRoute{PanelRoute::AddProject{}});
        }
        EXPECT_EQ(v.page(), c.page);
        EXPECT_EQ(costsPage, c.costsShown);
        // The view is never shown here, so isVisible() would be false in every case; isVisibleTo
        // asks whether the footer would show along with the view.
        EXPECT_EQ(panelFooter(v)->isVisibleTo(&v), c.footer);
        // A detail that does not resolve stays set.
        EXPECT_EQ(v.state().detail.has_value(), c.detail.has_value());
    }
}

// Server 8 is unknown to beta when the route arrives, so the list shows while the detail stays
// set. The poll that brings the server in is enough to open its page, with no second route.
TEST_F(PopoverViewTest, DetailReturnsWhenAPollBringsTheServerBack) {
    open();
    post(PanelRoute{PanelRoute::Server{beta.id, 8, MetricRange::day}});
    EXPECT_EQ(view->page(), PanelPage::list);
    world.poll(beta, {cannedServer(7, "web-9"), cannedServer(8, "web-10")});
    EXPECT_EQ(view->page(), PanelPage::detail);
}

// Counts the calls of the detail factory: one for the server page, one for the container page, and
// one more for the server page on the way back, which is built anew and not kept. That makes
// three.
TEST_F(PopoverViewTest, EachDetailPageIsBuiltForItsTargetAndGoesBack) {
    int asked = 0;
    PanelPages pages;
    pages.detail = [&](const DetailPage& page) {
        ++asked;
        return standInDetail(page);
    };
    open(pages);
    view->open(alpha.id, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view->page(), PanelPage::detail);
    ASSERT_NE(shownPage(*view), nullptr);
    EXPECT_TRUE(shownPage(*view)->isVisible());
    EXPECT_EQ(shownPage(*view)->objectName(), "serverPage");
    post(PanelRoute{PanelRoute::Container{alpha.id, 2, QStringLiteral("redis")}});
    EXPECT_EQ(shownPage(*view)->objectName(), "containerPage");
    shownPage(*view)->findChild<QPushButton*>()->click();
    waitUntilSettled(window);
    EXPECT_EQ(shownPage(*view)->objectName(), "serverPage");
    EXPECT_EQ(asked, 3);
}

// Follows one panel through a chain of routes. The steps build on each other: the count of built
// pages and the state left by one step are the starting point of the next.
TEST_F(PopoverViewTest, RoutesAreAppliedAndConsumed) {
    std::vector<DetailPage> built;
    PanelPages pages;
    pages.detail = [&](const DetailPage& page) {
        built.push_back(page);
        return new QWidget;
    };
    open(pages);
    // Differs from every range the routes below carry, so finding week on a page later shows that
    // it came from here.
    world.actions.setChartRange(MetricRange::week);

    post(PanelRoute{PanelRoute::Server{alpha.id, 2, MetricRange::day}});
    // The view empties the route once it has applied it. Otherwise a second post of an equal route
    // could not be told from the first.
    EXPECT_FALSE(world.actions.route().has_value());
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built.back().server.name, "web-2");
    EXPECT_EQ(built.back().range, MetricRange::day);

    // The same page with another range keeps the page (and its range).
    post(PanelRoute{PanelRoute::Server{alpha.id, 2, MetricRange::month}});
    EXPECT_EQ(built.size(), 1u);
    // The state takes the new range although no page is built for it: range is no part of pageKey,
    // so the page on show still counts as the right one.
    EXPECT_EQ(view->state().detail->range, MetricRange::month);

    // The container page; its back goes to the server page on the docker tab.
    post(PanelRoute{PanelRoute::Container{alpha.id, 2, QStringLiteral("redis")}});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built.back().target.container, QStringLiteral("redis"));
    built.back().back();
    waitUntilSettled(window);
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built.back().target.tab, ServerTab::docker);
    EXPECT_FALSE(built.back().target.container.has_value());
    // A server page without a range of its own starts on the range chosen last.
    EXPECT_EQ(built.back().range, MetricRange::week);

    // Adding keeps the detail behind it; cancelling returns to it.
    post(PanelRoute{PanelRoute::AddProject{}});
    EXPECT_EQ(view->page(), PanelPage::onboarding);
    EXPECT_TRUE(view->state().detail.has_value());
    // The Servers route ends both at once: adding is cleared and so is the detail behind it, which
    // leaves the list.
    post(PanelRoute{PanelRoute::Servers{}});
    EXPECT_EQ(view->page(), PanelPage::list);
    EXPECT_FALSE(view->state().detail.has_value());
    EXPECT_FALSE(view->state().adding);

    post(PanelRoute{PanelRoute::Costs{}});
    EXPECT_EQ(view->state().tab, PanelTab::costs);
    // With costs hidden, a route to them falls back to the servers tab even though the costs tab
    // was on show just before.
    world.settings.modify([](AppSettings& s) { s.showsCosts = false; });
    post(PanelRoute{PanelRoute::Costs{}});
    EXPECT_EQ(view->state().tab, PanelTab::servers);

    // Posting the same route twice applies it twice.
    post(PanelRoute{PanelRoute::AddProject{}});
    // Resets adding between the two equal routes, so the expectation below holds only if the
    // second one was applied as well.
    post(PanelRoute{PanelRoute::Servers{}});
    post(PanelRoute{PanelRoute::AddProject{}});
    EXPECT_TRUE(view->state().adding);

    // A route behind the lock shows once unlocked.
    world.model.setLocked(true);
    // The state takes the route while the lock page stays on show. Unlocking alone then leads to
    // the agent page, without another post.
    post(PanelRoute{PanelRoute::Agent{alpha.id, 1}});
    EXPECT_EQ(view->page(), PanelPage::lock);
    world.model.setLocked(false);
    EXPECT_EQ(view->page(), PanelPage::detail);
    EXPECT_TRUE(built.back().target.agent);
}

// Two tabs of one server share the same pageKey, so a changed key cannot be what triggers the
// build here; a route to another tab has to force it. The count goes 1, 2, stays at 2 for the tab
// already on show, then 3.
TEST_F(PopoverViewTest, ARouteToAnotherTabOfTheServerPageOnShowBuildsItOnThatTab) {
    std::vector<DetailPage> built;
    PanelPages pages;
    pages.detail = [&](const DetailPage& page) {
        built.push_back(page);
        return new QWidget;
    };
    open(pages);
    post(PanelRoute{PanelRoute::ServerTab{alpha.id, 2, ServerTab::details}});
    ASSERT_EQ(built.size(), 1u);
    post(PanelRoute{PanelRoute::ServerTab{alpha.id, 2, ServerTab::docker}});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built.back().target.tab, ServerTab::docker);
    // The tab the page is on already: nothing is built.
    post(PanelRoute{PanelRoute::ServerTab{alpha.id, 2, ServerTab::docker}});
    EXPECT_EQ(built.size(), 2u);
    // Back to the overview from the same server's page on another tab.
    post(PanelRoute{PanelRoute::Server{alpha.id, 2, MetricRange::hour}});
    // The Server route names no tab and lands on the overview, even when the page on show is on
    // docker.
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built.back().target.tab, ServerTab::overview);
}

TEST_F(PopoverViewTest, FooterShortcuts) {
    int settingsShown = 0;
    world.actions.setShowSettings([&] { ++settingsShown; });
    open();
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(world.model.refreshNowCalls, 1);

    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view->state().tab, PanelTab::costs);
    // Puts a detail in front of the tabs, so that Ctrl+1 has to clear the detail as well as change
    // the tab.
    post(PanelRoute{PanelRoute::Server{alpha.id, 1, MetricRange::hour}});
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(view->state().tab, PanelTab::servers);
    EXPECT_FALSE(view->state().detail.has_value());

    world.settings.modify([](AppSettings& s) { s.showsCosts = false; });
    // The key must not reach a tab that the settings hide.
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view->state().tab, PanelTab::servers);

    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settingsShown, 1);

    // Ctrl+Q is the application's, as the tray's controller sets it up: the footer must not
    // claim the same keys, or neither fires.
    QShortcut appQuit(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    appQuit.setContext(Qt::ApplicationShortcut);
    // Qt emits activatedAmbiguously instead of activated when two enabled shortcuts match the same
    // keys, so watching both signals shows whether the footer competes for Ctrl+Q.
    QSignalSpy quitted(&appQuit, &QShortcut::activated);
    QSignalSpy ambiguous(&appQuit, &QShortcut::activatedAmbiguously);
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitted.count(), 1);
    EXPECT_EQ(ambiguous.count(), 0);
    // The fixture's quit callback counts here. It stays at zero because the key went to the
    // application's shortcut and not through the panel.
    EXPECT_EQ(quits, 0);

    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(view->state().adding);
    // Onboarding hides the footer and with it every shortcut.
    key(Qt::Key_R, Qt::ControlModifier);
    // Still the one call from the first Ctrl+R above.
    EXPECT_EQ(world.model.refreshNowCalls, 1);
}

// The focused project is kept in the view's state. The page sets it through setFocus and hears of
// changes through its own callback, so the test holds one end of each: drill and pushed.
TEST_F(PopoverViewTest, CostsFocusClearsOnReopenTabChangeAndScope) {
    std::vector<std::optional<QUuid>> pushed;
    std::function<void(std::optional<QUuid>)> drill;
    PanelPages pages;
    pages.costs = [&](const CostsInputs& in) {
        drill = in.setFocus;
        return CostsPage{new QWidget, [&](std::optional<QUuid> f) { pushed.push_back(f); }};
    };
    open(pages);
    post(PanelRoute{PanelRoute::Costs{}});
    drill(alpha.id);
    EXPECT_EQ(view->state().costProject, alpha.id);
    // A changed count of openings is how the view learns that the panel was opened again.
    world.actions.setOpened(world.actions.opened() + 1);
    EXPECT_FALSE(view->state().costProject.has_value());
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(pushed.back(), std::nullopt);
    EXPECT_EQ(view->state().tab, PanelTab::costs);  // the page itself stays

    drill(beta.id);
    // Narrowing the scope from all projects to one drops the focus, even though nothing on the
    // costs page was touched.
    world.store.setShowsAll(false);
    EXPECT_FALSE(view->state().costProject.has_value());

    drill(beta.id);
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_FALSE(view->state().costProject.has_value());
}

TEST_F(PopoverViewTest, ReportsItsHeightCappedByTheScreen) {
    std::vector<double> reports;
    world.actions.setResize([&](double h) { reports.push_back(h); });
    PanelPages pages;
    QWidget* tall = nullptr;
    pages.serverList = [&](const ServerListInputs&) {
        tall = new QWidget;
        // A minimum and not a fixed height: the measured page has to be at least 300 high, and
        // whatever stands above the list comes on top of that.
        tall->setMinimumHeight(300);
        return ServerListPage{tall, {}, {}};
    };
    open(pages);
    // The height is reported some time after opening, so the test waits for the first report
    // before it reads the last one.
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    double footer = panelFooter(*view)->sizeHint().height();
    EXPECT_EQ(reports.back(), view->state().mainHeight + footer);
    EXPECT_GE(view->state().mainHeight, 300);

    // A usable height too small for the page: the page scrolls in exactly that height less 70.
    world.actions.setScreenHeight(300);
    ASSERT_TRUE(spinUntil([&] { return reports.back() == 230 + footer; }));
    EXPECT_EQ(panelScroll(*view)->height(), 230);
    EXPECT_EQ(reports.back(), 230 + footer);
}

TEST_F(PopoverViewTest, APageThatGrewWhileClosedIsMeasuredAsThePanelOpens) {
    std::vector<double> reports;
    world.actions.setResize([&](double h) { reports.push_back(h); });
    int rows = 200;
    PanelPages pages;
    pages.serverList = [&](const ServerListInputs&) {
        auto* list = new QWidget;
        list->setMinimumHeight(rows);
        // rows is captured by reference and read when the refresh runs, so the later change to 320
        // reaches the same widget without the page being built again.
        refreshWhileShown(list, &world.model, &PanelModel::changed,
                          [list, &rows] { list->setMinimumHeight(rows); });
        return ServerListPage{list, {}, {}};
    };
    open(pages);
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    window.hide();
    rows = 320;
    Q_EMIT world.model.changed();
    deliverPosted();
    // Drops the reports made so far, so that whatever is found after show() was sent by the
    // opening itself.
    reports.clear();

    // The height is told while the window opens, before its first paint.
    window.show();
    // No waiting before this line, on purpose: settling here would also accept a height that is
    // told only after the window has appeared at its old size.
    ASSERT_FALSE(reports.empty());
    EXPECT_GE(view->state().mainHeight, 320);
    EXPECT_EQ(reports.back(), view->state().mainHeight + panelFooter(*view)->sizeHint().height());
}

TEST_F(PopoverViewTest, ProblemBannerAndApiTextFollowTheMonitor) {
    open();
    EXPECT_FALSE(panelBanner(*view)->isVisibleTo(view));
    EXPECT_FALSE(part(*panelFooter(*view), "apiText")->isVisibleTo(panelFooter(*view)));
    world.model.setProblem(QStringLiteral("beta: Could not reach Hetzner."));
    EXPECT_TRUE(panelBanner(*view)->isVisibleTo(view));
    EXPECT_EQ(panelBanner(*view)->text(), "beta: Could not reach Hetzner.");
    QTest::mouseClick(part<QAbstractButton>(*panelBanner(*view), "retryButton"), Qt::LeftButton);
    EXPECT_EQ(world.model.refreshNowCalls, 1);
    world.model.setProblem(std::nullopt);
    EXPECT_FALSE(panelBanner(*view)->isVisibleTo(view));

    // The footer shows what is used, not what is left: 3600 allowed less 3558 remaining gives 42.
    world.model.setRateLimit(fernhold::RateLimit{3600, 3558, world.clock->now()});
    EXPECT_EQ(part<QLabel>(*panelFooter(*view), "apiText")->text(), "API 42 / 3,600 /h");
}

TEST_F(PopoverViewTest, AClosedPanelReadsNothingOnAPollAndReadsOnceAsItOpens) {
    open();
    window.hide();
    // Taken after the window is hidden, so the reads made while opening are already part of the
    // baseline.
    const int reads = world.model.rateLimitReads;

    // While the panel is closed a poll ends, another project's poller arrives and the rate limit
    // moves: each is a change of the model.
    QSignalSpy changes(&world.model, &PanelModel::changed);
    world.poll(beta, {cannedServer(7, "web-9"), cannedServer(8, "web-10")});
    world.model.setRateLimit(fernhold::RateLimit{3600, 3558, world.clock->now()});
    // Lets posted work run first; a read that was merely queued would otherwise slip past the
    // check below.
    deliverPosted();
    // Shows that the model did announce changes, so the unchanged count of reads means that the
    // closed panel ignored them and not that nothing happened.
    ASSERT_GE(changes.size(), 2);
    EXPECT_EQ(world.model.rateLimitReads, reads);

    // Opening it reads once, and it shows what changed meanwhile.
    window.show();
    waitUntilSettled(window);
    // One read for at least two changes: they are caught up with together and not one by one.
    EXPECT_EQ(world.model.rateLimitReads, reads + 1);
    EXPECT_EQ(part<QLabel>(*panelFooter(*view), "apiText")->text(), "API 42 / 3,600 /h");
}

/// A page of a given height that reports the width it was given.
class TallPage final : public QWidget {
public:
    // Only the height is fixed. The width is left to the layout, so width() tells how much room
    // the panel gave the page.
    explicit TallPage(int height) { setFixedHeight(height); }
};

TEST_F(PopoverViewTest, RowsKeepThePanelsWidthWhetherThePageScrollsOrNot) {
    int tall = 100;
    // Pages are deleted as the panel moves on, and a QPointer turns null then, so the check before
    // the last use catches a page that is already gone.
    std::vector<QPointer<QWidget>> made;
    PanelPages pages;
    pages.serverList = [&](const ServerListInputs&) {
        auto* page = new TallPage(tall);
        made.push_back(page);
        return ServerListPage{page, [](const QString&, const std::optional<DetailTarget>&) {}, {}};
    };
    world.actions.setScreenHeight(600);
    open(pages);
    window.resize(PopoverView::width, 600);
    waitUntilSettled(window);
    ASSERT_FALSE(made.empty());
    const int unscrolled = made.back()->width();

    // A page taller than the screen allows scrolls; its rows keep their width.
    tall = 3000;
    // tall is read only when the factory runs, so the panel goes to the costs and back to have the
    // list built again at 3000.
    world.model.setLastUpdated(world.clock->now());
    post(PanelRoute{PanelRoute::Costs{}});
    post(PanelRoute{PanelRoute::Servers{}});
    waitUntilSettled(window);
    ASSERT_TRUE(made.back());
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Guards the comparison below: if the page did not scroll, equal widths would prove nothing.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls";
    // A scroll bar that took its room from the page would make the page narrower here than it was
    // unscrolled.
    EXPECT_EQ(made.back()->width(), unscrolled);
    EXPECT_EQ(unscrolled, PopoverView::width);
}

/// The Servers/Costs control keeps its place on the page: on either tab, with a problem shown, with
/// the page scrolled, and while the page has more room than it asked for (between a change of the
/// rows below and the next measure).
TEST_F(PopoverViewTest, TheTabsStayPutInEveryState) {
    int tall = 100;
    PanelPages pages;
    pages.serverList = [&](const ServerListInputs&) {
        return ServerListPage{
            new TallPage(tall), [](const QString&, const std::optional<DetailTarget>&) {}, {}};
    };
    world.settings.modify([](AppSettings& s) { s.showsCosts = true; });
    world.actions.setScreenHeight(600);
    open(pages);
    window.resize(PopoverView::width, 600);
    waitUntilSettled(window);
    // Measured within the scroll area's content and not in the window, so scrolling by itself does
    // not move the point. Without tabs it fails the test and returns the origin instead of
    // following a null pointer.
    auto placeOfTabs = [&] {
        SegmentedControl* tabs = panelTabs(*view);
        EXPECT_NE(tabs, nullptr);
        return tabs == nullptr ? QPoint() : tabs->mapTo(panelScroll(*view)->widget(), QPoint(0, 0));
    };
    const QPoint first = placeOfTabs();

    // Run in this order, each on top of what the last one left: the problem stays on show while
    // the page gets more room, and is cleared only in the scrolled state.
    const struct {
        const char* name;
        std::function<void()> change;
    } states[] = {
        {"costs", [&] { post(PanelRoute{PanelRoute::Costs{}}); }},
        {"servers again", [&] { post(PanelRoute{PanelRoute::Servers{}}); }},
        {"a problem", [&] { world.model.setProblem(QStringLiteral("beta: Not reachable.")); }},
        {"more room than asked for",
         [&] {
             // Looked at before the next measure takes the room back.
             QScrollArea* scroll = panelScroll(*view);
             // Gives the page 14 pixels more than it asked for and lays it out at once. The place
             // is checked inside the change itself, because the settling in the loop below lets
             // the next measure undo the extra height.
             scroll->setFixedHeight(scroll->height() + 14);
             scroll->widget()->layout()->activate();
             EXPECT_EQ(placeOfTabs(), first);
         }},
        {"scrolled",
         [&] {
             world.model.setProblem(std::nullopt);
             // Takes effect only with the next build of the list, hence the trip to the costs and
             // back before scrolling.
             tall = 3000;
             post(PanelRoute{PanelRoute::Costs{}});
             post(PanelRoute{PanelRoute::Servers{}});
             waitUntilSettled(window);
             panelScroll(*view)->verticalScrollBar()->setValue(200);
             waitUntilSettled(window);
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        state.change();
        waitUntilSettled(window);
        EXPECT_EQ(placeOfTabs(), first);
    }
}

// Keeps grabs of the panel in light and dark to look at (CORVANE_GRAB_DIR).
TEST_F(PopoverViewTest, GrabsFollowTheAppearance) {
    world.model.setProblem(QStringLiteral("beta: Could not reach Hetzner."));
    world.model.setRateLimit(fernhold::RateLimit{3600, 3558, world.clock->now()});
    world.model.setLastUpdated(world.clock->now() - 12s);
    // Holds the latest height the panel asked for. The window is resized to it before each grab,
    // as the real panel window would follow the reports.
    double reported = 0;
    world.actions.setResize([&](double h) { reported = h; });
    open();
    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        window.resize(PopoverView::width, static_cast<int>(reported));

        waitUntilSettled(window);
        type("web");
        waitUntilSettled(window);
        grabs.push_back(view->grab().toImage());
        EXPECT_EQ(grabs.back().width(), PopoverView::width);
        keepGrab(grabs.back(), QStringLiteral("panel"), appearance);
        // Ends the search, so that the second appearance starts from the same state and typing
        // gives "web" again instead of extending the old query.
        key(Qt::Key_Escape);
    });
    // The panel's own background follows the palette's lightness.
    const QPoint corner(2, 2);
    // The first grab is the light one and the second the dark one. Lightness runs from 0 to 255,
    // so 128 is the middle.
    EXPECT_GT(grabs[0].pixelColor(corner).lightness(), 128);
    EXPECT_LT(grabs[1].pixelColor(corner).lightness(), 128);
}

}  // namespace
