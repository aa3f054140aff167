/*
 * Builds the Alerts page once, in the constructor, and afterwards only updates its controls in
 * place. An edit is written to the settings store, whose change signal runs refresh(), and that
 * puts the stored values back into the controls. The test notification takes another path, through
 * the model, and changes no setting. Model and store are held by guarded pointers, so the page's
 * handlers do nothing once the object they need is gone.
 */
#include "corvane/settings/AlertsPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>

#include "corvane/core/RuleKindTexts.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/access/ComboLabel.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/kit/access/TimeAccessibility.h"
#include "corvane/settings/AlertSections.h"
#include "corvane/settings/AlertsModel.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/FormSync.h"
#include "corvane/settings/QuietMinutes.h"
#include "corvane/settings/RuleEditor.h"

namespace corvane {

using fernhold::RuleConfig;
using fernhold::RuleKind;

namespace {

QTimeEdit* alertsTimeEdit() {
    auto* edit = new QTimeEdit;
    // Hours and minutes as the locale writes a time elsewhere in the application: "11:00 PM" in
    // en_US, "23:00" in de_DE.
    edit->setDisplayFormat(edit->locale().timeFormat(QLocale::ShortFormat));
    // Only hours and minutes: the edit's own date-time is kept in UTC, so no time zone and no
    // change of the clocks can move a stored minute.
    edit->setTimeSpec(Qt::UTC);
    // A step up from hour 23 goes on at 0 instead of stopping, which suits a span that crosses
    // midnight.
    edit->setWrapping(true);
    // Each change by an arrow heard as the time it makes.
    timeaccess::exportTime(edit);
    return edit;
}

}  // namespace

AlertsPage::AlertsPage(AlertsModel& model, SettingsStore& settings, QWidget* parent)
    : SettingsForm(parent),
      model_(&model),
      settings_(&settings),
      intro_(addSection()),
      test_(nullptr),
      quiet_(nullptr),
      previewPicker_(new QComboBox),
      send_(new QPushButton(QStringLiteral("Send Notification"))),
      quietSwitch_(new FormSwitch(QStringLiteral("Quiet hours"))),
      from_(alertsTimeEdit()),
      to_(alertsTimeEdit()),
      fromRow_(nullptr),
      toRow_(nullptr) {
    intro_->setObjectName(QStringLiteral("introSection"));
    previewPicker_->setObjectName(QStringLiteral("previewPicker"));
    send_->setObjectName(QStringLiteral("sendButton"));
    makeKeyboardStop(send_, 3);
    quietSwitch_->setObjectName(QStringLiteral("quietSwitch"));
    from_->setObjectName(QStringLiteral("fromEdit"));
    to_->setObjectName(QStringLiteral("toEdit"));
    auto* intro = new FormText(introText, ThemeColor::secondary, 12);
    intro->setWordWrap(true);
    intro_->addRow(intro);

    // One section per rule kind; the agent kinds' first carries the header and their last the
    // footer.
    const auto kinds = alertsections::ruleKinds();
    for (RuleKind kind : kinds) {
        FormSection* section = addSection();
        section->setObjectName(alertsections::sectionName(kind));
        // Two separate tests rather than an either-or, so a lone agent kind would carry both the
        // header and the footer.
        if (kind == fernhold::agentKinds.front()) {
            section->setHeader(agentHeader);
        }
        if (kind == fernhold::agentKinds.back()) {
            section->setFooter(agentFooter);
        }
        // The editor's callbacks hold their own guarded pointer instead of the page: once the
        // store is destroyed, reading gives a default RuleConfig and writing does nothing.
        QPointer<SettingsStore> store = settings_;
        auto* editor = new RuleEditor(
            kind, [store, kind] { return store ? store->rule(kind) : RuleConfig{}; },
            [store, kind](const RuleConfig& rule) {
                if (store) {
                    // Replaces the whole stored rule, not single fields. The rule is captured by
                    // reference, so this relies on the update running the callback before it
                    // returns.
                    store->update(kind, [&rule](RuleConfig& stored) { stored = rule; });
                }
            },
            false);
        section->addRow(editor);
        // refresh() looks up the budget section with `at`, which throws for a missing key, so
        // ruleKinds() has to keep returning the budget kind.
        sections_[kind] = section;
        editors_[kind] = editor;
    }

    // The test notification.
    test_ = addSection(QStringLiteral("Test"), testFooter);
    test_->setObjectName(QStringLiteral("testSection"));
    for (RuleKind kind : previewKinds()) {
        // The kind travels as the item's integer data, and sendTest() casts it back, so neither
        // the wording nor the position of an item matters.
        previewPicker_->addItem(QString::fromUtf8(title(kind)), static_cast<int>(kind));
    }
    previewPicker_->setCurrentIndex(
        previewPicker_->findData(static_cast<int>(RuleKind::sustainedCPU)));
    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(previewPicker_, 0, Qt::AlignVCenter);
    line->addWidget(send_, 0, Qt::AlignVCenter);
    test_->addRow(QStringLiteral("Preview"), controls);
    labelComboBox(previewPicker_, QStringLiteral("Preview"));
    connect(send_, &QPushButton::clicked, this, &AlertsPage::sendTest);

    // Quiet hours.
    quiet_ = addSection({}, quietFooter);
    quiet_->setObjectName(QStringLiteral("quietSection"));
    quiet_->addRow(QStringLiteral("Quiet hours"), quietSwitch_);
    fromRow_ = quiet_->addRow(QStringLiteral("From"), from_);
    toRow_ = quiet_->addRow(QStringLiteral("To"), to_);
    // Switching on stores the default span and switching off drops both minutes, so times the user
    // had set do not return after off and on. The signal also fires when code changes the switch:
    // a checked state set by code that reached this slot would overwrite the stored times with the
    // default.
    connect(quietSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (!settings_) {
            return;
        }
        settings_->modify([on](AppSettings& value) {
            value.alerts.quietHours =
                on ? std::optional<fernhold::QuietHours>(quietDefault) : std::nullopt;
        });
    });
    // Both edits share one writer; the flag tells it whether the start or the end changed.
    connect(from_, &QTimeEdit::timeChanged, this,
            [this](const QTime& time) { writeMinute(true, time); });
    connect(to_, &QTimeEdit::timeChanged, this,
            [this](const QTime& time) { writeMinute(false, time); });

