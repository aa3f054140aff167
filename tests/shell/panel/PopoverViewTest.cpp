#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/ProjectMenu.h"
#include "corvane/shell/panel/SearchBar.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

/// Stands in for the panel window: records the Escape presses that reach it.
class PanelWindow final : public QWidget {
public:
    PanelWindow() { new QVBoxLayout(this); }
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
        }
    }
};

TEST(SearchCharacters, KeepsLettersDigitsAndThreeMarks) {
    const std::pair<QString, QString> cases[] = {
        {"a", "a"},   {"W", "W"}, {"7", "7"}, {"é", "é"},        {"-", "-"},    {".", "."},
        {"_", "_"},   {" ", ""},  {"/", ""},  {"!?", ""},        {"a b", "ab"}, {"\t", ""},
        {"\x1b", ""}, {"ß", "ß"}, {"ж", "ж"}, {"a/b.c", "ab.c"},
    };
    for (const auto& [typed, kept] : cases) {
        EXPECT_EQ(searchCharacters(typed), kept) << typed.toStdString();
    }
}

TEST(SearchBarCount, MatchesWithPluralAndNoMatch) {
    EXPECT_EQ(SearchBar::countText(0), "No match");
    EXPECT_EQ(SearchBar::countText(1), "1 match · ↩ opens");
    EXPECT_EQ(SearchBar::countText(3), "3 matches · ↩ opens");
}

TEST(PageKey, NamesTheDetailOrAddingOrTab) {
    QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    PanelState state;
    EXPECT_EQ(pageKey(state), "Servers");
    state.tab = PanelTab::costs;
    EXPECT_EQ(pageKey(state), "Costs");
    state.adding = true;
    EXPECT_EQ(pageKey(state), "add");
    state.detail = DetailTarget::plain(id, 42);
    EXPECT_EQ(pageKey(state), "server0F8FAD5B-D9CB-469F-A165-70867728950E42false");
    state.detail->agent = true;
    state.detail->container = QStringLiteral("db");
    EXPECT_EQ(pageKey(state), "server0F8FAD5B-D9CB-469F-A165-70867728950E42truedb");
    // Range and tab are not part of the identity.
    PanelState other = state;
    other.detail->range = MetricRange::week;
    other.detail->tab = ServerTab::details;
    EXPECT_EQ(pageKey(other), pageKey(state));
}

class PopoverViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.setProjects({alpha, beta});
        world.poll(alpha,
                   {cannedServer(1, "web-1"), cannedServer(2, "web-2"), cannedServer(3, "db-1")});
        world.poll(beta, {cannedServer(7, "web-9")});
    }

    /// A panel in a window that stands in for the panel window, shown and active.
    PopoverView& open(PanelPages pages = {}) {
        if (!pages.quit) {
            pages.quit = [this] { ++quits; };
        }
        view = new PopoverView(world.model, world.actions, std::move(pages), world.clock, &window);
        window.layout()->addWidget(view);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::processEvents();
        return *view;
    }

    void type(const QString& text) {
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
            QTest::keyClick(target, c.toLatin1());
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QTest::keyClick(target, k, modifiers);
        QCoreApplication::processEvents();
    }

    void post(PanelRoute route) {
        world.actions.setRoute(route);
        QCoreApplication::processEvents();
    }

    PanelWorld world;
    Project alpha = project("alpha");
    Project beta = project("beta");
    PanelWindow window;
    PopoverView* view = nullptr;
    int quits = 0;
};

