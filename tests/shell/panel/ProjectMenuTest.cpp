// The project menu: its items by the stores' state, the chosen scope's mark, choosing a scope.

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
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

#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/ProjectMenu.h"
#include "corvane/shell/panel/SearchBar.h"
#include "shell/panel/PopoverFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Heard.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

class ProjectMenuTest : public PopoverFixture {};

TEST_F(ProjectMenuTest, ProjectMenuChoosesTheScope) {
    open();
    // Showing the panel leaves the stale refresh to the window that opens it, once per opening.
    EXPECT_EQ(world.model.refreshIfStaleCalls, 0);
    post(PanelRoute{PanelRoute::Agent{alpha.id, 1}});
    post(PanelRoute{PanelRoute::Servers{}});
    world.actions.setRoute(PanelRoute{PanelRoute::Server{alpha.id, 99, MetricRange::hour}});
    waitUntilSettled(window);
    ASSERT_TRUE(view->state().detail.has_value());  // unresolved: the list shows

    auto* switcher = part<QAbstractButton>(*panelHeader(*view), "switcher");
    QTest::mouseClick(switcher, Qt::LeftButton);
    auto* menu = view->findChild<ProjectMenu*>();
    ASSERT_NE(menu, nullptr);
    // A screen reader finds the menu under the switcher: closing it says the switcher alone.
    QAccessibleInterface* exported = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->parent(), QAccessible::queryAccessibleInterface(switcher));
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
    EXPECT_EQ(part<QLabel>(*panelHeader(*view), "switcherTitle")->text(), "beta");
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

/// A project chosen by the switcher, whose button keeps the keyboard, is heard by the line the
/// list shows in place of rows (the empty project's); a project with rows tells nothing more.
TEST_F(ProjectMenuTest, ASwitchToAProjectWithoutRowsIsHeardByTheListsLine) {
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "no servers" : "rows");
        world.store.setSelectedID(alpha.id);
        PanelPages pages;
        QPointer<EmptyLine> line;
        pages.serverList = [&](const ServerListInputs&) {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            line = new EmptyLine(QStringLiteral("No servers in this project yet."), std::nullopt,
                                 page);
            column->addWidget(line);
            line->setVisible(empty);
            return ServerListPage{page, {}, {}};
        };
        open(pages);
        auto* switcher = part<QAbstractButton>(*panelHeader(*view), "switcher");
        QTest::mouseClick(switcher, Qt::LeftButton);
        auto* menu = view->findChild<ProjectMenu*>();
        ASSERT_NE(menu, nullptr);
        menu->actions()[3]->trigger();  // beta
        ASSERT_EQ(world.store.selectedID(), beta.id);
        ASSERT_NE(line, nullptr);
        if (empty) {
            EXPECT_TRUE(spinUntil([&] {
                return heardEcho(line) == QStringLiteral("No servers in this project yet.");
            })) << heardEcho(line).toStdString();
        } else {
            spinUntil([] { return false; }, 30ms);
            EXPECT_EQ(heardEcho(line), QStringLiteral("(nothing told)"));
        }
        delete view;
        view = nullptr;
    }
}

}  // namespace
