// A page as a screen reader reads it when the control that chose it has the keyboard: the tab
// chosen by keys heard with what its page shows in text, line by line, until the keyboard leaves.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/PageReading.h"
#include "support/Waiting.h"
#include "support/ui/Heard.h"

namespace corvane {
namespace {

/// A page of a caption, a figure with its title, a unit shown twice, and a line hidden.
struct ReadPage {
    QWidget* page;
    QLabel* caption;

    explicit ReadPage(QWidget* parent) : page(new QWidget(parent)) {
        auto* column = new QVBoxLayout(page);
        caption = new QLabel(QStringLiteral("Server"), page);
        column->addWidget(caption);
        auto* tile = new QWidget(page);
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->addWidget(new QLabel(QStringLiteral("CPU"), tile));
        tileColumn->addWidget(new QLabel(QStringLiteral("12%"), tile));
        tileColumn->addWidget(new QLabel(QStringLiteral("of the whole server"), tile));
        figureaccess::exportFigure(tile);
        column->addWidget(tile);
        for (int i = 0; i < 2; ++i) {
            column->addWidget(new QLabel(QStringLiteral("Sizes in GB"), page));
        }
        auto* hidden = new QLabel(QStringLiteral("Disks"), page);
        column->addWidget(hidden);
        hidden->hide();
    }
};

TEST(PageReadingTest, APageIsReadLineByLineInTheOrderShownEachLineOnce) {
    QWidget window;
    ReadPage read(&window);
    (new QVBoxLayout(&window))->addWidget(read.page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(pagereading::pageReading(read.page),
              "Server. CPU, 12%, of the whole server. Sizes in GB.");
    EXPECT_EQ(pagereading::pageReading(read.caption), "Server.");
}

TEST(PageReadingTest, ATabChosenByKeysIsHeardWithItsPageUntilTheKeyboardLeaves) {
    QWidget window;
    auto* tabs = new QWidget(&window);
    tabs->setFocusPolicy(Qt::TabFocus);
    auto* tab = new QWidget(tabs);
    tab->setAccessibleName(QStringLiteral("Details"));
    auto* after = new QPushButton(QStringLiteral("Show address"), &window);
    ReadPage read(&window);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(tabs);
    column->addWidget(after);
    column->addWidget(read.page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Not chosen by keys (the control has not the keyboard): the tab is heard alone.
    after->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::spinUntil([&] { return after->hasFocus(); }));
    pagereading::tellPage(tabs, tab, read.page);
    EXPECT_EQ(testing::heardDescription(tab), "");

    tabs->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::spinUntil([&] { return tabs->hasFocus(); }));
    pagereading::tellPage(tabs, tab, read.page);
    EXPECT_EQ(testing::heardDescription(tab),
              "Server. CPU, 12%, of the whole server. Sizes in GB.");

    // Another tab chosen: only that one is described.
    auto* other = new QWidget(tabs);
    pagereading::tellPage(tabs, other, read.caption);
    EXPECT_EQ(testing::heardDescription(tab), "");
    EXPECT_EQ(testing::heardDescription(other), "Server.");

    after->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::spinUntil([&] { return after->hasFocus(); }));
    EXPECT_EQ(testing::heardDescription(other), "");
}

}  // namespace
}  // namespace corvane