TEST_F(PopoverViewTest, PageChoice) {
    QUuid gone = QUuid::createUuid();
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
        PanelWorld w;
        if (c.projects) {
            w.setProjects({alpha, beta});
            w.poll(alpha, {cannedServer(1, "web-1"), cannedServer(2, "web-2")});
        }
        w.settings.modify([&](AppSettings& s) { s.showsCosts = c.showsCosts; });
        w.model.setLocked(c.locked);
        PanelPages pages;
        bool costsPage = false;
        pages.costs = [&](const CostsInputs&) {
            costsPage = true;
            return CostsPage{new QWidget, {}};
        };
        PopoverView v(w.model, w.actions, pages, w.clock);
        // Reach the state through the panel's own doors: routes.
        if (c.tab == PanelTab::costs) {
            w.actions.setRoute(PanelRoute{PanelRoute::Costs{}});
        }
        if (c.detail) {
            w.actions.setRoute(PanelRoute{PanelRoute::Agent{c.detail->project, c.detail->server}});
            w.actions.setRoute(PanelRoute{
                PanelRoute::ServerTab{c.detail->project, c.detail->server, ServerTab::overview}});
        }
        if (c.adding) {
            w.actions.setRoute(PanelRoute{PanelRoute::AddProject{}});
        }
        EXPECT_EQ(v.page(), c.page);
        EXPECT_EQ(costsPage, c.costsShown);
        EXPECT_EQ(v.showsFooter(), c.footer);
        EXPECT_EQ(panelFooter(v)->isVisibleTo(&v), c.footer);
        // A detail that does not resolve stays set.
        EXPECT_EQ(v.state().detail.has_value(), c.detail.has_value());
    }
}

TEST_F(PopoverViewTest, DetailReturnsWhenAPollBringsTheServerBack) {
    open();
    post(PanelRoute{PanelRoute::Server{beta.id, 8, MetricRange::day}});
    EXPECT_EQ(view->page(), PanelPage::list);
    world.poll(beta, {cannedServer(7, "web-9"), cannedServer(8, "web-10")});
    EXPECT_EQ(view->page(), PanelPage::detail);
}

TEST_F(PopoverViewTest, ADetailFactoryThatBuildsNothingLeavesThePlainPlaceholder) {
    int asked = 0;
    PanelPages pages;
    pages.detail = [&](const DetailPage&) -> QWidget* {
        ++asked;
        return nullptr;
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
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPage(*view)->objectName(), "serverPage");
    EXPECT_EQ(asked, 3);
}

TEST_F(PopoverViewTest, RoutesAreAppliedAndConsumed) {
    std::vector<DetailPage> built;
    PanelPages pages;
    pages.detail = [&](const DetailPage& page) {
        built.push_back(page);
        return new QWidget;
    };
    open(pages);
    world.actions.setChartRange(MetricRange::week);

    post(PanelRoute{PanelRoute::Server{alpha.id, 2, MetricRange::day}});
    EXPECT_FALSE(world.actions.route().has_value());
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built.back().server.name, "web-2");
    EXPECT_EQ(built.back().range, MetricRange::day);

    // The same page with another range keeps the page (and its range).
    post(PanelRoute{PanelRoute::Server{alpha.id, 2, MetricRange::month}});
    EXPECT_EQ(built.size(), 1u);
    EXPECT_EQ(view->state().detail->range, MetricRange::month);

    // The container page; its back goes to the server page on the docker tab.
    post(PanelRoute{PanelRoute::Container{alpha.id, 2, QStringLiteral("redis")}});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built.back().target.container, QStringLiteral("redis"));
    built.back().back();
    QCoreApplication::processEvents();
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built.back().target.tab, ServerTab::docker);
    EXPECT_FALSE(built.back().target.container.has_value());
    // A server page without a range of its own starts on the range chosen last.
    EXPECT_EQ(built.back().range, MetricRange::week);

    // Adding keeps the detail behind it; cancelling returns to it.
    post(PanelRoute{PanelRoute::AddProject{}});
    EXPECT_EQ(view->page(), PanelPage::onboarding);
    EXPECT_TRUE(view->state().detail.has_value());
    post(PanelRoute{PanelRoute::Servers{}});
    EXPECT_EQ(view->page(), PanelPage::list);
    EXPECT_FALSE(view->state().detail.has_value());
    EXPECT_FALSE(view->state().adding);

    post(PanelRoute{PanelRoute::Costs{}});
    EXPECT_EQ(view->state().tab, PanelTab::costs);
    world.settings.modify([](AppSettings& s) { s.showsCosts = false; });
    post(PanelRoute{PanelRoute::Costs{}});
    EXPECT_EQ(view->state().tab, PanelTab::servers);

    // Posting the same route twice applies it twice.
    post(PanelRoute{PanelRoute::AddProject{}});
    post(PanelRoute{PanelRoute::Servers{}});
    post(PanelRoute{PanelRoute::AddProject{}});
    EXPECT_TRUE(view->state().adding);

    // A route behind the lock shows once unlocked.
    world.model.setLocked(true);
    post(PanelRoute{PanelRoute::Agent{alpha.id, 1}});
    EXPECT_EQ(view->page(), PanelPage::lock);
    world.model.setLocked(false);
    EXPECT_EQ(view->page(), PanelPage::detail);
    EXPECT_TRUE(built.back().target.agent);
}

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
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built.back().target.tab, ServerTab::overview);
}

