/*
 * Drives the form that edits one alert rule through its widgets, with clicks, keys and picker
 * signals, and compares what it shows with what it writes. The harness owns the rule and gives the
 * editor two callbacks, one that reads the rule and one that stores a written rule and counts the
 * write. A user's step thus travels from widget to editor to the harness's rule, where the test
 * reads it. A test that assigns the rule's fields itself calls refresh() before it looks at the
 * widgets, because such an assignment does not pass through the editor.
 */
#include "corvane/settings/RuleEditor.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/RuleSteps.h"
#include "corvane/settings/Stepper.h"
#include "support/ui/FormLines.h"
#include "support/ui/Parts.h"

namespace corvane {
namespace {

using testing::findPart;
using testing::shownLines;

using fernhold::Delivery;
using fernhold::RuleConfig;
using fernhold::RuleKind;

// Gives a copy of the default rule of that kind. A kind without a default yields a
// value-initialized rule instead of a failure, so a test on it would run with blank values.
RuleConfig ruleEditorDefault(RuleKind kind) {
    for (const RuleConfig& rule : RuleConfig::defaults()) {
        if (rule.kind == kind) {
            return rule;
        }
    }
    return {};
}

/// An editor over a rule held by the test; counts the writes.
struct RuleEditorHarness {
    // Both callbacks capture this, so a harness has to stay where it was made: a moved one would
    // leave its editor reading and writing the old object.
    explicit RuleEditorHarness(RuleKind kind, bool compact = false)
        : rule(ruleEditorDefault(kind)) {
        editor = std::make_unique<RuleEditor>(
            kind, [this] { return rule; },
            [this](const RuleConfig& written) {
                rule = written;
                ++writes;
            },
            compact);
    }

    RuleConfig rule;
    int writes = 0;
    std::unique_ptr<RuleEditor> editor;
};

TEST(RuleEditorTest, StepperLabelsShowWholeNumbersAndRoundedPercentages) {
    // Sustained CPU is held in percent and loses its fraction, 85.9 giving 85, while disk space is
    // held as a fraction of 1 and is rounded, 0.855 giving 86. In the row with 1.5 the number is
    // cut to 1, yet the plural stays.
    const std::tuple<RuleKind, double, const char*> cases[] = {
        {RuleKind::serverDown, 1, "After 1 poll"},
        {RuleKind::serverDown, 2, "After 2 polls"},
        {RuleKind::serverDown, 1.5, "After 1 polls"},  // only exactly 1 is singular
        {RuleKind::sustainedCPU, 85.9, "Above 85%"},
        {RuleKind::trafficQuota, 0.8, "Above 80% of included traffic"},
        {RuleKind::diskIO, 3, "Above 3\u00d7 the 7-day median"},
        {RuleKind::diskSpace, 0.855, "Above 86% used"},
        {RuleKind::memory, 0.9, "Above 90% used"},
        {RuleKind::container, 3, "Restart loop after 3 restarts in an hour"},
        {RuleKind::agentUnreachable, 1, "After 1 poll"},
    };
    for (const auto& [kind, threshold, expected] : cases) {
        EXPECT_EQ(rulesteps::stepperText(kind, threshold), QString::fromUtf8(expected))
            << fernhold::rawValue(kind) << " " << threshold;
    }

    // The editor shows the same text for the stored value.
    RuleEditorHarness cpu(RuleKind::sustainedCPU);
    cpu.rule.threshold = 85.9;
    cpu.editor->refresh();
    EXPECT_EQ(findPart<Stepper>(*cpu.editor, "stepper")->text(), QStringLiteral("Above 85%"));
}

TEST(RuleEditorTest, SteppersStopAtTheirBoundsAndWriteEachStep) {
    RuleEditorHarness down(RuleKind::serverDown);
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(
            findPart<QAbstractButton>(*findPart<Stepper>(*down.editor, "stepper"), "upButton"),
            Qt::LeftButton);
    }
    EXPECT_EQ(down.rule.threshold, 5);
    EXPECT_EQ(down.writes, 3);  // 2 to 5; the disabled button writes nothing
    EXPECT_FALSE(findPart<QAbstractButton>(*findPart<Stepper>(*down.editor, "stepper"), "upButton")
                     ->isEnabled());

