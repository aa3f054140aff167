#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/kit/Tip.h"
#include "support/core/Fakes.h"

using corvane::Tip;
using corvane::testing::spinUntil;

namespace {

void enter(QWidget* view) {
    QEnterEvent event(QPointF(4, 4), QPointF(4, 4), view->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(view, &event);
}

void leave(QWidget* view) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(view, &event);
}

// The tip's popover on screen, as a user sees it: a window of its own; null when none shows.
QWidget* shownPopover() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == Tip::popoverName && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

bool tipShown() {
    return shownPopover() != nullptr;
}

class TipTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.setGeometry(200, 200, 120, 24);
        view_.show();
        tip_ = Tip::attach(&view_, QStringLiteral("Share of the hours the server was running."));
        ASSERT_NE(tip_, nullptr);
    }

    QLabel view_{QStringLiteral("99.9%")};
    Tip* tip_ = nullptr;
};

TEST_F(TipTest, LeavingBeforeTheDelayShowsNothing) {
    enter(&view_);
    EXPECT_FALSE(tipShown());
    QTest::qWait(300);
    leave(&view_);
    // Whatever the timer does from here on, the pointer is gone.
    QTest::qWait(Tip::delay.count() + 300);
    EXPECT_FALSE(tipShown());
}

TEST_F(TipTest, RestingOpensThePopoverUnderTheViewAndLeavingClosesIt) {
    enter(&view_);
    EXPECT_FALSE(tipShown());
    ASSERT_TRUE(spinUntil([&] { return tipShown(); }));
    QWidget* popover = shownPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    QRect viewFrame(view_.mapToGlobal(QPoint(0, 0)), view_.size());
    EXPECT_GE(popover->geometry().top(), viewFrame.bottom());
    EXPECT_NEAR(popover->geometry().center().x(), viewFrame.center().x(), 2);

    leave(&view_);
    EXPECT_FALSE(tipShown());
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(TipTest, ReenteringSoonStillOpens) {
    enter(&view_);
    QTest::qWait(100);
    leave(&view_);
    enter(&view_);
    ASSERT_TRUE(spinUntil([] { return tipShown(); }));
}

TEST_F(TipTest, AClickTogglesAtOnce) {
    QTest::mouseClick(&view_, Qt::LeftButton);
    EXPECT_TRUE(tipShown());
    QTest::mouseClick(&view_, Qt::LeftButton);
    EXPECT_FALSE(tipShown());
    QTest::mouseClick(&view_, Qt::RightButton);
    EXPECT_FALSE(tipShown());
}

TEST_F(TipTest, AClickElsewhereDismisses) {
    QLabel elsewhere(QStringLiteral("elsewhere"));
    elsewhere.setGeometry(600, 600, 80, 20);
    elsewhere.show();
    QTest::mouseClick(&view_, Qt::LeftButton);
    ASSERT_TRUE(tipShown());
    QTest::mouseClick(shownPopover(), Qt::LeftButton);
    EXPECT_TRUE(tipShown());
    QTest::mousePress(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(tipShown());
    QTest::mouseRelease(&elsewhere, Qt::LeftButton);
}

TEST_F(TipTest, TextIsTheAccessibleDescriptionAndWrapsInItsWidth) {
    EXPECT_EQ(view_.accessibleDescription(), "Share of the hours the server was running.");

    QLabel other(QStringLiteral("x"));
    other.show();
    QString longText = QStringLiteral("A long tip that explains a figure ").repeated(8);
    ASSERT_NE(Tip::attach(&other, longText), nullptr);
    QTest::mouseClick(&other, Qt::LeftButton);
    ASSERT_TRUE(tipShown());
    auto* label = shownPopover()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), longText);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->width(), Tip::textWidth);
    EXPECT_GT(label->height(), 3 * label->fontMetrics().height());
    EXPECT_EQ(shownPopover()->width(), Tip::textWidth + 2 * Tip::inset);
}

TEST(TipAttach, NoTextLeavesTheViewAsItWas) {
    QLabel view(QStringLiteral("x"));
    view.show();
    for (std::optional<QString> text : {std::optional<QString>(), std::optional<QString>("")}) {
        EXPECT_EQ(Tip::attach(&view, text), nullptr);
        EXPECT_EQ(Tip::of(&view), nullptr);
        EXPECT_TRUE(view.accessibleDescription().isEmpty());
        QTest::mouseClick(&view, Qt::LeftButton);
        EXPECT_TRUE(view.findChildren<Tip*>().isEmpty());
    }
    // A second tip replaces the first.
    Tip* first = Tip::attach(&view, QStringLiteral("one"));
    Tip* second = Tip::attach(&view, QStringLiteral("two"));
    EXPECT_EQ(Tip::of(&view), second);
    EXPECT_EQ(view.findChildren<Tip*>().size(), 1);
    EXPECT_EQ(view.accessibleDescription(), "two");
    (void)first;
}

TEST_F(TipTest, ANewTextReachesAnOpenTipWithoutClosingIt) {
    QTest::mouseClick(&view_, Qt::LeftButton);
    ASSERT_TRUE(tipShown());
    EXPECT_EQ(Tip::attach(&view_, QStringLiteral("Running for 2 h.")), tip_);
    EXPECT_TRUE(tipShown());
    auto* label = shownPopover()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Running for 2 h.");
    EXPECT_EQ(view_.accessibleDescription(), "Running for 2 h.");
}

TEST_F(TipTest, DetachingClosesTheTipAndLeavesTheViewWithout) {
    QTest::mouseClick(&view_, Qt::LeftButton);
    ASSERT_TRUE(tipShown());
    Tip::detach(&view_);
    EXPECT_EQ(Tip::of(&view_), nullptr);
    EXPECT_TRUE(view_.findChildren<Tip*>().isEmpty());
    EXPECT_TRUE(view_.accessibleDescription().isEmpty());
    // A click now opens nothing; a view without a tip is left alone.
    QTest::mouseClick(&view_, Qt::LeftButton);
    Tip::detach(&view_);
    EXPECT_EQ(Tip::of(&view_), nullptr);
    // A new tip works as before.
    ASSERT_NE(Tip::attach(&view_, QStringLiteral("again")), nullptr);
    QTest::mouseClick(&view_, Qt::LeftButton);
    EXPECT_TRUE(tipShown());
    EXPECT_EQ(view_.accessibleDescription(), "again");
}

}  // namespace