TEST_F(PopoverViewTest, TypingStartsASearchThatTheFieldExtends) {
    open();
    world.actions.setRoute(PanelRoute{PanelRoute::Costs{}});
    QCoreApplication::processEvents();
    ASSERT_EQ(view->state().tab, PanelTab::costs);
    ASSERT_EQ(QApplication::focusWidget(), view);

    type("web");
    EXPECT_EQ(view->state().query, "web");
    EXPECT_EQ(view->state().tab, PanelTab::servers);
    ASSERT_NE(panelSearchBar(*view), nullptr);
    EXPECT_TRUE(panelSearchBar(*view)->isVisibleTo(view));
    EXPECT_EQ(QApplication::focusWidget(), &panelSearchBar(*view)->field());
    EXPECT_EQ(panelSearchBar(*view)->field().text(), "web");
    EXPECT_FALSE(panelSearchBar(*view)->field().hasSelectedText());
    EXPECT_EQ(panelSearchBar(*view)->field().cursorPosition(), 3);
    // web-1, web-2 of alpha, web-9 of beta.
    EXPECT_EQ(panelSearchBar(*view)->count(), "3 matches · ↩ opens");

    type("-9");
    EXPECT_EQ(panelSearchBar(*view)->count(), "1 match · ↩ opens");
}

TEST_F(PopoverViewTest, KeysThatDoNotStartASearch) {
    open();
    EXPECT_FALSE(view->handleKey("w", Qt::ControlModifier));
    EXPECT_FALSE(view->handleKey(" ", Qt::NoModifier));
    EXPECT_FALSE(view->handleKey("/", Qt::NoModifier));
    EXPECT_TRUE(view->state().query.isEmpty());

    post(PanelRoute{PanelRoute::Server{alpha.id, 1, MetricRange::hour}});
    EXPECT_FALSE(view->handleKey("w", Qt::NoModifier));
    post(PanelRoute{PanelRoute::AddProject{}});
    EXPECT_FALSE(view->handleKey("w", Qt::NoModifier));
    post(PanelRoute{PanelRoute::Servers{}});
    world.model.setLocked(true);
    EXPECT_FALSE(view->handleKey("w", Qt::NoModifier));
    world.model.setLocked(false);
    EXPECT_TRUE(view->handleKey("W", Qt::ShiftModifier));
}