    RuleEditorHarness disk(RuleKind::diskSpace);
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(findPart<Stepper>(*disk.editor, "stepper"), Qt::Key_Up);
    }
    // Compared exactly, so the stepper has to end on the double nearest to 0.99; plain repeated
    // additions of 0.01 could drift off it in the last digits.
    EXPECT_EQ(disk.rule.threshold, 0.99);

    RuleEditorHarness traffic(RuleKind::trafficQuota);
    traffic.rule.threshold = 0.5;
    traffic.editor->refresh();
    // Ten steps of five points lead from 50% exactly to 100%, with none to spare.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(findPart<Stepper>(*traffic.editor, "stepper"), Qt::Key_Up);
    }
    EXPECT_EQ(traffic.rule.threshold, 1.0);
    EXPECT_EQ(findPart<Stepper>(*traffic.editor, "stepper")->text(),
              QStringLiteral("Above 100% of included traffic"));
}

/// A screen reader is given a threshold as the stepper shows it: a percentage in percent ("85",
/// not "0.85"), with its range and step in the same units; one it sets lands where the arrows put
/// it, written as the stored fraction.
TEST(RuleEditorTest, AScreenReaderHearsTheThresholdInTheUnitsShown) {
    // The fields heard, minimum, maximum, step and set are in the units shown, stored and written
    // in those of the rule. For trafficQuota a stored 0.85 is heard as 85, and setting 90 writes
    // 0.9; for sustainedCPU and serverDown both sides use the same numbers.
    struct Case {
        RuleKind kind;
        double stored;
        double heard;
        double minimum;
        double maximum;
        double step;
        double set;
        double written;
    };
    const Case cases[] = {
        {RuleKind::trafficQuota, 0.85, 85, 50, 100, 5, 90, 0.9},
        {RuleKind::diskSpace, 0.9, 90, 50, 99, 1, 93, 0.93},
        {RuleKind::memory, 0.5, 50, 50, 99, 1, 99, 0.99},
        {RuleKind::sustainedCPU, 85, 85, 10, 100, 5, 95, 95},
        {RuleKind::serverDown, 2, 2, 1, 5, 1, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fernhold::rawValue(c.kind));
        RuleEditorHarness harness(c.kind);
        harness.rule.threshold = c.stored;
        harness.editor->refresh();
        auto* stepper = findPart<Stepper>(*harness.editor, "stepper");
        ASSERT_NE(stepper, nullptr);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(stepper);
        ASSERT_NE(spoken, nullptr);
        QAccessibleValueInterface* value = spoken->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.heard);
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), c.minimum);
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), c.maximum);
        EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), c.step);
        value->setCurrentValue(c.set);
        // The way back from percent to a fraction may differ in the last bits, hence the tolerance
        // here, while the number heard afterwards has to match the one set.
        EXPECT_NEAR(harness.rule.threshold, c.written, 1e-9);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.set);
    }
}

