/*
 * Checks the widgets that settings pages are built from (sections, rows, texts, the switch and the
 * stepper) and the formsync helpers that refresh them in place. Each test builds its own widgets
 * and drives them with simulated clicks, keys, wheel events or accessibility calls, then reads
 * back state and signal counts. A distinction runs through the stepper and formsync tests: a
 * user's input is reported by a signal, while a value set from code is not. The application
 * palette and the Motion setting are shared by the whole process, so the tests that change them
 * put them back at their end.
 */
#include "corvane/kit/AppearancePalette.h"
#include "corvane/settings/SettingsForm.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "corvane/kit/Motion.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/FormSync.h"
#include "corvane/settings/Stepper.h"
#include "support/ui/Parts.h"
#include "support/ui/QtsOwnExport.h"

namespace corvane {
namespace {

using testing::findPart;
using testing::part;

// The form is not shown here, so isVisible() would be false for every label. isHidden() tells
// whether a label was itself hidden, which is what a section does with a header or footer that has
// no text.
TEST(SettingsFormTest, SectionsKeepTheirOrderAndShowOnlyTheTextsTheyHave) {
    SettingsForm form;
    FormSection* first = form.addSection();
    FormSection* middle = form.addSection(new FormSection(QStringLiteral("Middle")));
    FormSection* last = form.addSection(QStringLiteral("Test"), QStringLiteral("A footer."));
    EXPECT_EQ(form.sections(), (QList<FormSection*>{first, middle, last}));

    EXPECT_TRUE(part<FormText>(*first, "sectionHeader")->isHidden());
    EXPECT_TRUE(first->footerLabel()->isHidden());
    EXPECT_FALSE(part<FormText>(*middle, "sectionHeader")->isHidden());
    EXPECT_TRUE(middle->footerLabel()->isHidden());
    EXPECT_EQ(last->footer(), QStringLiteral("A footer."));
    EXPECT_EQ(last->footerLabel()->textFormat(), Qt::PlainText);

    // Emptying the footer later must hide its label again, just as a section built without a
    // footer does, or a blank line would stay under the rows.
    last->setFooter({});
    EXPECT_TRUE(last->footerLabel()->isHidden());

    // A hidden section keeps its place.
    middle->hide();
    EXPECT_EQ(form.sections(), (QList<FormSection*>{first, middle, last}));
}

// addRow wraps the control in a FormRow and makes that row its parent, so the row owns the control
// from then on. insertRow takes a plain widget instead, and rows() lists that widget itself, with
// no wrapper around it.
TEST(SettingsFormTest, RowsPairALabelWithAControlAndCanBeInsertedAndRemoved) {
    FormSection section;
    auto* control = new QComboBox;
    FormRow* row = section.addRow(QStringLiteral("Deliver as"), control);
    EXPECT_EQ(row->text(), QStringLiteral("Deliver as"));
    EXPECT_EQ(control->parentWidget(), row);

    auto* top = new QWidget;
    section.insertRow(0, top);
    EXPECT_EQ(section.rows(), (QList<QWidget*>{top, row}));
    section.removeRow(top);
    EXPECT_EQ(section.rows(), (QList<QWidget*>{row}));
}

TEST(SettingsFormTest, TheWheelScrollsPastAListThatHasNoFocus) {
    SettingsForm form;
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("5 minutes"), QStringLiteral("10 minutes")});
    form.addSection()->addRow(QStringLiteral("For at least"), combo);
    // The row hands its label's text to the control as its accessible name, so a screen reader can
    // announce a list that has no text of its own to say what it sets.
    EXPECT_EQ(combo->accessibleName(), QStringLiteral("For at least"));
    form.resize(400, 300);
    form.show();

    // One notch of a usual mouse wheel, towards the user: an angle delta of -120, which moves a
    // plain QComboBox to its next entry. sendEvent delivers it before returning, so the index can
    // be checked right after.
    auto roll = [combo] {
        const QPointF at = QRectF(combo->rect()).center();
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };
    // With two entries and index 0 there is room to move down, so an unchanged index shows that
    // the wheel was held back and not that the list was at its end.
    roll();
    EXPECT_EQ(combo->currentIndex(), 0);