TEST_F(PopoverViewTest, ArrowsMoveTheHighlightAndReturnOpensIt) {
    std::vector<std::pair<QString, std::optional<DetailTarget>>> listSaw;
    PanelPages pages;
    pages.serverList = [&](const ServerListInputs& in) {
        listSaw.emplace_back(in.query, in.highlighted);
        return ServerListPage{new QWidget,
                              [&](const QString& q, const auto& h) { listSaw.emplace_back(q, h); }};
    };
    open(pages);
    type("web");
    // Stored order: alpha's servers sorted by name, then beta's.
    std::vector<DetailTarget> expected = {DetailTarget::plain(alpha.id, 1),
                                          DetailTarget::plain(alpha.id, 2),
                                          DetailTarget::plain(beta.id, 7)};
    EXPECT_EQ(view->matches(), expected);
    EXPECT_EQ(view->highlightedTarget(), expected[0]);

    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(view->state().highlight(), 2);
    EXPECT_EQ(listSaw.back().second, expected[2]);
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Up);
    }
    EXPECT_EQ(view->state().highlight(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(panelSearchBar(*view)->field().cursorPosition(), 3);  // the arrows moved no caret

    key(Qt::Key_Return);
    EXPECT_EQ(view->state().detail, expected[1]);
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_EQ(view->page(), PanelPage::detail);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(PopoverViewTest, ReturnWithoutAMatchDoesNothing) {
    open();
    type("zzz");
    EXPECT_EQ(panelSearchBar(*view)->count(), "No match");
    key(Qt::Key_Return);
    EXPECT_FALSE(view->state().detail.has_value());
    EXPECT_EQ(view->state().query, "zzz");
}

TEST_F(PopoverViewTest, EscapeClearsTheSearchBeforeItClosesThePanel) {
    open();
    type("db");
    ASSERT_EQ(QApplication::focusWidget(), &panelSearchBar(*view)->field());

    key(Qt::Key_Escape);
    EXPECT_EQ(window.escapes, 0);
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_FALSE(panelSearchBar(*view)->isVisibleTo(view));
    EXPECT_EQ(QApplication::focusWidget(), view);

    key(Qt::Key_Escape);
    EXPECT_EQ(window.escapes, 1);
}

TEST_F(PopoverViewTest, ErasingTheLastCharacterOrTheClearButtonEndsTheSearch) {
    open();
    type("d");
    key(Qt::Key_Backspace);
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_FALSE(panelSearchBar(*view)->isVisibleTo(view));
    EXPECT_EQ(QApplication::focusWidget(), view);

    type("w");
    QTest::mouseClick(part<QAbstractButton>(*panelSearchBar(*view), "clearButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(PopoverViewTest, FooterShortcuts) {
    int settingsShown = 0;
    world.actions.setShowSettings([&] { ++settingsShown; });
    open();
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(world.model.refreshNowCalls, 1);

    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view->state().tab, PanelTab::costs);
    post(PanelRoute{PanelRoute::Server{alpha.id, 1, MetricRange::hour}});
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(view->state().tab, PanelTab::servers);
    EXPECT_FALSE(view->state().detail.has_value());

    world.settings.modify([](AppSettings& s) { s.showsCosts = false; });
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view->state().tab, PanelTab::servers);

    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settingsShown, 1);

    // Ctrl+Q is the application's, as the tray's controller sets it up: the footer must not
    // claim the same keys, or neither fires.
    QShortcut appQuit(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    appQuit.setContext(Qt::ApplicationShortcut);
    QSignalSpy quitted(&appQuit, &QShortcut::activated);
    QSignalSpy ambiguous(&appQuit, &QShortcut::activatedAmbiguously);
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitted.count(), 1);
    EXPECT_EQ(ambiguous.count(), 0);
    EXPECT_EQ(quits, 0);

    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(view->state().adding);
    // Onboarding hides the footer and with it every shortcut.
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(world.model.refreshNowCalls, 1);
}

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
    world.actions.setOpened(world.actions.opened() + 1);
    EXPECT_FALSE(view->state().costProject.has_value());
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(pushed.back(), std::nullopt);
    EXPECT_EQ(view->state().tab, PanelTab::costs);  // the page itself stays

    drill(beta.id);
    world.store.setShowsAll(false);
    EXPECT_FALSE(view->state().costProject.has_value());

    drill(beta.id);
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_FALSE(view->state().costProject.has_value());
}

