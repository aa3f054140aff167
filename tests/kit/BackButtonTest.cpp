/*
 * Drives a BackButton, and a BackBar that holds one, in an active window and counts the back
 * signals they emit. The ways to go back sit in a table and run in turn against one button, with
 * the keys sent to the window and not to the button. The bar is then checked for passing the
 * signal on and for changing its height with its note.
 */
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "corvane/kit/BackBar.h"
#include "corvane/kit/BackButton.h"
#include "support/Waiting.h"
#include "support/ui/Parts.h"

using namespace corvane;
using corvane::testing::part;

namespace {

struct BackButtonWay {
    const char* name;
    std::function<void(QWidget& window, BackButton& button)> press;
};

const BackButtonWay backButtonWays[] = {
    {"click", [](QWidget&, BackButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }},
    {"Escape", [](QWidget& window, BackButton&) { QTest::keyClick(&window, Qt::Key_Escape); }},
    {"Ctrl+[",
     [](QWidget& window, BackButton&) {
         QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
     }},
};

}  // namespace

TEST(BackButtonTest, ClickAndBothKeysEmitBackOnceWhileShown) {
    QWidget window;
    auto* button = new BackButton(QStringLiteral("Back to the list"), &window);
    window.resize(100, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keys are sent only once the window is active; if it never is, the test ends here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, corvane::testing::patienceMs));
    EXPECT_EQ(button->accessibleName(), "Back to the list");
    EXPECT_EQ(button->toolTip(), "Back to the list");
    EXPECT_EQ(button->size(), QSize(28, 28));

    QSignalSpy back(button, &BackButton::back);
    for (const BackButtonWay& way : backButtonWays) {
        SCOPED_TRACE(way.name);
        // Cleared for each way, so a count of 1 belongs to this press alone.
        back.clear();
        way.press(window, *button);
        EXPECT_EQ(back.size(), 1);
    }

    // Hidden, the keys are left to the rest of the window.
    button->hide();
    // Drops the signal left by the last way, so the 0 below counts only presses made while hidden.
    back.clear();
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(back.size(), 0);
}

TEST(BackButtonTest, BarForwardsBackAndShowsItsNoteOnlyWhenSet) {
    QWidget window;
    auto* bar = new BackBar(QStringLiteral("Back to all projects"), &window);
    window.resize(320, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, corvane::testing::patienceMs));
    bar->setTitle(QStringLiteral("<b>Shop</b>"));
    EXPECT_EQ(part<QLabel>(*bar, "backTitle")->text(), "<b>Shop</b>");
    // The text would read back the same in a rich text label, so only the format shows that the
    // tags appear as typed.
    EXPECT_EQ(part<QLabel>(*bar, "backTitle")->textFormat(), Qt::PlainText);
    EXPECT_EQ(part<BackButton>(*bar, "backButton")->accessibleName(), "Back to all projects");

    QSignalSpy back(bar, &BackBar::back);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseClick(part<BackButton>(*bar, "backButton"), Qt::LeftButton);
    EXPECT_EQ(back.size(), 2);

    const auto height = [bar] {
        // A changed label makes Qt post layout requests; delivering them first keeps the size hint
        // from being a stale one.
        QCoreApplication::sendPostedEvents();
        return bar->sizeHint().height();
    };
    const int bare = height();
    bar->setNote(QStringLiteral("A second line"));
    EXPECT_EQ(part<QLabel>(*bar, "backNote")->text(), "A second line");
    EXPECT_GT(height(), bare);
    // An empty note must give back all the height it took, spacing included.
    bar->setNote(QString());
    EXPECT_EQ(height(), bare);
}