    // A widget has the focus only inside the active window, so the form is activated before
    // setFocus; the same notch then moves the list from 0 to 1.
    QApplication::setActiveWindow(&form);
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    roll();
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST(SettingsFormTest, TextsFollowTheAppearance) {
    // The first check expects light colours, so the test relies on starting in the light
    // appearance. The palette is kept to be restored, as it belongs to the application and would
    // otherwise colour later tests.
    const QPalette original = QApplication::palette();
    FormText text(QStringLiteral("Hint"), ThemeColor::secondary, 11);
    EXPECT_EQ(text.palette().color(QPalette::WindowText),
              Theme::color(ThemeColor::secondary, Appearance::light));

    // Nothing is called on the text itself: the change of the application's palette alone has to
    // make it take its colour anew.
    QApplication::setPalette(appearancePalette(Appearance::dark));
    EXPECT_EQ(text.palette().color(QPalette::WindowText),
              Theme::color(ThemeColor::secondary, Appearance::dark));
    QApplication::setPalette(original);
    EXPECT_EQ(text.palette().color(QPalette::WindowText),
              Theme::color(ThemeColor::secondary, Appearance::light));
}

TEST(SettingsFormTest, TheSwitchFlipsOnAClickAndTellsItsNewState) {
    FormSwitch toggle(QStringLiteral("Quiet hours"));
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    // No layout gives the switch a size here, so it takes its size hint; mouseClick without a
    // position aims at the widget's centre.
    toggle.resize(toggle.sizeHint());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.knobPosition(), 1.0);  // no animation offscreen
    toggle.setChecked(false);
    EXPECT_EQ(toggle.knobPosition(), 0.0);
    // One signal from the click and one from setChecked(false): toggled follows each change of
    // state, whoever makes it.
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled.at(0).at(0).toBool(), true);
}

// The state and the knob part ways while the slide runs: isChecked() is true at once, while
// knobPosition() goes from 0 to 1. Motion is turned off again at the end because other tests
// expect the knob to jump.
TEST(SettingsFormTest, WithMotionOnAClickSlidesTheKnobAcross) {
    Motion::setEnabled(true);
    FormSwitch toggle;
    toggle.resize(toggle.sizeHint());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.knobPosition(), 0.0);  // the slide starts at the off side
    auto* slide = toggle.findChild<QVariantAnimation*>();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->state(), QAbstractAnimation::Running);
    // The animation's clock is set by hand, so the test needs no waiting. Halfway, the position is
    // only required to lie strictly between the ends, which leaves the easing curve free to
    // change.
    slide->setCurrentTime(slide->duration() / 2);
    EXPECT_GT(toggle.knobPosition(), 0.0);
    EXPECT_LT(toggle.knobPosition(), 1.0);
    slide->setCurrentTime(slide->duration());
    EXPECT_EQ(toggle.knobPosition(), 1.0);

    toggle.setChecked(false);  // from outside: at once
    EXPECT_EQ(toggle.knobPosition(), 0.0);
    Motion::setEnabled(false);
}

// ---- Stepper ----

struct StepperCase {
    // The starting value goes in through setValue and may lie off the grid or outside the range,
    // as 0.855 and 7 do in the cases below.
    double minimum, maximum, step, from;
    int presses;  // positive: up, negative: down
    double expected;
};

TEST(StepperTest, PressesStayInTheRangeAndFractionStepsFollowTheirGrid) {
    // A fractional step goes to the next point of the grid: 0.855 with step 0.01 gives 0.86 going
    // up, not 0.865. A whole step is added as it is, so 85.9 with step 5 gives 90.9. The result is
    // then held to the range: 97 + 5 would be 102 and becomes 100.
    const StepperCase cases[] = {
        {1, 5, 1, 2, 10, 5},             // stops at the top
        {1, 5, 1, 2, -10, 1},            // and at the bottom
        {0.5, 1.0, 0.05, 0.5, 10, 1.0},  // ten steps of 0.05 land on 1.0 exactly
        {0.5, 0.99, 0.01, 0.9, 20, 0.99},
        {0.5, 0.99, 0.01, 0.855, 1, 0.86},  // between two points: to the next one
        {0.5, 0.99, 0.01, 0.855, -1, 0.85},
        {0.5, 1.0, 0.05, 0.8, -1, 0.75},
        {10, 100, 5, 85.9, 1, 90.9},  // whole steps add the step
        {10, 100, 5, 97, 1, 100},
        {1, 5, 1, 7, -1, 5},  // from outside the range: back into it
    };
    for (const auto& c : cases) {
        Stepper stepper(c.minimum, c.maximum, c.step, {});
        stepper.setValue(c.from);
        // Presses beyond the end must change nothing: from 2 with a top of 5, three of the ten
        // reach the top and the other seven leave it there.
        for (int i = 0; i < std::abs(c.presses); ++i) {
            QTest::keyClick(&stepper, c.presses > 0 ? Qt::Key_Up : Qt::Key_Down);
        }
        // The doubles are compared exactly, so rounding error gathered over repeated steps of 0.05
        // or 0.01 would fail here.
        EXPECT_EQ(stepper.value(), c.expected) << c.from << " pressed " << c.presses;
    }
}