TEST_F(PopoverViewTest, ProjectMenuChoosesTheScope) {
    open();
    // Showing the panel leaves the stale refresh to the window that opens it, once per opening.
    EXPECT_EQ(world.model.refreshIfStaleCalls, 0);
    post(PanelRoute{PanelRoute::Agent{alpha.id, 1}});
    post(PanelRoute{PanelRoute::Servers{}});
    world.actions.setRoute(PanelRoute{PanelRoute::Server{alpha.id, 99, MetricRange::hour}});
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->state().detail.has_value());  // unresolved: the list shows

    QTest::mouseClick(part<QAbstractButton>(*panelHeader(*view), "switcher"), Qt::LeftButton);
    auto* menu = view->findChild<ProjectMenu*>();
    ASSERT_NE(menu, nullptr);
    QList<QAction*> actions = menu->actions();
    // All Projects, separator, alpha, beta, separator, Add Project…, Settings…
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions[0]->text(), "All Projects");
    EXPECT_TRUE(actions[0]->isChecked());
    actions[3]->trigger();  // beta
    EXPECT_EQ(world.store.selectedID(), beta.id);
    EXPECT_FALSE(world.store.showsAll());
    EXPECT_FALSE(view->state().detail.has_value());
    EXPECT_EQ(world.model.refreshIfStaleCalls, 1);
    EXPECT_EQ(panelHeader(*view)->switcherTitle(), "beta");
}

