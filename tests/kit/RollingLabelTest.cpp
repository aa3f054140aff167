#include <QTest>

#include <gtest/gtest.h>

#include "corvane/kit/Motion.h"
#include "corvane/kit/RollingLabel.h"
#include "support/core/Fakes.h"

using corvane::Motion;
using corvane::RollingLabel;

namespace {

TEST(RollingLabelTest, OffscreenShowsTheNewValueAtOnce) {
    ASSERT_FALSE(Motion::enabled());
    RollingLabel label(QStringLiteral("41%"));
    label.show();
    label.setValue(QStringLiteral("42%"));
    EXPECT_EQ(label.value(), "42%");
    EXPECT_FALSE(label.isRolling());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(RollingLabelTest, RollsOnlyOnAChangeAndEndsOnTheNewValue) {
    Motion::setEnabled(true);
    RollingLabel label(QStringLiteral("41%"));
    label.resize(80, 24);
    label.show();

    label.setValue(QStringLiteral("41%"));
    EXPECT_FALSE(label.isRolling());

    label.setValue(QStringLiteral("42%"));
    EXPECT_EQ(label.value(), "42%");
    EXPECT_TRUE(label.isRolling());
    QImage start = label.grab().toImage();
    EXPECT_TRUE(corvane::testing::spinUntil([&] { return !label.isRolling(); }));
    // The roll starts from the old figure, not from the new one.
    EXPECT_NE(start, label.grab().toImage());

    // Once settled it looks exactly like a label that never rolled.
    RollingLabel still(QStringLiteral("42%"));
    still.resize(80, 24);
    EXPECT_EQ(label.grab().toImage(), still.grab().toImage());
    Motion::setEnabled(false);
}

}  // namespace
