// Every way into a panel page reads it as it opens: the keyboard lands on a pane named after the
// page, whose lines (figures with their titles, lines that are no Tab stops) a screen reader reads
// as the keyboard enters it; and a way back lands on the row the user came from.

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corvane/shell/costs/CostsView.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "corvane/shell/servers/ServerRowNames.h"
#include "support/Waiting.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// Whether one of `lines` begins with `start`.
bool hasLineStarting(const QStringList& lines, const QString& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.startsWith(start); });
}

/// Where the keyboard lands once the panel placed it: the page's pane, named `name`, read as it
/// opens with a line beginning with each of `lines`.
void expectPageReadAsItOpens(PanelOverFakes& world, const QString& name, const QStringList& lines) {
    world.settle();
    const auto landed = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && focus == shownPage(*world.view) && heard(focus).name == name;
    };
    spinUntil(landed);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(landed()) << "the keyboard is on " << focus->metaObject()->className() << " \""
                          << heard(focus).name.toStdString() << "\", not on the page named "
                          << name.toStdString();
    const QStringList reading = heardOpening(focus);
    for (const QString& line : lines) {
        EXPECT_TRUE(hasLineStarting(reading, line))
            << "no line of \"" << line.toStdString() << "\" in:\n"
            << reading.join('\n').toStdString();
    }
}

/// Gives `control` the keyboard, as Tab would.
void enter(QWidget* control) {
    ASSERT_NE(control, nullptr);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return control->hasFocus(); }));
}

TEST(PageWaysInHeardTest, EveryWayIntoAServerPageReadsItAsItOpens) {
    PanelOverFakes world;
    const QString web = QStringLiteral("web-1");
    const QStringList figures{QStringLiteral("CPU, ")};
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const std::vector<Way> ways{
        {"a route while the keyboard is on the panel's root",
         [&] {
             world.post(PanelRoute{PanelRoute::Servers{}});
             world.app->actions().setRoute(
                 PanelRoute{PanelRoute::Server{world.project, PanelOverFakes::running}});
         }},
        {"a route while the keyboard is on a control of the page",
         [&] {
             world.post(PanelRoute{PanelRoute::Servers{}});
             enter(
                 shownPart<QWidget>(*world.view, serverrownames::rowName(PanelOverFakes::stopped)));
             world.app->actions().setRoute(
                 PanelRoute{PanelRoute::Server{world.project, PanelOverFakes::running}});
         }},
        {"Return on the server's row",
         [&] {
             world.post(PanelRoute{PanelRoute::Servers{}});
             QWidget* row =
                 shownPart<QWidget>(*world.view, serverrownames::rowName(PanelOverFakes::running));
             enter(row);
             QTest::keyClick(row, Qt::Key_Return);
         }},
        {"a search ended by Return",
         [&] {
             world.post(PanelRoute{PanelRoute::Servers{}});
             QTest::keyClicks(world.view, web);
             SearchBar* search = nullptr;
             ASSERT_TRUE(spinUntil([&] {
                 search = panelSearchBar(*world.view);
                 return search != nullptr && search->field().hasFocus();
             }));
             QTest::keyClick(&search->field(), Qt::Key_Return);
         }},
        {"Back from the server's agent page",
         [&] {
             world.post(PanelRoute{PanelRoute::Agent{world.project, PanelOverFakes::running}});
             auto* back = shownPart<QAbstractButton>(*world.view, QStringLiteral("backButton"));
             enter(back);
             QTest::keyClick(back, Qt::Key_Escape);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.go();
        expectPageReadAsItOpens(world, web, figures);
    }
}

/// The costs of two projects in view, each priced: "Shop" spends on its servers, more than "Blog"
/// spends on its one volume, the line of its page that is no Tab stop.
struct PricedWorld {
    /// The costs of all projects, the keyboard on Blog's row.
    QWidget* onBlogsRow() {
        world.post(PanelRoute{PanelRoute::Costs{}});
        CostsView* costs = panelCosts(*world.view);
        EXPECT_NE(costs, nullptr);
        if (costs == nullptr) {
            return nullptr;
        }
        QWidget* row = costs->rowOf(world.blog);
        EXPECT_NE(row, nullptr);
        if (row != nullptr) {
            enter(row);
        }
        return row;
    }

    PanelOverFakes world = PanelOverFakes::priced();
};

TEST(PageWaysInHeardTest, AProjectsCostsOpenedByReturnAreReadAndEveryWayBackLandsOnItsRow) {
    PricedWorld priced;
    PanelOverFakes& world = priced.world;
    QWidget* row = priced.onBlogsRow();
    ASSERT_NE(row, nullptr);
    CostsView* costs = panelCosts(*world.view);
    ASSERT_NE(costs, nullptr);
    ASSERT_NE(costs->rowOf(world.project), nullptr);
    // Blog spends less: its row is not the first, on which a lost keyboard would land.
    ASSERT_LT(costs->rowOf(world.project)->y(), row->y());

    struct WayBack {
        const char* name;
        std::function<void()> go;
    };
    const std::vector<WayBack> ways{
        {"Escape", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Return on the back button",
         [&] {
             auto* back = shownPart<QAbstractButton>(*world.view, QStringLiteral("backButton"));
             enter(back);
             QTest::keyClick(back, Qt::Key_Return);
         }},
    };
    for (const WayBack& way : ways) {
        SCOPED_TRACE(way.name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return world.view->state().costProject == world.blog; }));
        expectPageReadAsItOpens(
            world, QStringLiteral("Costs of Blog"),
            {QStringLiteral("Costs of this project."), QStringLiteral("Month to date")});

        way.go();
        ASSERT_TRUE(spinUntil([&] { return !world.view->state().costProject; }));
        world.settle();
        costs = panelCosts(*world.view);
        ASSERT_NE(costs, nullptr);
        row = costs->rowOf(world.blog);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(spinUntil([&] { return row->hasFocus(); }))
            << "the keyboard is on " << heard(QApplication::focusWidget()).name.toStdString();
    }
}

}  // namespace
}  // namespace corvane
