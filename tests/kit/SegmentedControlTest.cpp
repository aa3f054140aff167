/*
 * Checks a control that offers one choice out of a row of segments and marks it with a pill. The
 * tests change the choice by click, arrow key, accessible action or setSelection, then compare the
 * selection, the checked segments, the pill's rectangle and what a screen reader is told, which
 * all have to agree. The fixture starts each test with a fresh, settled control on "24h". Motion
 * is a switch shared by the whole process, so a test that turns it on turns it off again before it
 * ends.
 */
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/kit/Motion.h"
#include "corvane/kit/SegmentedControl.h"
#include "support/core/Fakes.h"
#include "support/ui/Heard.h"
#include "support/ui/Segments.h"
#include "support/ui/Settle.h"

using corvane::SegmentedControl;

namespace {

enum class Range { hour, day, week, month };

// The order matters: tests address segments by index, with 0 for "1h" up to 3 for "30d".
QList<SegmentedControl::Option> ranges() {
    return {{QVariant::fromValue(Range::hour), "1h"},
            {QVariant::fromValue(Range::day), "24h"},
            {QVariant::fromValue(Range::week), "7d"},
            {QVariant::fromValue(Range::month), "30d"}};
}

// Gives the state of the whole row instead of one index, so that a second checked segment, or an
// old one left checked, shows up in the comparison.
std::vector<bool> checkedStates(const SegmentedControl& control) {
    std::vector<bool> out;
    for (QAbstractButton* segment : corvane::testing::segmentButtons(control)) {
        out.push_back(segment->isChecked());
    }
    return out;
}

class SegmentedControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed width is what the geometry checks rest on, and they hold only once the layout
        // has settled.
        control_.resize(320, control_.sizeHint().height());
        control_.show();
        corvane::testing::waitUntilSettled(control_);
    }

    SegmentedControl control_{ranges(), QVariant::fromValue(Range::day)};
};

TEST_F(SegmentedControlTest, ShowsTheBoundValueOnEquallyWideSegments) {
    EXPECT_EQ(corvane::testing::checkedSegment(control_), 1);
    EXPECT_EQ(checkedStates(control_), (std::vector<bool>{false, true, false, false}));
    // 24 for a segment plus the inset of 2 above and below.
    EXPECT_EQ(control_.height(), 28);
    QList<QAbstractButton*> segments = corvane::testing::segmentButtons(control_);
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments[0]->text(), "1h");
    EXPECT_EQ(segments[3]->text(), "30d");
    for (QAbstractButton* s : segments) {
        // Of 320 pixels, 4 go to the insets and 6 to the three gaps; the remaining 310 make 77.5
        // for each segment, so whole-pixel widths may differ by one.
        EXPECT_NEAR(s->width(), segments[0]->width(), 1);
        EXPECT_EQ(s->height(), 24);
    }
    // Inset 2 around the row, 2 between segments, left to right in option order.
    EXPECT_EQ(segments[0]->x(), 2);
    EXPECT_EQ(segments[0]->y(), 2);
    // QRect::right() is the last column inside the rectangle, so 1 leads to the first column
    // outside and 2 more cross the gap. A first segment 77 wide from x 2 ends at 78, and the next
    // starts at 81.
    EXPECT_EQ(segments[1]->x(), segments[0]->geometry().right() + 1 + 2);
    EXPECT_EQ(control_.pillRect(), QRectF(segments[1]->geometry()));
}

TEST_F(SegmentedControlTest, ClickWritesTheValueAtOnceAndMovesThePill) {
    QSignalSpy picked(&control_, &SegmentedControl::selectionChanged);
    QTest::mouseClick(corvane::testing::segmentButtons(control_)[3], Qt::LeftButton);
    EXPECT_EQ(control_.selection().value<Range>(), Range::month);
    // Fatal, because the next line reads the first report and there must be one.
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<Range>(), Range::month);
    EXPECT_EQ(checkedStates(control_), (std::vector<bool>{false, false, false, true}));
    // No waiting here: with motion off the pill has to be in place when the click returns.
    EXPECT_EQ(control_.pillRect(),
              QRectF(corvane::testing::segmentButtons(control_)[3]->geometry()));

    // The segment already selected: nothing changes, nothing is reported.
    QTest::mouseClick(corvane::testing::segmentButtons(control_)[3], Qt::LeftButton);
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(checkedStates(control_), (std::vector<bool>{false, false, false, true}));
}

