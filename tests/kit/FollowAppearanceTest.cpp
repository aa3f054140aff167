#include "corvane/kit/FollowAppearance.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "support/ui/AppearanceGrabs.h"

namespace corvane {
namespace {

using testing::ScopedAppearance;

void settleAppearance() {
    QCoreApplication::processEvents();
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
    followAppearance(&timer, qOverload<>(&QTimer::start));
    ASSERT_FALSE(timer.isActive());
    ScopedAppearance dark(Appearance::dark);
    settleAppearance();
    EXPECT_TRUE(timer.isActive());
}

}  // namespace
}  // namespace corvane