TEST(StepperTest, ButtonsAreDisabledAtTheEndsAndPressesReportTheNewValue) {
    Stepper stepper(1, 5, 1, [](double v) { return QString::number(v); });
    QSignalSpy changed(&stepper, &Stepper::valueChanged);
    // A value set from code updates the text but is not reported; the signal is kept for the
    // user's own changes.
    stepper.setValue(4);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stepper.text(), QStringLiteral("4"));

    QTest::mouseClick(findPart<QAbstractButton>(stepper, "upButton"), Qt::LeftButton);
    EXPECT_EQ(stepper.value(), 5);
    EXPECT_EQ(stepper.text(), QStringLiteral("5"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 5);
    EXPECT_FALSE(findPart<QAbstractButton>(stepper, "upButton")->isEnabled());
    EXPECT_TRUE(findPart<QAbstractButton>(stepper, "downButton")->isEnabled());

    QTest::keyClick(&stepper, Qt::Key_Up);  // nothing to do at the top
    EXPECT_EQ(changed.count(), 1);

    // Setting the value from code also brings the buttons up to date, here at the bottom end. That
    // it sends no signal shows in the last count, which is 2 and not 3.
    stepper.setValue(1);
    EXPECT_FALSE(findPart<QAbstractButton>(stepper, "downButton")->isEnabled());

    QTest::keyClick(&stepper, Qt::Key_Up);
    EXPECT_EQ(stepper.value(), 2);
    EXPECT_EQ(changed.count(), 2);
}

/// A screen reader sets the value at once: the stepper steps there as the keys do, on its grid and
/// in its range, and reports the new value once.
TEST(StepperTest, AScreenReaderSetsTheValueWithOneReport) {
    struct Case {
        const char* name;
        double start;
        double target;
        double lands;
    };
    // The target is reached by whole steps that stop once it is met or passed: from 1 towards 2.5
    // the value goes to 2, still short, and then to 3. Towards 9 it ends at 5, the top of the
    // range.
    const Case cases[] = {
        {"up to a point of the grid", 1, 4, 4},
        {"down to a point of the grid", 5, 2, 2},
        {"beyond the range stops at its end", 2, 9, 5},
        {"between two points goes one step past", 1, 2.5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stepper stepper(1, 5, 1, [](double v) { return QString::number(v); });
        stepper.setValue(c.start);
        // The spy is made after the starting value is set, so it counts what the screen reader's
        // call causes. From 1 to 4 takes three steps, yet one signal with the final value is
        // expected.
        QSignalSpy changed(&stepper, &Stepper::valueChanged);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&stepper);
        ASSERT_NE(spoken, nullptr);
        ASSERT_NE(spoken->valueInterface(), nullptr);
        spoken->valueInterface()->setCurrentValue(c.target);
        EXPECT_EQ(stepper.value(), c.lands);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toDouble(), c.lands);
    }
}