TEST_F(SegmentedControlTest, WithMotionThePillSlidesWhileTheValueSwitchesAtOnce) {
    corvane::Motion::setEnabled(true);
    // Both ends of the slide are taken before the click, while the pill still rests under "24h".
    QRectF from = control_.pillRect();
    QRectF to(corvane::testing::segmentButtons(control_)[3]->geometry());
    QTest::mouseClick(corvane::testing::segmentButtons(control_)[3], Qt::LeftButton);
    EXPECT_EQ(control_.selection().value<Range>(), Range::month);
    // The event loop has not turned since the click, so the pill is still at its start although
    // the value has already switched.
    EXPECT_EQ(control_.pillRect(), from);
    EXPECT_TRUE(corvane::testing::spinUntil([&] { return control_.pillRect() == to; }));
    // The checks above are all non-fatal, so this line is reached even when one fails and motion
    // does not leak into later tests.
    corvane::Motion::setEnabled(false);
}

TEST_F(SegmentedControlTest, QuickClicksEndOnTheLastOne) {
    QTest::mouseClick(corvane::testing::segmentButtons(control_)[0], Qt::LeftButton);
    QTest::mouseClick(corvane::testing::segmentButtons(control_)[2], Qt::LeftButton);
    EXPECT_EQ(control_.selection().value<Range>(), Range::week);
    // Goes from the checked segment's index back to its option, which ties what is shown to the
    // value stored.
    EXPECT_EQ(control_.options()[corvane::testing::checkedSegment(control_)].first.value<Range>(),
              Range::week);
    EXPECT_EQ(checkedStates(control_), (std::vector<bool>{false, false, true, false}));
}

TEST_F(SegmentedControlTest, ASelectionFromOutsideMovesThePillWithoutReporting) {
    QSignalSpy picked(&control_, &SegmentedControl::selectionChanged);
    // Motion is on just for this call, so a slide, if the control began one, would leave the pill
    // short of its target below.
    corvane::Motion::setEnabled(true);
    control_.setSelection(QVariant::fromValue(Range::hour));
    corvane::Motion::setEnabled(false);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(corvane::testing::checkedSegment(control_), 0);
    // No spring of its own: the pill is already there.
    EXPECT_EQ(control_.pillRect(),
              QRectF(corvane::testing::segmentButtons(control_)[0]->geometry()));
}

TEST_F(SegmentedControlTest, AValueOutsideTheOptionsSelectsNothing) {
    // The options hold the enum's values 0 to 3, so 42 matches none of them.
    control_.setSelection(QVariant::fromValue(42));
    EXPECT_EQ(corvane::testing::checkedSegment(control_), -1);
    EXPECT_EQ(checkedStates(control_), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(control_.pillRect().isEmpty());
}

TEST_F(SegmentedControlTest, ReadsAsTabsNamedAfterTheChosenOneWhichTheArrowsMove) {
    using corvane::testing::Heard;
    using corvane::testing::heard;
    // Asks every segment again at each call, so the answers follow the control's current state.
    const auto tabs = [&] {
        std::vector<Heard> out;
        for (QAbstractButton* segment : corvane::testing::segmentButtons(control_)) {
            out.push_back(heard(segment));
        }
        return out;
    };
    // The list takes its name from the chosen tab, so the name has to change with each switch.
    EXPECT_EQ(heard(&control_), (Heard{"24h", "tab list", ""}));
    EXPECT_EQ(
        tabs(),
        (std::vector<Heard>{
            {"1h", "tab", ""}, {"24h", "tab", "selected"}, {"7d", "tab", ""}, {"30d", "tab", ""}}));
    // The tabs are the list's children, as a screen reader walks them.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&control_);
    ASSERT_EQ(list->childCount(), 4);
    EXPECT_EQ(list->child(3)->object(), corvane::testing::segmentButtons(control_)[3]);

    // The key goes to the control, not to a segment; one step right of "24h" is "7d".
    control_.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&control_, Qt::Key_Right);
    EXPECT_EQ(heard(&control_), (Heard{"7d", "tab list", ""}));
    EXPECT_EQ(tabs()[1], (Heard{"24h", "tab", ""}));
    EXPECT_EQ(tabs()[2], (Heard{"7d", "tab", "selected"}));

    // A screen reader presses a tab as a click on it does.
    QAccessibleInterface* tab = list->child(0);
    ASSERT_NE(tab->actionInterface(), nullptr);
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control_.selection().value<Range>(), Range::hour);
    EXPECT_EQ(heard(&control_), (Heard{"1h", "tab list", ""}));

    // Nothing chosen: no tab is selected and the list has no name to give.
    control_.setSelection(QVariant::fromValue(42));
    EXPECT_EQ(heard(&control_), (Heard{"", "tab list", ""}));
    for (const Heard& tab : tabs()) {
        EXPECT_EQ(tab.states.toStdString(), "") << tab.name.toStdString();
    }
}

