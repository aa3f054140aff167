// The page sweep (support/ui/PageSweep.h) over the settings window as a screen-reader user meets
// it: every row of its sidebar chosen by keys, and every sheet or question it opens, found as it
// opens when a button of a page is pressed.

#include "corvane/shell/app/CorvaneApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/SettingsPage.h"
#include "corvane/settings/SettingsView.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "support/EnumNames.h"
#include "support/Waiting.h"
#include "support/ui/PageSweep.h"
#include "support/ui/PageSweepWorld.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The windows that show now, the panel's and the settings window's among them.
std::set<const QWidget*> windowsShown() {
    std::set<const QWidget*> out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            out.insert(window);
        }
    }
    return out;
}

/// A window that shows now and did not `before`, a menu or a tip aside; null when none.
QWidget* windowOpenedSince(const std::set<const QWidget*>& before) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && before.count(window) == 0 && type != Qt::Popup &&
            type != Qt::ToolTip) {
            return window;
        }
    }
    return nullptr;
}

/// What a button is, for a case's name: its object name, or its words.
QString buttonName(const QAbstractButton& button) {
    if (!button.objectName().isEmpty()) {
        return button.objectName();
    }
    return button.accessibleName().isEmpty() ? button.text() : button.accessibleName();
}

TEST(PageSweepSettingsTest, EveryPageAndSheetOfTheSettingsWindowIsHeardWhole) {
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
    std::set<const SweepLeftOut*> used;
    const auto sweep = [&](const QString& name, const SweptPage& page) {
        SCOPED_TRACE(name.toStdString());
        cases.push_back({name, sweepFaults(name, page, sweepLeftOut, &used)});
    };

    // The pages a row of the sidebar may show, to tell which kind each row swept is.
    std::vector<SettingsPage> pages{SettingsPage::general(), SettingsPage::alerts(),
                                    SettingsPage::about()};
    for (const QUuid& project : world.ids) {
        pages.push_back(SettingsPage::project(project));
    }
    std::set<std::size_t> kinds;
    std::set<const QListWidgetItem*> swept;
    // The windows found as they open, by the button that opened them and their object name.
    std::set<std::pair<QString, QString>> opened;

    // Every page of the sidebar, chosen by keys: the row above it current, Down to it.
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!(item->flags() & Qt::ItemIsSelectable)) {
            continue;
        }
        const auto chooseByKeys = [&] {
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
        };
        chooseByKeys();
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        sweep(QStringLiteral("settings %1 by keys").arg(item->text()), sweptWindow(*view, *window));
        swept.insert(item);
        for (const SettingsPage& page : pages) {
            if (view->row(page) == item) {
                kinds.insert(page.page.index());
            }
        }

        // Each button of the window that shows on this page is pressed: a sheet or a question it
        // opens is swept as it opens, then closed by Escape. A switch or a choice is left as it
        // is: it opens nothing and would change what the next pages show.
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
            const auto* push = qobject_cast<QPushButton*>(button);
            const auto* tool = qobject_cast<QToolButton*>(button);
            // A button with a menu opens the menu, no window of its own.
            const bool menu = (push != nullptr && push->menu() != nullptr) ||
                              (tool != nullptr && tool->menu() != nullptr);
            if (button->isVisible() && button->isEnabled() && !button->isCheckable() && !menu &&
                button->window() == window) {
                buttons.emplace_back(button);
            }
        }
        for (const QPointer<QAbstractButton>& button : buttons) {
            if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
                continue;
            }
            const QString name = buttonName(*button);
            const std::set<const QWidget*> before = windowsShown();
            button->click();
            world.settle();
            waitUntilSettled(*window);
            QWidget* sheet = windowOpenedSince(before);
            if (sheet == nullptr) {
                continue;
            }
            ASSERT_TRUE(spinUntil([&] { return sheet->isActiveWindow(); }))
                << sheet->objectName().toStdString();
            waitUntilSettled(*sheet);
            if (opened.emplace(name, sheet->objectName()).second) {
                sweep(QStringLiteral("%1, opened by %2 on %3")
                          .arg(sheet->objectName(), name, item->text()),
                      sweptWindow(*sheet, *sheet));
            }
            QTest::keyClick(sheet->focusWidget() != nullptr ? sheet->focusWidget() : sheet,
                            Qt::Key_Escape);
            ASSERT_TRUE(spinUntil([&] { return !sheet->isVisible(); }))
                << sheet->objectName().toStdString() << " stays open after Escape";
            world.settle();
            // A sheet closed gives the keyboard back where it was: the page stays chosen.
            ASSERT_EQ(list->currentRow(), row);
        }
    }

    // Each kind of page is among them, a project's page with a good token and with a refused one.
    const std::vector<std::string> kindNames =
        AlternativeNames<decltype(SettingsPage::page)>::get();
    for (std::size_t i = 0; i < kindNames.size(); ++i) {
        EXPECT_TRUE(kinds.count(i) > 0)
            << kindNames[i]
            << " is a kind of settings page that no case of PageSweepSettingsTest sweeps: give it "
               "a row in the sidebar, or add it to the pages the test tells the rows by";
    }
    for (const QUuid& project : world.ids) {
        EXPECT_EQ(swept.count(view->row(SettingsPage::project(project))), 1u)
            << "a project's page not swept";
    }
    EXPECT_FALSE(opened.empty()) << "no button of the settings window opened a sheet or question";

    expectSwept(cases, used, "the settings window");
}

}  // namespace
}  // namespace corvane