/// A stepper is exported as Qt exports a spin box over the same range, showing the same text, but
/// for what it is made of (no field inside), what it offers (its step, the arrows' moves) and its
/// name when it has none of its own (the text it shows), each difference named: compared with Qt's
/// own export of such a spin box, so that a change of Qt's shows here.
TEST(StepperTest, AStepperIsExportedAsQtExportsASpinBoxOfTheSameRange) {
    struct Case {
        const char* what;
        double value;
        const char* name;
        bool enabled;
        // The differences from Qt's export that are intended in this case, each under the part of
        // the export it concerns, with its reason.
        std::map<std::string, std::string> deliberate;
    };
    const std::map<std::string, std::string> noField{
        {"text", "no field inside: its value is the text it shows"},
        {"actions", "increased and decreased through assistive technology as the arrows do"},
        {"range", "its step is offered, where Qt's offers none"},
    };
    auto named = noField;
    auto unnamed = noField;
    unnamed.emplace("name", "named by the text it shows when it has no name of its own");
    // Disabled, it offers no moves, as Qt's.
    auto disabled = noField;
    disabled.erase("actions");
    const std::vector<Case> cases{
        {"named, within its range", 85, "Warn at", true, named},
        {"named, at its top", 100, "Warn at", true, named},
        {"named, disabled", 20, "Warn at", false, disabled},
        {"without a name", 40, "", true, unnamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget ours;
        QWidget theirs;
        auto* stepper = new Stepper(
            0, 100, 5, [](double v) { return QString::number(v) + QStringLiteral(" %"); }, &ours);
        stepper->setValue(c.value);
        auto* spin = new QSpinBox(&theirs);
        spin->setRange(0, 100);
        spin->setSingleStep(5);
        spin->setSuffix(QStringLiteral(" %"));
        spin->setValue(static_cast<int>(c.value));
        // Both boxes get the same name and enabled state, and above the same range, step, value
        // and text (85 shows as "85 %" in each), so what still differs comes from the widgets
        // themselves.
        for (QWidget* box : {static_cast<QWidget*>(stepper), static_cast<QWidget*>(spin)}) {
            box->setAccessibleName(QString::fromUtf8(c.name));
            box->setEnabled(c.enabled);
        }
        ours.show();
        theirs.show();
        // Both windows must be on screen before the exports are read, since whether a widget shows
        // is part of its accessible state.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&theirs));
        testing::expectExportedAsQts(QAccessible::queryAccessibleInterface(stepper),
                                     testing::qtsOwnInterface(spin), c.deliberate);
    }
}

// ---- In-place refresh ----

TEST(FormSyncTest, SetsAControlOnlyWhenItDiffersAndNeverSignals) {
    // The first item added to an empty list becomes current, so the list starts at 300, before the
    // spy is attached.
    QComboBox combo;
    combo.addItem(QStringLiteral("5 minutes"), 300);
    combo.addItem(QStringLiteral("10 minutes"), 600);
    QSignalSpy picked(&combo, &QComboBox::currentIndexChanged);
    EXPECT_TRUE(formsync::setCurrentData(&combo, 600));
    EXPECT_FALSE(formsync::setCurrentData(&combo, 600));
    EXPECT_EQ(combo.currentIndex(), 1);
    // No entry carries 450, so the list is left with no choice, index -1, and not with the old
    // one. That counts as a change, hence true.
    EXPECT_TRUE(formsync::setCurrentData(&combo, 450));
    EXPECT_EQ(combo.currentIndex(), -1);

    FormSwitch toggle;
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    EXPECT_TRUE(formsync::setChecked(&toggle, true));
    EXPECT_FALSE(formsync::setChecked(&toggle, true));
    EXPECT_TRUE(toggle.isChecked());

    Stepper stepper(1, 5, 1, {});
    QSignalSpy stepped(&stepper, &Stepper::valueChanged);
    EXPECT_TRUE(formsync::setValue(&stepper, 3));
    EXPECT_FALSE(formsync::setValue(&stepper, 3));

    // Counted at the end, so the four calls that did change a control are covered as well as those
    // that found nothing to do.
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(stepped.count(), 0);
}

TEST(FormSyncTest, LeavesAFocusedEditorAlone) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* time = new QTimeEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);

    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    // False means that the text was left as it was, here because the user may be typing in the
    // field; the time field beside it has no focus and takes its new value.
    EXPECT_FALSE(formsync::setText(edit, QStringLiteral("from elsewhere")));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(formsync::setTime(time, QTime(22, 30)));

    // Moving the focus swaps the roles: the time now keeps 22:30, and the line edit accepts the
    // text it refused before.
    time->setFocus();
    ASSERT_TRUE(time->hasFocus());
    EXPECT_FALSE(formsync::setTime(time, QTime(7, 0)));
    EXPECT_EQ(time->time(), QTime(22, 30));
    EXPECT_TRUE(formsync::setText(edit, QStringLiteral("from elsewhere")));
}

}  // namespace
}  // namespace corvane