    // Connected after the sections and controls exist, because refresh() dereferences them. The
    // direct call then fills the page for the first time, without waiting for a change.
    connect(&settings, &SettingsStore::changed, this, &AlertsPage::refresh);
    refresh();
}

// Keeps the order of `allRuleKinds`, whereas the page's sections put the agent kinds last.
std::vector<RuleKind> AlertsPage::previewKinds() {
    std::vector<RuleKind> out;
    for (RuleKind kind : fernhold::allRuleKinds) {
        if (kind != RuleKind::storageBox) {
            out.push_back(kind);
        }
    }
    return out;
}

void AlertsPage::sendTest() {
    if (!model_) {
        return;
    }
    const auto kind = static_cast<RuleKind>(previewPicker_->currentData().toInt());
    // Fetched once, so the emptiness check and the first project come from the same list.
    const std::vector<Project> scope = model_->scope();
    if (scope.empty()) {
        // A stand-in that is stored nowhere: only its name shows.
        model_->preview(kind, QUuid::createUuid(), sampleProjectName);
    } else {
        model_->preview(kind, scope.front().id, QString::fromStdString(scope.front().name));
    }
}

// Stores a time as minutes since midnight, so 23:30 becomes 23 * 60 + 30 = 1410. While quiet hours
// are off there is no span to write into, and the change is dropped.
void AlertsPage::writeMinute(bool start, const QTime& time) {
    if (!settings_ || !settings_->value().alerts.quietHours || !time.isValid()) {
        return;
    }
    const int minute = time.hour() * 60 + time.minute();
    settings_->modify([start, minute](AppSettings& value) {
        // Tested again on the value being modified, since writing through an empty optional is
        // undefined behaviour.
        if (!value.alerts.quietHours) {
            return;
        }
        (start ? value.alerts.quietHours->startMinute : value.alerts.quietHours->endMinute) =
            minute;
    });
}

void AlertsPage::refresh() {
    if (!settings_) {
        return;
    }
    const AppSettings& value = settings_->value();
    formsync::setShown(sections_.at(RuleKind::budget), value.showsCosts);
    // Includes the budget editor even while its section is hidden, so it is already current when
    // costs are shown again.
    for (const auto& [kind, editor] : editors_) {
        editor->refresh();
    }

    const auto& quiet = value.alerts.quietHours;
    formsync::setChecked(quietSwitch_, quiet.has_value());
    formsync::setShown(fromRow_, quiet.has_value());
    formsync::setShown(toRow_, quiet.has_value());
    // With quiet hours off there are no minutes to read, so the edits keep their last times while
    // their rows are hidden.
    if (quiet) {
        formsync::setTime(from_, quietminutes::timeOfMinute(quiet->startMinute));
        formsync::setTime(to_, quietminutes::timeOfMinute(quiet->endMinute));
    }
}

}  // namespace corvane
