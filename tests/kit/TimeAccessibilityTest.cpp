// A time box as a screen reader reads and sets it, through Qt's accessibility interface as the
// desktop's bridge reads it: its value is its time of day, so that each change by an arrow is a
// change of value.

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "corvane/kit/access/TimeAccessibility.h"
#include "support/Waiting.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/QtsOwnExport.h"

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

/// What a screen reader reads of a time box but its value: its name, role, states, text and
/// children, and the text, caret and selection its text interface gives.
struct TimeBoxRead {
    std::string name;
    std::string value;
    QAccessible::Role role = QAccessible::NoRole;
    bool sameStates = false;
    int children = -1;
    bool editable = false;
    std::string text;
    int caret = -1;
    int selections = -1;
    int selectionStart = -1;
    int selectionEnd = -1;

    friend bool operator==(const TimeBoxRead&, const TimeBoxRead&) = default;
    friend void PrintTo(const TimeBoxRead& read, std::ostream* out) {
        *out << "{" << read.name << " | " << read.value << " | role " << read.role << " | "
             << read.children << " children | text \"" << read.text << "\" caret " << read.caret
             << " selection " << read.selections << ": " << read.selectionStart << "-"
             << read.selectionEnd << (read.editable ? " editable" : "")
             << (read.sameStates ? "" : " other states") << "}";
    }
};

TimeBoxRead readOf(QAccessibleInterface* face, const QAccessible::State& states) {
    TimeBoxRead read;
    read.name = face->text(QAccessible::Name).toStdString();
    read.value = face->text(QAccessible::Value).toStdString();
    read.role = face->role();
    const QAccessible::State own = face->state();
    read.sameStates = std::memcmp(&own, &states, sizeof own) == 0;
    read.children = face->childCount();
    read.editable = face->editableTextInterface() != nullptr;
    if (QAccessibleTextInterface* text = face->textInterface()) {
        read.text = text->text(0, text->characterCount()).toStdString();
        read.caret = text->cursorPosition();
        read.selections = text->selectionCount();
        if (read.selections > 0) {
            text->selection(0, &read.selectionStart, &read.selectionEnd);
        }
    }
    return read;
}

/// But for its value, the box is read as Qt exports a spin box: named by its label, its text as
/// its value, and the field's text, caret and selection at each part Tab or an arrow leaves it
/// on, which a screen reader follows from part to part.
TEST(TimeAccessibilityTest, ButForItsValueTheBoxReadsAsQtExportsASpinBox) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("From"));
    auto edit = timeBox(QTime(23, 0));
    label->setBuddy(edit.get());
    column->addWidget(label);
    column->addWidget(edit.release());
    auto* box = window.findChild<QTimeEdit*>();
    window.show();
    ASSERT_TRUE(focusActivate(window));
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));

    struct Move {
        const char* name;
        Qt::Key key;
        std::string selected;
    };
    const Move moves[] = {
        {"entered", Qt::Key_unknown, "11"},
        {"Tab to the minutes", Qt::Key_Tab, "00"},
        {"Up on the minutes", Qt::Key_Up, "01"},
        {"Tab to AM or PM", Qt::Key_Tab, "PM"},
        {"Shift+Tab back to the minutes", Qt::Key_Backtab, "01"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        if (move.key != Qt::Key_unknown) {
            QTest::keyClick(box, move.key);
        }
        QAccessibleInterface* qts = qtsOwnInterface(box);
        ASSERT_NE(qts, nullptr);
        const QAccessible::State states = qts->state();
        const TimeBoxRead qtRead = readOf(qts, states);
        // Qt's goes; the next question gets the application's export again.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(qts));
        QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(ours->valueInterface(), nullptr);
        EXPECT_EQ(ours->valueInterface()->currentValue().toInt(),
                  box->time().msecsSinceStartOfDay() / 1000);
        const TimeBoxRead ourRead = readOf(ours, states);
        EXPECT_EQ(ourRead, qtRead);
        EXPECT_EQ(ourRead.name, "From");
        EXPECT_EQ(ourRead.text.substr(ourRead.selectionStart,
                                      ourRead.selectionEnd - ourRead.selectionStart),
                  move.selected);
    }
}

}  // namespace
}  // namespace corvane::testing
