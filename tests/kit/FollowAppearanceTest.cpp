/*
 * Counts or observes the runs of a callback that followAppearance ties to an owner, as the
 * appearance switches, the owner goes or a palette changes. Each test first pins light and
 * settles, so that a later dark is a real switch and nothing left over from before is counted. The
 * end of a ScopedAppearance is a switch too, and posted events are delivered after a switch before
 * its effect is read.
 */
#include "corvane/kit/FollowAppearance.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "support/Waiting.h"
#include "support/ui/AppearanceGrabs.h"

namespace corvane {
namespace {

using testing::ScopedAppearance;

void settleAppearance() {
    testing::deliverPosted();
}

TEST(FollowAppearance, RunsOnEverySwitchForAsLongAsItsOwnerLives) {
    ScopedAppearance light(Appearance::light);
    settleAppearance();
    auto owner = std::make_unique<QWidget>();
    int runs = 0;
    followAppearance(owner.get(), [&runs] { ++runs; });
    EXPECT_EQ(runs, 0);
    {
        ScopedAppearance dark(Appearance::dark);
        settleAppearance();
        EXPECT_EQ(runs, 1);
    }
    settleAppearance();
    EXPECT_EQ(runs, 2) << "back to light";

    owner.reset();
    ScopedAppearance dark(Appearance::dark);
    settleAppearance();
    EXPECT_EQ(runs, 2) << "the owner is gone";
}

TEST(FollowAppearance, TakesAMemberFunctionOfItsOwner) {
    ScopedAppearance light(Appearance::light);
    settleAppearance();
    QTimer timer;
    timer.setInterval(60'000);
    // QTimer::start is overloaded; the empty qOverload picks the one without arguments, which
    // starts the timer with the interval set above.
    followAppearance(&timer, qOverload<>(&QTimer::start));
    ASSERT_FALSE(timer.isActive());
    ScopedAppearance dark(Appearance::dark);
    settleAppearance();
    EXPECT_TRUE(timer.isActive());
}

/// A palette with the window a shade darker, in the same appearance.
QPalette followAppearanceShaded(const QPalette& palette) {
    QPalette shaded = palette;
    // darker(110) divides the colour's value by 1.1, so 240 comes to about 218: a changed palette
    // that is still a light one.
    shaded.setColor(QPalette::Window, palette.color(QPalette::Window).darker(110));
    return shaded;
}

TEST(FollowAppearance, WhenAskedAlsoRunsOnEveryChangeOfTheOwnersPalette) {
    ScopedAppearance light(Appearance::light);
    settleAppearance();
    QWidget parent;
    auto* owner = new QWidget(&parent);
    auto* plain = new QWidget(&parent);
    int ownerRuns = 0;
    int plainRuns = 0;
    followAppearance(
        owner, [&ownerRuns] { ++ownerRuns; }, alsoOnPaletteChange);
    followAppearance(plain, [&plainRuns] { ++plainRuns; });

    // A palette given to a widget around them, in the same appearance: only the one that asked
    // runs.
    parent.setPalette(followAppearanceShaded(parent.palette()));
    // Read without settling, so the run has to come within setPalette itself. How often it comes
    // is left open.
    EXPECT_GE(ownerRuns, 1);
    EXPECT_EQ(plainRuns, 0);
    const int before = ownerRuns;
    owner->setPalette(followAppearanceShaded(owner->palette()));
    EXPECT_GT(ownerRuns, before) << "its own palette";

    // A switch to dark runs both.
    ScopedAppearance dark(Appearance::dark);
    settleAppearance();
    EXPECT_EQ(plainRuns, 1);
    EXPECT_GT(ownerRuns, before + 1);
}

TEST(FollowAppearance, AMemberFunctionAlsoRunsOnPaletteChanges) {
    ScopedAppearance light(Appearance::light);
    settleAppearance();
    QWidget owner;
    followAppearance(&owner, &QWidget::hide, alsoOnPaletteChange);
    owner.show();
    // Showing the widget must not run the callback, or the hide checked below would prove nothing.
    ASSERT_FALSE(owner.isHidden());
    owner.setPalette(followAppearanceShaded(owner.palette()));
    EXPECT_TRUE(owner.isHidden());
}

}  // namespace
}  // namespace corvane