TEST(RuleEditorTest, TheDurationPickerOffersFourDurationsAndSelectsOnlyThose) {
    RuleEditorHarness cpu(RuleKind::sustainedCPU);
    QComboBox* picker = findPart<QComboBox>(*cpu.editor, "durationPicker");
    ASSERT_NE(picker, nullptr);
    QStringList titles;
    for (int i = 0; i < picker->count(); ++i) {
        titles << picker->itemText(i);
    }
    EXPECT_EQ(titles, (QStringList{"5 minutes", "10 minutes", "15 minutes", "30 minutes"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("10 minutes"));

    // 450 seconds are seven and a half minutes, which none of the four entries offers. The picker
    // then has no selection at all, rather than showing a duration the rule does not have.
    cpu.rule.duration = 450;
    cpu.editor->refresh();
    EXPECT_EQ(picker->currentIndex(), -1);

    // Emitting activated() stands for a user's choice but does not move the picker's own index,
    // which is still -1. The text checked below is therefore right only if the editor selects the
    // entry itself after writing 30 x 60 = 1800 seconds.
    picker->activated(picker->findText(QStringLiteral("30 minutes")));
    EXPECT_EQ(cpu.rule.duration, 1800);
    EXPECT_EQ(picker->currentText(), QStringLiteral("30 minutes"));
    EXPECT_EQ(cpu.rule.threshold, 85);  // nothing else changes

    EXPECT_EQ(
        findPart<QComboBox>(*RuleEditorHarness(RuleKind::serverDown).editor, "durationPicker"),
        nullptr);
}

TEST(RuleEditorTest, ADisabledRuleShowsItsSwitchAloneAndKeepsItsValues) {
    RuleEditorHarness io(RuleKind::diskIO);  // off by default
    // Set while the rule is off, when no visible control shows these values. The click below
    // writes a whole rule, so an editor that filled it from defaults or hidden controls would lose
    // the 7.
    io.rule.threshold = 7;
    io.rule.duration = 1800;
    io.rule.delivery = Delivery::push;
    io.editor->refresh();
    EXPECT_FALSE(findPart<FormSwitch>(*io.editor, "enabledSwitch")->isChecked());
    EXPECT_EQ(shownLines(*io.editor).size(), 1);

    QTest::mouseClick(findPart<FormSwitch>(*io.editor, "enabledSwitch"), Qt::LeftButton);
    EXPECT_TRUE(io.rule.enabled);
    EXPECT_EQ(io.rule.threshold, 7);
    EXPECT_EQ(shownLines(*io.editor).size(), 4);  // switch, stepper, duration, delivery
    EXPECT_EQ(findPart<Stepper>(*io.editor, "stepper")->text(),
              QStringLiteral("Above 7\u00d7 the 7-day median"));
    EXPECT_EQ(findPart<QComboBox>(*io.editor, "durationPicker")->currentText(),
              QStringLiteral("30 minutes"));
    EXPECT_EQ(findPart<QComboBox>(*io.editor, "deliveryPicker")->currentText(),
              QStringLiteral("Notification"));

    QTest::mouseClick(findPart<FormSwitch>(*io.editor, "enabledSwitch"), Qt::LeftButton);
    EXPECT_EQ(io.rule.threshold, 7);
    EXPECT_EQ(io.rule.duration, 1800);
    EXPECT_EQ(shownLines(*io.editor).size(), 1);
}

TEST(RuleEditorTest, EachKindShowsItsOwnControlsWhileOn) {
    // Lines shown while on: the switch, then the kind's controls, then "Deliver as".
    const std::pair<RuleKind, int> cases[] = {
        {RuleKind::serverDown, 3},    {RuleKind::sustainedCPU, 4},     {RuleKind::trafficQuota, 3},
        {RuleKind::budget, 3},        {RuleKind::unexpectedChange, 2}, {RuleKind::memory, 4},
        {RuleKind::failedService, 2}, {RuleKind::rebootRequired, 2},
    };
    for (const auto& [kind, lines] : cases) {
        RuleEditorHarness edited(kind);
        EXPECT_EQ(shownLines(*edited.editor).size(), lines) << fernhold::rawValue(kind);
    }
    RuleEditorHarness budget(RuleKind::budget);
    ASSERT_NE(findPart<FormText>(*budget.editor, "hintLabel"), nullptr);
    EXPECT_EQ(findPart<FormText>(*budget.editor, "hintLabel")->text(),
              QStringLiteral("Set the budget on each project's page."));
}

TEST(RuleEditorTest, DeliveryIsChosenBetweenNotificationAndPopoverOnly) {
    RuleEditorHarness cpu(RuleKind::sustainedCPU);
    QComboBox* picker = findPart<QComboBox>(*cpu.editor, "deliveryPicker");
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Notification"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Popover only"));
    // The signal carries an index, so the order of the entries matters: 1 is "Popover only", which
    // is stored as Delivery::banner.
    picker->activated(1);
    EXPECT_EQ(cpu.rule.delivery, Delivery::banner);
}

TEST(RuleEditorTest, TheCompactFormHasTheTitleWithoutTheSummary) {
    RuleEditorHarness full(RuleKind::memory);
    RuleEditorHarness compact(RuleKind::memory, true);
    ASSERT_NE(findPart<FormText>(*full.editor, "summaryLabel"), nullptr);
    EXPECT_EQ(findPart<FormText>(*full.editor, "summaryLabel")->text(),
              QStringLiteral("Memory use stays above the threshold for the whole period."));
    EXPECT_EQ(findPart<FormText>(*compact.editor, "summaryLabel"), nullptr);
    EXPECT_EQ(findPart<FormText>(*compact.editor, "titleLabel")->text(), QStringLiteral("Memory"));
    // The summary does not count as a form line, so leaving it out must not change the number of
    // lines.
    EXPECT_EQ(shownLines(*compact.editor).size(), shownLines(*full.editor).size());
}

}  // namespace
}  // namespace corvane
