/*
 * Maps one alert rule to a column of controls and back. An edit goes through change(), which reads
 * the rule, alters one field, writes the whole rule and calls refresh(), so the controls end up
 * showing what read_ returns and not what was clicked. Controls that the kind or the compact form
 * does not have stay null. The lines that depend on the switch are gathered in onLines_ as they
 * are built, and refresh() shows or hides them together.
 */
#include "corvane/settings/RuleEditor.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <cmath>

#include "corvane/core/RuleKindTexts.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/FormSync.h"
#include "corvane/settings/RuleSteps.h"
#include "corvane/settings/Stepper.h"
#include "fernhold/engine/Delivery.h"

namespace corvane {

using fernhold::Delivery;
using fernhold::RuleConfig;
using fernhold::RuleKind;

RuleEditor::RuleEditor(RuleKind kind, Read read, Write write, bool compact, QWidget* parent)
    : FormStack(false, parent),
      kind_(kind),
      read_(std::move(read)),
      write_(std::move(write)),
      compact_(compact),
      switch_(new FormSwitch(QString::fromUtf8(title(kind)))),
      title_(new FormText(QString::fromUtf8(title(kind)), ThemeColor::text, 13)),
      delivery_(new QComboBox) {
    title_->setObjectName(QStringLiteral("titleLabel"));
    switch_->setObjectName(QStringLiteral("enabledSwitch"));
    delivery_->setObjectName(QStringLiteral("deliveryPicker"));
    // The switch and its label.
    QWidget* label = title_;
    // In compact form the title alone is the row's label, and summary_ stays null.
    if (!compact_) {
        label = new QWidget;
        auto* lines = new QVBoxLayout(label);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        summary_ = new FormText(QString::fromUtf8(summary(kind)), ThemeColor::secondary, 11);
        summary_->setObjectName(QStringLiteral("summaryLabel"));
        summary_->setWordWrap(true);
        // What the rule watches is the help a screen reader reads after the switch's name.
        switch_->setAccessibleDescription(summary_->text());
        lines->addWidget(title_);
        lines->addWidget(summary_);
    }
    addWidget(new FormRow(label, switch_));
    // Only the enabled flag is altered, so the threshold, duration and delivery of a rule survive
    // switching it off and on again.
    connect(switch_, &QAbstractButton::toggled, this,
            [this](bool on) { change([on](RuleConfig& rule) { rule.enabled = on; }); });

    // The controls of the kind.
    if (auto steps = rulesteps::range(kind)) {
        stepper_ = new Stepper(steps->minimum, steps->maximum, steps->step, [kind](double value) {
            return rulesteps::stepperText(kind, value);
        });
        stepper_->setObjectName(QStringLiteral("stepper"));
        // Lets the stepper relate the threshold to the number in its text: with a factor of 100, a
        // disk space threshold of 0.86 reads as 86.
        stepper_->setShownPerUnit(steps->shownPerUnit);
        onLines_ << addWidget(stepper_);
        connect(stepper_, &Stepper::valueChanged, this, [this](double value) {
            change([value](RuleConfig& rule) { rule.threshold = value; });
        });
    }
    if (hasDuration(kind)) {
        duration_ = new QComboBox;
        duration_->setObjectName(QStringLiteral("durationPicker"));
        for (int seconds : durations) {
            // The seconds travel as the entry's data beside the text, so 300 shows as "5 minutes"
            // and is read back as 300 without parsing the text.
            duration_->addItem(durationText(seconds), seconds);
        }
        onLines_ << addWidget(new FormRow(QStringLiteral("For at least"), duration_));
        // QComboBox emits activated only for a choice the user makes, so setting the entry from
        // refresh() does not write the rule back.
        connect(duration_, &QComboBox::activated, this, [this](int index) {
            const double seconds = duration_->itemData(index).toDouble();
            change([seconds](RuleConfig& rule) { rule.duration = seconds; });
        });
    }
    if (kind == RuleKind::budget) {
        hint_ = new FormText(QStringLiteral("Set the budget on each project's page."),
                             ThemeColor::secondary, 13);
        hint_->setObjectName(QStringLiteral("hintLabel"));
        onLines_ << addWidget(hint_);
    }

    delivery_->addItem(QStringLiteral("Notification"), static_cast<int>(Delivery::push));
    delivery_->addItem(QStringLiteral("Popover only"), static_cast<int>(Delivery::banner));
    onLines_ << addWidget(new FormRow(QStringLiteral("Deliver as"), delivery_));
    connect(delivery_, &QComboBox::activated, this, [this](int index) {
        const auto delivery = static_cast<Delivery>(delivery_->itemData(index).toInt());
        change([delivery](RuleConfig& rule) { rule.delivery = delivery; });
    });

    refresh();
}

bool RuleEditor::hasDuration(RuleKind kind) {
    return kind == RuleKind::sustainedCPU || kind == RuleKind::diskIO || kind == RuleKind::memory;
}

QString RuleEditor::durationText(int seconds) {
    // Integer division drops a remainder, so an offered duration should be a whole number of
    // minutes, as 300, 600, 900 and 1800 are (5, 10, 15 and 30).
    return QString::asprintf("%lld", static_cast<long long>(seconds / 60)) +
           QStringLiteral(" minutes");
}

void RuleEditor::refresh() {
    const RuleConfig rule = read_();
    formsync::setChecked(switch_, rule.enabled);
    for (QWidget* line : onLines_) {
        formsync::setShown(line, rule.enabled);
    }
    formsync::setValue(stepper_, rule.threshold);
    if (duration_ != nullptr) {
        // A duration the picker does not offer selects no entry.
        const double seconds = rule.duration;
        // The tests come before the cast because converting a double that does not fit an int is
        // undefined; 1e9 lies below the largest 32-bit int. So 600.0 looks up 600, while 450.5, a
        // negative value or NaN gives an invalid QVariant.
        const bool offered = std::floor(seconds) == seconds && seconds >= 0 && seconds < 1e9;
        formsync::setCurrentData(duration_,
                                 offered ? QVariant(static_cast<int>(seconds)) : QVariant());
    }
    formsync::setCurrentData(delivery_, static_cast<int>(rule.delivery));
    update();
}

void RuleEditor::change(const std::function<void(RuleConfig&)>& edit) {
    // Starts from the rule as stored now, not from what the controls show, so a field changed
    // elsewhere in the meantime is not overwritten with an old value.
    RuleConfig rule = read_();
    edit(rule);
    if (write_) {
        write_(rule);
    }
    // Show where the write landed, also when the owner does not call back.
    refresh();
}

}  // namespace corvane
