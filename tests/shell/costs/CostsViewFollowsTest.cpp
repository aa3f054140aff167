// How the costs page follows its model: the placeholder until the report arrives, rows updated in
// place, and a hidden page that reads nothing until shown.

#include <QLabel>

#include <gtest/gtest.h>

#include "corvane/shell/costs/CostsBar.h"
#include "corvane/shell/costs/CostsFigures.h"
#include "corvane/shell/costs/CostsHeader.h"
#include "corvane/shell/costs/CostsPlaceholder.h"
#include "corvane/shell/costs/CostsRowView.h"
#include "corvane/shell/costs/CostsView.h"
#include "shell/costs/CostsViewFixture.h"
#include "support/Waiting.h"
#include "support/ui/CostsFixtures.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Parts.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Shop alone is in scope, so each step shows its project page. One view and one model last the
// whole test, and each set() moves the same page on: waiting, ready, reordered, empty.
TEST(CostsViewFollows, ShowsPlaceholderUntilTheReportArrivesAndUpdatesRowsInPlace) {
    TwoProjects two;
    CostsSource waiting = two.source;
    waiting.scope = {two.shop};
    waiting.reports.clear();
    CostsFakeModel model;
    model.set(waiting);
    CostsView view;
    view.resize(360, 600);
    view.bind(model);
    view.show();
    EXPECT_TRUE(part<CostsPlaceholder>(view, "costsPlaceholder")->isVisible());
    EXPECT_FALSE(part<CostsPlaceholder>(view, "costsPlaceholder")
                     ->isPulsing());  // animations are off on this platform
    EXPECT_EQ(part<CostsPlaceholder>(view, "costsPlaceholder")->accessibleName(), "Loading costs");
    EXPECT_FALSE(part<CostsHeader>(view, "costsHeader")->isVisible());

    CostsSource ready = waiting;
    ready.reports = two.source.reports;
    model.set(ready);
    EXPECT_FALSE(part<CostsPlaceholder>(view, "costsPlaceholder")->isVisible());
    EXPECT_TRUE(part<CostsHeader>(view, "costsHeader")->isVisible());
    std::vector<CostsRowView*> before = costRowViews(view);
    ASSERT_EQ(before.size(), 2u);
    // A row's share is measured against the dearest row, not the total: the server's 8.00 fills
    // the bar, the volume's 1.00 fills 1/8 of it.
    EXPECT_DOUBLE_EQ(before[0]->shareFillRect().width(), CostsRowView::shareBarWidth);
    EXPECT_DOUBLE_EQ(before[1]->shareFillRect().width(), CostsRowView::shareBarWidth / 8.0);
    // The divider separates rows, so the last one has none.
    EXPECT_TRUE(before[0]->showsDivider());
    EXPECT_FALSE(before[1]->showsDivider());

    // The volume now costs more than the server: same widgets, new order and figures.
    ready.reports[two.shop.id].lines[1].monthToDate = dec("16.00");
    model.set(ready);
    ASSERT_EQ(costRowViews(view).size(), 2u);
    // Comparing pointers proves the widgets were moved and not rebuilt, which would lose focus or
    // hover on a row.
    EXPECT_EQ(costRowViews(view)[0], before[1]);
    EXPECT_EQ(costRowViews(view)[1], before[0]);
    EXPECT_EQ(costRowViews(view)[0]->amountText(), QString::fromUtf8("€16.00"));
    // The server still costs 8.00, but the largest row is now 16.00, so its bar shrinks to half.
    EXPECT_DOUBLE_EQ(costRowViews(view)[1]->shareFillRect().width(),
                     CostsRowView::shareBarWidth / 2.0);

    // Nothing billed: the empty line under the caption, zero figures, no filled bar.
    ready.reports[two.shop.id].lines.clear();
    // The report is still there, only without lines, so the page keeps its content and does not
    // fall back to the placeholder.
    model.set(ready);
    EXPECT_TRUE(costRowViews(view).empty());
    EXPECT_TRUE(part<QLabel>(view, "costsEmpty/emptyText")->isVisible());
    EXPECT_EQ(part<QLabel>(view, "costsEmpty/emptyText")->text(),
              "Nothing billed in this project this month.");
    const std::vector<DrawnText> figures = drawnTexts(*part<CostsFigures>(view, "costsFigures"));
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures.front().text, QString::fromUtf8("€0.00"));
    EXPECT_EQ(part<CostsBar>(view, "costsBar")->barLayout().forecast, 0.0);
}

/// Both projects, the second one's report not read yet.
CostsSource waitingForLab(const TwoProjects& two) {
    // Both projects stay in scope; one missing report is enough to keep the whole "By project"
    // page waiting.
    CostsSource waiting = two.source;
    waiting.reports.erase(two.lab.id);
    return waiting;
}

TEST(CostsViewFollows, BoundPageShowsItsModelAndFollowsEveryChange) {
    TwoProjects two;
    CostsFakeModel model;
    model.set(waitingForLab(two));

    CostsView view;
    view.bind(model);
    view.show();
    EXPECT_FALSE(view.state().content.has_value());

    // The test runs no event loop between this change and the checks, so a visible page must have
    // followed by the time they read it.
    model.set(two.source);
    ASSERT_TRUE(view.state().content.has_value());
    EXPECT_EQ(view.state().content->title, "By project");
    EXPECT_EQ(rowIDs(view).size(), 2);
}

TEST(CostsViewFollows, AHiddenPageReadsNothingUntilShownThenReadsTheLatestOnce) {
    TwoProjects two;
    CostsFakeModel model;
    model.set(waitingForLab(two));

    CostsView view;
    view.bind(model);
    view.show();
    view.hide();
    // Counted after the hide, so that reads made by binding and by the first show are left out.
    const int before = model.reads;
    // Two changes while hidden: a page that saved up one read per change would read twice when
    // shown.
    model.set(two.source);
    model.set(two.source);
    // Delivers what was queued, so a read that was merely postponed would be caught here.
    deliverPosted();
    EXPECT_EQ(model.reads, before);
    // The page still holds its state from before the hide, when Lab's report was missing.
    EXPECT_FALSE(view.state().content.has_value());

    view.show();
    // Exactly one read for both changes, made by the show itself.
    EXPECT_EQ(model.reads, before + 1);
    ASSERT_TRUE(view.state().content.has_value());
    EXPECT_EQ(view.state().content->title, "By project");
    EXPECT_EQ(rowIDs(view).size(), 2);
}

}  // namespace