/// A switch by the arrows lands the keyboard, as a screen reader sees it, on the chosen tab, both
/// ways, as a tab bar's does: that tab is focused while the control has the keyboard, the others
/// are not, and none is once the keyboard left.
TEST_F(SegmentedControlTest, TheChosenTabIsWhereTheKeyboardIsBothWays) {
    control_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control_, corvane::testing::patienceMs));
    const auto focusedTabs = [this] {
        QStringList out;
        for (QAbstractButton* segment : corvane::testing::segmentButtons(control_)) {
            // The control is the widget that has the keyboard, so a tab's focused state has to
            // follow from the control's focus together with the choice.
            if (QAccessible::queryAccessibleInterface(segment)->state().focused) {
                out << segment->text();
            }
        }
        return out;
    };
    // Without the keyboard no tab is where it is.
    control_.clearFocus();
    ASSERT_TRUE(corvane::testing::spinUntil([&] { return !control_.hasFocus(); }));
    EXPECT_EQ(focusedTabs(), QStringList());
    control_.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(corvane::testing::spinUntil([&] { return control_.hasFocus(); }));
    EXPECT_EQ(focusedTabs(), QStringList{"24h"});
    struct Step {
        Qt::Key key;
        const char* lands;
    };
    // Starting from "24h", the steps go right, left, left and right, so each direction is also
    // tried straight after the other. None goes past an end of the row.
    for (const Step& step : {Step{Qt::Key_Right, "7d"}, Step{Qt::Key_Left, "24h"},
                             Step{Qt::Key_Left, "1h"}, Step{Qt::Key_Right, "24h"}}) {
        SCOPED_TRACE(step.lands);
        QTest::keyClick(&control_, step.key);
        EXPECT_EQ(focusedTabs(), QStringList{QString::fromUtf8(step.lands)});
        EXPECT_EQ(corvane::testing::heard(&control_).name, QString::fromUtf8(step.lands));
    }
    control_.clearFocus();
    EXPECT_EQ(focusedTabs(), QStringList());
}

TEST(SegmentedControlShapes, EmptyAndSingleOptionLists) {
    SegmentedControl empty({}, QVariant(1));
    EXPECT_TRUE(corvane::testing::segmentButtons(empty).isEmpty());
    // With no segments only the insets are left in the width, 2 + 2, while the height stays that
    // of a full row.
    EXPECT_EQ(empty.sizeHint(), QSize(4, 28));
    EXPECT_EQ(corvane::testing::checkedSegment(empty), -1);

    SegmentedControl single({{QVariant(1), "Only"}}, QVariant(1));
    single.resize(200, 28);
    single.show();
    corvane::testing::waitUntilSettled(single);
    // The lone segment fills all but the insets: 200 - 4 by 28 - 4, starting at (2, 2).
    EXPECT_EQ(single.pillRect(), QRectF(2, 2, 196, 24));
}

TEST(SegmentedControlLook, PaintsThePillOnlyUnderTheSelectedSegment) {
    SegmentedControl control(ranges(), QVariant::fromValue(Range::week));
    control.resize(320, 28);
    control.show();
    corvane::testing::waitUntilSettled(control);

    // Grabbed after settling, so that the pill is not caught between two segments.
    QImage image = control.grab().toImage();
    auto pixelAt = [&](QRect r) {
        return image.pixelColor(r.left() + 3, r.center().y());  // left of the title text
    };
    QColor selected = pixelAt(corvane::testing::segmentButtons(control)[2]->geometry());
    QColor plain = pixelAt(corvane::testing::segmentButtons(control)[0]->geometry());
    EXPECT_NE(selected, plain);
    // Two unselected segments must look alike; otherwise the difference above could come from the
    // position and not from the pill.
    EXPECT_EQ(plain, pixelAt(corvane::testing::segmentButtons(control)[1]->geometry()));
}

}  // namespace
