// A time box as a screen reader reads and sets it, through Qt's accessibility interface as the
// desktop's bridge reads it: its value is its time of day, so that each change by an arrow is a
// change of value.

#include <QAccessible>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

#include "corvane/kit/access/TimeAccessibility.h"

namespace corvane::testing {
namespace {

/// A time box as the Alerts page makes one: hours and minutes with AM and PM, round at the ends.
std::unique_ptr<QTimeEdit> timeBox(QTime time) {
    auto edit = std::make_unique<QTimeEdit>(time);
    edit->setDisplayFormat(QStringLiteral("h:mm AP"));
    edit->setWrapping(true);
    timeaccess::exportTime(edit.get());
    return edit;
}

QAccessibleValueInterface* valueOf(QTimeEdit& edit) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&edit);
    return face != nullptr ? face->valueInterface() : nullptr;
}

/// The value is the time in seconds since midnight, within the day, and moves with every press of
/// an arrow on any part of the time, round midnight too: a reader that hears a spin box as its
/// value changes hears each press. The box is exported as Qt exports a spin box otherwise.
TEST(TimeAccessibilityTest, ATimeBoxTellsItsTimeOfDayAsItsValueAtEachPress) {
    auto edit = timeBox(QTime(23, 0));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::SpinBox);
    ASSERT_NE(face->textInterface(), nullptr);
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 23 * 3600);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 24 * 3600 - 1);

    struct Press {
        QDateTimeEdit::Section section;
        Qt::Key key;
        int seconds;
    };
    const Press presses[] = {
        {QDateTimeEdit::HourSection, Qt::Key_Up, 0},
        {QDateTimeEdit::HourSection, Qt::Key_Up, 3600},
        {QDateTimeEdit::MinuteSection, Qt::Key_Up, 3600 + 60},
        {QDateTimeEdit::AmPmSection, Qt::Key_Up, 13 * 3600 + 60},
        {QDateTimeEdit::HourSection, Qt::Key_Down, 12 * 3600 + 60},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.seconds);
        edit->setCurrentSection(press.section);
        QTest::keyClick(edit.get(), press.key);
        EXPECT_EQ(edit->time().msecsSinceStartOfDay() / 1000, press.seconds);
        EXPECT_EQ(value->currentValue().toInt(), press.seconds);
    }
}

/// A value set by assistive technology moves the time; one the box cannot take leaves the time as
/// it was and the value with it.
TEST(TimeAccessibilityTest, AValueSetFromOutsideMovesTheTime) {
    struct Case {
        const char* name;
        QVariant set;
        QTime time;
    };
    const Case cases[] = {
        {"a time of the day", 7 * 3600 + 30 * 60, QTime(7, 30)},
        {"midnight", 0, QTime(0, 0)},
        {"past the day", 24 * 3600, QTime(23, 0)},
        {"before the day", -60, QTime(23, 0)},
        {"no number", QStringLiteral("soon"), QTime(23, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = timeBox(QTime(23, 0));
        QAccessibleValueInterface* value = valueOf(*edit);
        ASSERT_NE(value, nullptr);
        value->setCurrentValue(c.set);
        EXPECT_EQ(edit->time(), c.time);
        EXPECT_EQ(value->currentValue().toInt(), c.time.msecsSinceStartOfDay() / 1000);
    }
}

}  // namespace
}  // namespace corvane::testing
