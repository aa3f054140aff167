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
    (void)label.grab();  // painted, as on screen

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

/// What rolls away is a value the user saw: a change while hidden, or made as the label shows
/// again before anything was painted (a panel opening on a poll that came while it was closed),
/// shows the new value at once, never a roll from the stale one.
TEST(RollingLabelTest, OnlyAValueThatWasOnScreenRollsAway) {
    Motion::setEnabled(true);
    RollingLabel label(QStringLiteral("41%"));
    label.resize(80, 24);
    (void)label.grab();  // drawn ahead while hidden, which is not on screen
    label.show();
    label.setValue(QStringLiteral("42%"));
    EXPECT_FALSE(label.isRolling()) << "shown but not yet painted";

    (void)label.grab();  // painted, as on screen
    label.setValue(QStringLiteral("43%"));
    EXPECT_TRUE(label.isRolling()) << "on screen, a change rolls";

    label.hide();
    EXPECT_FALSE(label.isRolling()) << "a roll ends as the label hides";
    label.setValue(QStringLiteral("44%"));
    label.show();
    label.setValue(QStringLiteral("45%"));
    EXPECT_FALSE(label.isRolling()) << "shown again, not yet painted";
    EXPECT_EQ(label.value(), "45%");
    RollingLabel still(QStringLiteral("45%"));
    still.resize(80, 24);
    EXPECT_EQ(label.grab().toImage(), still.grab().toImage());
    Motion::setEnabled(false);
}

}  // namespace
