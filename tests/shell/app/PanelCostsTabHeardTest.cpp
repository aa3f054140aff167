// The panel's Costs tab chosen by keys is heard as the panel opening on it reads it: the month to
// date, the forecast and each project's spend with their titles, not the tab's name alone.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/costs/CostsView.h"
#include "corvane/shell/panel/PopoverView.h"
#include "support/Waiting.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// Whether `description` holds each of `lines` in order, each after the one before.
bool costsToldInOrder(const QString& description, const QStringList& lines) {
    qsizetype from = 0;
    for (const QString& line : lines) {
        from = description.indexOf(line, from);
        if (from < 0) {
            return false;
        }
        from += line.size();
    }
    return true;
}

TEST(PanelCostsTabHeardTest, TheCostsTabChosenByKeysIsHeardAsThePanelOpeningOnItReadsIt) {
    // Priced: the running server spends, the stopped one is idle spend.
    PanelOverFakes world = PanelOverFakes::priced();
    // What a screen reader reads of the costs as the panel opens on them.
    world.post(PanelRoute{PanelRoute::Costs{}});
    world.settle();
    CostsView* opened = panelCosts(*world.view);
    ASSERT_NE(opened, nullptr);
    const QStringList reading = heardOpening(opened);
    ASSERT_TRUE(reading.contains(QString::fromUtf8("Month to date · estimate")))
        << reading.join('\n').toStdString();
    ASSERT_GE(reading.size(), 3) << reading.join('\n').toStdString();
    // The forecast is heard with its title, not as the arrow it is drawn after.
    EXPECT_TRUE(reading.join('\n').contains(QStringLiteral("Forecast, ")))
        << reading.join('\n').toStdString();
    EXPECT_FALSE(reading.join('\n').contains(QChar(0x2192))) << reading.join('\n').toStdString();

    // The same costs reached from the Servers tab by an arrow.
    world.post(PanelRoute{PanelRoute::Servers{}});
    world.settle();
    auto* tabs = shownPart<SegmentedControl>(*world.view, PopoverView::tabsName);
    ASSERT_NE(tabs, nullptr);
    tabs->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return tabs->hasFocus(); }));
    QTest::keyClick(tabs, Qt::Key_Right);
    world.settle();
    ASSERT_NE(panelCosts(*world.view), nullptr);
    tabs = shownPart<SegmentedControl>(*world.view, PopoverView::tabsName);
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->hasFocus());
    QWidget* costs = tabs->findChild<QWidget*>(QStringLiteral("segment1"));
    ASSERT_NE(costs, nullptr);
    EXPECT_EQ(heard(costs).name, "Costs");
    const QString told = heardDescription(costs);
    EXPECT_TRUE(costsToldInOrder(told, reading)) << told.toStdString() << "\nagainst\n"
                                                 << reading.join('\n').toStdString();

    // Back to Servers by an arrow: that tab is heard alone, and Costs no more with its page.
    QTest::keyClick(tabs, Qt::Key_Left);
    world.settle();
    tabs = shownPart<SegmentedControl>(*world.view, PopoverView::tabsName);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(heardDescription(tabs->findChild<QWidget*>(QStringLiteral("segment0"))), "");
    EXPECT_EQ(heardDescription(tabs->findChild<QWidget*>(QStringLiteral("segment1"))), "");
}

}  // namespace
}  // namespace corvane
