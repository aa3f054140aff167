#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "support/core/Fakes.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FakeCompositing.h"
#include "support/ui/Settle.h"

using corvane::Appearance;
using corvane::Tip;
using corvane::testing::FakeCompositing;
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
    // No turn of the event loop comes between: the pointer leaves before the delay is up.
    leave(&view_);
    // Whatever the entry's wait does once it ends, the pointer is gone.
    ASSERT_TRUE(corvane::testing::waitOut(Tip::delay));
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
    // Out and in again before the delay is up: no turn of the event loop comes between.
    enter(&view_);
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

/// Without a compositor the clear pixels around the tip's card and arrow would show black: the
/// tip's window then takes the card's shape and is opaque all over it. With one the corners stay
/// clear, as before. A compositor that starts or stops while the tip shows is followed, and one
/// that changed unannounced is read as the tip opens.
TEST(TipCompositing, OpaqueWithCutCornersWhereNoCompositorRuns) {
    const QColor desktop(40, 160, 90);
    const std::vector<std::vector<bool>> runs = {{false, true, false}, {true, false, true}};
    for (const std::vector<bool>& run : runs) {
        FakeCompositing compositing(run.front());
        QLabel view(QStringLiteral("99.9%"));
        view.setGeometry(200, 200, 120, 24);
        view.show();
        Tip::attach(&view, QStringLiteral("Share of the hours the server was running."));
        QTest::mouseClick(&view, Qt::LeftButton);
        ASSERT_NE(shownPopover(), nullptr);
        QWidget& popover = *shownPopover();
        for (std::size_t step = 0; step < run.size(); ++step) {
            const bool composited = run[step];
            SCOPED_TRACE(::testing::Message() << "run from " << run.front() << ", step " << step
                                              << (composited ? " composited" : " not composited"));
            if (step == 1) {
                compositing.setActive(composited);
            } else if (step == 2) {
                // Closed, the change goes unannounced; opening again reads it.
                QTest::mouseClick(&view, Qt::LeftButton);
                ASSERT_EQ(shownPopover(), nullptr);
                compositing.changeUnseen(composited);
                QTest::mouseClick(&view, Qt::LeftButton);
                ASSERT_NE(shownPopover(), nullptr);
            }
            corvane::testing::inLightAndDark([&](Appearance appearance) {
                corvane::testing::waitUntilSettled(popover);
                const QImage image = popover.grab().toImage();
                const int w = popover.width();
                const int h = popover.height();
                // The corners of the window, beside the arrow and below the card.
                const QPoint outside[] = {QPoint(0, 0),     QPoint(w - 1, 0), QPoint(0, 7),
                                          QPoint(w - 1, 7), QPoint(0, h - 1), QPoint(w - 1, h - 1)};
                if (composited) {
                    EXPECT_TRUE(popover.mask().isEmpty());
                    for (const QPoint p : outside) {
                        EXPECT_EQ(image.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
                    }
                    return;
                }
                const QRegion shape = popover.mask();
                EXPECT_FALSE(shape.isEmpty());
                const std::optional<QPoint> clear = corvane::testing::seeThroughPixel(popover);
                EXPECT_FALSE(clear.has_value()) << "see-through at " << clear.value_or(QPoint()).x()
                                                << "," << clear.value_or(QPoint()).y();
                const QImage shown = corvane::testing::uncompositedView(popover, desktop);
                if (step == 0) {
                    corvane::testing::keepGrab(shown, QStringLiteral("tip-without-compositor"),
                                               appearance);
                }
                for (const QPoint p : outside) {
                    EXPECT_EQ(shown.pixelColor(p).name(), desktop.name()) << p.x() << "," << p.y();
                }
                // The card's edge is drawn, and inside it the card's own colour.
                for (const QPoint p : {QPoint(0, h / 2), QPoint(w / 2, h - 1), QPoint(w / 2, 8)}) {
                    EXPECT_TRUE(shape.contains(p)) << p.x() << "," << p.y();
                }
                const QColor card =
                    appearance == Appearance::dark ? QColor(44, 44, 46) : QColor(250, 250, 250);
                EXPECT_EQ(shown.pixelColor(w / 2, h - 4).name(), card.name());
            });
        }
    }
}

}  // namespace