TEST(ProjectMenuLook, TheChosenScopeHasACheckMarkBeforeItsIcon) {
    Project a = project("a");
    Project b = project("b", ProjectColor::red, "cloud");
    ProjectMenu menu(ProjectMenu::items({a, b}, b.id, false, false), {}, nullptr);
    menu.setAttribute(Qt::WA_DeleteOnClose, false);
    menu.resize(menu.sizeHint());
    const QList<QAction*> actions = menu.actions();
    ASSERT_GE(actions.size(), 4);  // All Projects, separator, a, b, ...
    const QImage image = menu.grab().toImage();
    // Pixels of the row's leading column that stand out from the row's own background.
    auto marked = [&](QAction* action) {
        const QRect row = menu.actionGeometry(action);
        const QColor background = image.pixelColor(row.right() - 2, row.center().y());
        int count = 0;
        for (int y = row.top() + 2; y < row.bottom() - 1; ++y) {
            for (int x = row.left() + 2; x < row.left() + 17; ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.lightness() - background.lightness()) > 60 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_GT(marked(actions[3]), 0) << "b is chosen";
    EXPECT_EQ(marked(actions[0]), 0) << "All Projects is not chosen";
    EXPECT_EQ(marked(actions[2]), 0) << "a is not chosen";
}

TEST(ProjectMenuItems, ByStoreState) {
    Project a = project("a");
    Project b = project("b", ProjectColor::red, "cloud");
    using Kind = ProjectMenuItem::Kind;
    auto kinds = [](const std::vector<ProjectMenuItem>& items) {
        std::vector<Kind> out;
        for (const auto& i : items) {
            out.push_back(i.kind);
        }
        return out;
    };
    auto checked = [](const std::vector<ProjectMenuItem>& items) {
        std::vector<bool> out;
        for (const auto& i : items) {
            out.push_back(i.checked);
        }
        return out;
    };
    // One project: no "All Projects" and no separator above the project.
    auto one = ProjectMenu::items({a}, a.id, false, false);
    EXPECT_EQ(kinds(one), (std::vector<Kind>{Kind::project, Kind::separator, Kind::addProject,
                                             Kind::settings}));
    EXPECT_TRUE(one[0].checked);
    EXPECT_EQ(one[2].title, "Add Project…");
    EXPECT_EQ(one[2].key, QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(one[3].title, "Settings…");
    EXPECT_EQ(one[3].key, QKeySequence(Qt::CTRL | Qt::Key_Comma));

    // Several with all chosen: only "All Projects" is on.
    auto all = ProjectMenu::items({a, b}, b.id, true, true);
    EXPECT_EQ(kinds(all),
              (std::vector<Kind>{Kind::allProjects, Kind::separator, Kind::project, Kind::project,
                                 Kind::separator, Kind::addProject, Kind::settings, Kind::separator,
                                 Kind::checkForUpdates}));
    EXPECT_EQ(checked(all),
              (std::vector<bool>{true, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(all.back().title, "Check for Updates…");
    EXPECT_EQ(all[3].symbol, "cloud");
    EXPECT_EQ(all[3].colour, ProjectColor::red);

    // One chosen of several.
    auto chosen = ProjectMenu::items({a, b}, b.id, false, false);
    EXPECT_EQ(checked(chosen), (std::vector<bool>{false, false, false, true, false, false, false}));

    // A name with an ampersand keeps it in the menu.
    Project amp = project("R&D");
    ProjectMenu menu(ProjectMenu::items({amp}, amp.id, false, false), {});
    EXPECT_EQ(menu.actions()[0]->text(), "R&&D");
    EXPECT_EQ(ProjectMenu::anchor(QRect(16, 14, 100, 28)), QPoint(10, 46));
}

TEST_F(PopoverViewTest, ReportsItsHeightCappedByTheScreen) {
    std::vector<double> reports;
    world.actions.setResize([&](double h) { reports.push_back(h); });
    PanelPages pages;
    QWidget* tall = nullptr;
    pages.serverList = [&](const ServerListInputs&) {
        tall = new QWidget;
        tall->setMinimumHeight(300);
        return ServerListPage{tall, {}};
    };
    open(pages);
    ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
    double footer = panelFooter(*view)->sizeHint().height();
    EXPECT_EQ(view->reportedHeight(), view->state().mainHeight + footer);
    EXPECT_GE(view->state().mainHeight, 300);
    EXPECT_EQ(reports.back(), view->reportedHeight());

    // A usable height too small for the page: the page scrolls in exactly that height less 70.
    world.actions.setScreenHeight(300);
    ASSERT_TRUE(spinUntil([&] { return view->reportedHeight() == 230 + footer; }));
    EXPECT_EQ(panelScroll(*view)->height(), 230);
    EXPECT_EQ(reports.back(), 230 + footer);
}

TEST_F(PopoverViewTest, ProblemBannerAndApiTextFollowTheMonitor) {
    open();
    EXPECT_FALSE(panelBanner(*view)->isVisibleTo(view));
    EXPECT_FALSE(panelFooter(*view)->showsApi());
    world.model.setProblem(QStringLiteral("beta: Could not reach Hetzner."));
    EXPECT_TRUE(panelBanner(*view)->isVisibleTo(view));
    EXPECT_EQ(panelBanner(*view)->text(), "beta: Could not reach Hetzner.");
    QTest::mouseClick(part<QAbstractButton>(*panelBanner(*view), "retryButton"), Qt::LeftButton);
    EXPECT_EQ(world.model.refreshNowCalls, 1);
    world.model.setProblem(std::nullopt);
    EXPECT_FALSE(panelBanner(*view)->isVisibleTo(view));

    world.model.setRateLimit(fernhold::RateLimit{3600, 3558, world.clock->now()});
    EXPECT_EQ(panelFooter(*view)->apiText(), "API 42 / 3,600 /h");
}

/// A page of a given height that reports the width it was given.
class TallPage final : public QWidget {
public:
    explicit TallPage(int height) { setFixedHeight(height); }
};

TEST_F(PopoverViewTest, RowsKeepThePanelsWidthWhetherThePageScrollsOrNot) {
    int tall = 100;
    std::vector<QPointer<QWidget>> made;
    PanelPages pages;
    pages.serverList = [&](const ServerListInputs&) {
        auto* page = new TallPage(tall);
        made.push_back(page);
        return ServerListPage{page, [](const QString&, const std::optional<DetailTarget>&) {}};
    };
    world.actions.setScreenHeight(600);
    open(pages);
    window.resize(PopoverView::width, 600);
    QCoreApplication::processEvents();
    ASSERT_FALSE(made.empty());
    const int unscrolled = made.back()->width();

    // A page taller than the screen allows scrolls; its rows keep their width.
    tall = 3000;
    world.model.setLastUpdated(world.clock->now());
    post(PanelRoute{PanelRoute::Costs{}});
    post(PanelRoute{PanelRoute::Servers{}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(made.back());
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls";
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
        return ServerListPage{new TallPage(tall),
                              [](const QString&, const std::optional<DetailTarget>&) {}};
    };
    world.settings.modify([](AppSettings& s) { s.showsCosts = true; });
    world.actions.setScreenHeight(600);
    open(pages);
    window.resize(PopoverView::width, 600);
    QCoreApplication::processEvents();
    auto placeOfTabs = [&] {
        SegmentedControl* tabs = panelTabs(*view);
        EXPECT_NE(tabs, nullptr);
        return tabs == nullptr ? QPoint() : tabs->mapTo(panelScroll(*view)->widget(), QPoint(0, 0));
    };
    const QPoint first = placeOfTabs();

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
             scroll->setFixedHeight(scroll->height() + 14);
             scroll->widget()->layout()->activate();
             EXPECT_EQ(placeOfTabs(), first);
         }},
        {"scrolled",
         [&] {
             world.model.setProblem(std::nullopt);
             tall = 3000;
             post(PanelRoute{PanelRoute::Costs{}});
             post(PanelRoute{PanelRoute::Servers{}});
             QCoreApplication::processEvents();
             panelScroll(*view)->verticalScrollBar()->setValue(200);
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        state.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(placeOfTabs(), first);
    }
}

TEST(PanelBackground, OneRoundedBackgroundOnEveryPage) {
    PanelWorld world;
    Project alpha = project("alpha");
    world.setProjects({alpha});
    world.poll(alpha, {cannedServer(1, "web-1")});
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "lock page" : "servers page");
        world.model.setLocked(locked);
        MenuPanel panel;
        auto* view = new PopoverView(world.model, world.actions, PanelPages{}, world.clock);
        panel.setContent(view);
        panel.resize(PopoverView::width, 300);
        panel.show();
        QCoreApplication::processEvents();
        const QImage image = panel.grab().toImage();
        // Every corner is cut round: its outermost pixel is left clear.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
              QPoint(image.width() - 1, image.height() - 1)}) {
            EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
        }
        // The page's background below the header is the panel's, as under the footer.
        const QColor page = image.pixelColor(image.width() - 12, 120);
        const QColor edge = image.pixelColor(image.width() / 2, image.height() - 2);
        EXPECT_EQ(page.rgba(), edge.rgba());
    }
}

/// Rows that pass below the footer or the header while the page scrolls do not show through:
/// both rows are filled with the panel's colour made opaque (as it shows over the window colour),
/// in light and dark.
TEST(PanelBackground, TheFooterAndTheHeaderHideWhatPassesBelowThem) {
    PanelWorld world;
    Project alpha = project("alpha");
    world.setProjects({alpha});
    world.poll(alpha, {cannedServer(1, "web-1")});
    MenuPanel panel;
    auto* view = new PopoverView(world.model, world.actions, PanelPages{}, world.clock);
    panel.setContent(view);
    panel.resize(PopoverView::width, 300);
    panel.show();
    QCoreApplication::processEvents();

    auto* header = view->findChild<PanelHeader*>();
    ASSERT_NE(header, nullptr);
    struct Band {
        const char* name;
        QWidget* band;
    };
    const Band bands[] = {{"footer", panelFooter(*view)}, {"header", header->parentWidget()}};
    for (const Band& b : bands) {
        // A red row just below the band, as a scrolled row would be.
        auto* row = new QWidget(b.band->parentWidget());
        row->setAutoFillBackground(true);
        QPalette red = row->palette();
        red.setColor(QPalette::Window, Qt::red);
        row->setPalette(red);
        // Clear of the panel's rounded corners, which the panel leaves to its window.
        row->setGeometry(
            b.band->geometry().adjusted(MenuPanel::cornerRadius, 0, -MenuPanel::cornerRadius, 0));
        row->stackUnder(b.band);
        row->show();
    }
    inLightAndDark([&](Appearance appearance) {
        QCoreApplication::processEvents();
        const QImage image = panel.grab().toImage();
        keepGrab(image, QStringLiteral("panel-bands"), appearance);
        // The page's own background, laid over the window colour.
        const QColor page = image.pixelColor(image.width() - 12, 120);
        const QColor window = QApplication::palette().color(QPalette::Window);
        const float a = page.alphaF();
        QColor opaque;
        opaque.setRgbF(page.redF() * a + window.redF() * (1 - a),
                       page.greenF() * a + window.greenF() * (1 - a),
                       page.blueF() * a + window.blueF() * (1 - a));
        for (const Band& b : bands) {
            SCOPED_TRACE(b.name);
            const QRect area(b.band->mapTo(&panel, QPoint(0, 0)), b.band->size());
            // Between the footer's top line and its text; left of the header's switcher.
            for (const QPoint at : {QPoint(area.left() + 20, area.top() + 3),
                                    QPoint(area.center().x(), area.top() + 3),
                                    QPoint(area.right() - 20, area.bottom() - 2)}) {
                const QColor shown = image.pixelColor(at);
                EXPECT_EQ(shown.alpha(), 255) << at.x() << "," << at.y();
                EXPECT_LE(std::abs(shown.red() - opaque.red()) +
                              std::abs(shown.green() - opaque.green()) +
                              std::abs(shown.blue() - opaque.blue()),
                          3)
                    << at.x() << "," << at.y() << " " << shown.name().toStdString() << " not "
                    << opaque.name().toStdString();
            }
        }
    });
}

// Writes grabs of the panel in light and dark for a look, when CORVANE_GRAB_DIR names a folder.
TEST_F(PopoverViewTest, GrabsFollowTheAppearance) {
    // The pictures go to CORVANE_GRAB_DIR when it is set, to look at; else to a temporary folder.
    QTemporaryDir temporary;
    QString folder = qEnvironmentVariable("CORVANE_GRAB_DIR");
    if (folder.isEmpty()) {
        ASSERT_TRUE(temporary.isValid());
        folder = temporary.path();
    }
    world.model.setProblem(QStringLiteral("beta: Could not reach Hetzner."));
    world.model.setRateLimit(fernhold::RateLimit{3600, 3558, world.clock->now()});
    world.model.setLastUpdated(world.clock->now() - 12s);
    open();
    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        window.resize(PopoverView::width, static_cast<int>(view->reportedHeight()));

        QCoreApplication::processEvents();
        type("web");
        QCoreApplication::processEvents();
        const QPixmap grab = view->grab();
        EXPECT_EQ(grab.width(), PopoverView::width);
        EXPECT_TRUE(grab.save(
            QDir(folder).filePath(QStringLiteral("panel-") + appearanceName(appearance) + ".png")));
        grabs.push_back(grab.toImage());
        key(Qt::Key_Escape);
    });
    // The panel's own background follows the palette's lightness.
    const QPoint corner(2, 2);
    EXPECT_GT(grabs[0].pixelColor(corner).lightness(), 128);
    EXPECT_LT(grabs[1].pixelColor(corner).lightness(), 128);
}

}  // namespace
