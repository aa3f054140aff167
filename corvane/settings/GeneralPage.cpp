/*
 * Builds a settings form whose controls write into the settings store and are set again from it. A
 * user's choice goes through a handler to modify; the store's changed signal runs refresh, which
 * sets the controls through formsync with their signals blocked, so the round trip ends there. The
 * login switch stands apart: its state lives in the model and is read back from it after each
 * write. The constructor adds the sections in order, connects the handlers, and last fills in the
 * current state.
 */
#include "corvane/settings/GeneralPage.h"

#include <QComboBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "corvane/core/MetricRange.h"
#include "corvane/core/PanelShortcut.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/FormSync.h"
#include "corvane/settings/GeneralModel.h"
#include "corvane/settings/GeneralTexts.h"
#include "fernhold/models/Price.h"

namespace corvane {

namespace {

// Made without a parent; the constructor hands it to a section with addRow. AdjustToContents lets
// the box follow its entries, which matters for the readout picker, whose list is rebuilt while
// the page lives.
QComboBox* generalPicker(const QString& name) {
    auto* combo = new QComboBox;
    combo->setAccessibleName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

}  // namespace

GeneralPage::GeneralPage(GeneralModel& model, SettingsStore& settings, AppActions& actions,
                         QWidget* parent)
    : SettingsForm(parent),
      model_(&model),
      settings_(&settings),
      actions_(&actions),
      polling_(addSection(QStringLiteral("Polling"))),
      costs_(nullptr),
      interval_(generalPicker(QStringLiteral("Check every"))),
      readout_(generalPicker(QStringLiteral("Show next to the icon"))),
      range_(generalPicker(QStringLiteral("Default chart range"))),
      shortcut_(generalPicker(QStringLiteral("Open the panel with"))),
      login_(new FormSwitch(QStringLiteral("Open Corvane at login"))),
      showsCosts_(new FormSwitch(QStringLiteral("Show cost estimates"))),
      price_(generalPicker(QStringLiteral("Prices"))),
      lock_(new FormSwitch(QStringLiteral("Require your password after sleep"))),
      notifications_(new QPushButton(QStringLiteral("Open Notification Settings"))) {
    range_->setObjectName(QStringLiteral("rangePicker"));
    polling_->setObjectName(QStringLiteral("pollingSection"));
    interval_->setObjectName(QStringLiteral("intervalPicker"));
    readout_->setObjectName(QStringLiteral("readoutPicker"));
    shortcut_->setObjectName(QStringLiteral("shortcutPicker"));
    login_->setObjectName(QStringLiteral("loginSwitch"));
    showsCosts_->setObjectName(QStringLiteral("costsSwitch"));
    price_->setObjectName(QStringLiteral("pricePicker"));
    lock_->setObjectName(QStringLiteral("lockSwitch"));
    notifications_->setObjectName(QStringLiteral("notificationsButton"));
    makeKeyboardStop(notifications_, 3);
    // Polling.
    for (double seconds : AppSettings::intervals) {
        // The seconds travel as item data, and the label is only for show: 60 reads "1 minute" but
        // is stored and searched for as 60.0. A stored interval that is not in the list leaves the
        // picker without a selection.
        interval_->addItem(generaltexts::label(seconds), seconds);
    }
    polling_->addRow(QStringLiteral("Check every"), interval_);
    polling_->footerLabel()->setWordWrap(true);
    // activated comes only from the user's choice, not from setCurrentIndex, but it also comes
    // when the entry already selected is chosen again.
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        const double seconds = interval_->itemData(index).toDouble();
        // The equality test drops such a repeated choice. settings_ is a QPointer and turns null
        // once the store is destroyed, hence the test before use here and in the other handlers.
        if (!settings_ || settings_->value().pollInterval == seconds) {
            return;
        }
        settings_->modify([seconds](AppSettings& value) { value.pollInterval = seconds; });
    });

    // The tray's readout; its choices follow the costs switch (refresh()).
    addSection(QStringLiteral("Tray"), trayFooter)
        ->addRow(QStringLiteral("Show next to the icon"), readout_);
    connect(readout_, &QComboBox::activated, this, [this](int index) {
        // The readout is taken from the item data, not from the index: without the cost entry, the
        // entries behind it move up by one.
        const auto readout = static_cast<MenuBarReadout>(readout_->itemData(index).toInt());
        if (settings_) {
            settings_->modify([readout](AppSettings& value) { value.readout = readout; });
        }
    });

    // Charts.
    for (MetricRange range : allMetricRanges) {
        range_->addItem(QString::fromUtf8(rawValue(range)), static_cast<int>(range));
    }
    addSection(QStringLiteral("Charts"), chartsFooter)
        ->addRow(QStringLiteral("Default chart range"), range_);
    connect(range_, &QComboBox::activated, this, [this](int index) {
        const auto range = static_cast<MetricRange>(range_->itemData(index).toInt());
        if (settings_) {
            settings_->modify([range](AppSettings& value) { value.chartRange = range; });
        }
    });

    // Keyboard.
    for (PanelShortcut shortcut : allPanelShortcuts) {
        shortcut_->addItem(corvane::label(shortcut), static_cast<int>(shortcut));
    }
    addSection(QStringLiteral("Keyboard"), keyboardFooter)
        ->addRow(QStringLiteral("Open the panel with"), shortcut_);
    connect(shortcut_, &QComboBox::activated, this, [this](int index) {
        const auto shortcut = static_cast<PanelShortcut>(shortcut_->itemData(index).toInt());
        // Choosing the current shortcut again stops here, so shortcutChanged is called only for a
        // real change.
        if (!settings_ || settings_->value().shortcut == shortcut) {
            return;
        }
        // Stored before shortcutChanged is called, so that whatever reacts to the call can already
        // read the new shortcut from the settings.
        settings_->modify([shortcut](AppSettings& value) { value.shortcut = shortcut; });
        if (actions_) {
            actions_->shortcutChanged();
        }
    });

    // Startup: the system's state, not a setting.
    addSection(QStringLiteral("Startup"))->addRow(QStringLiteral("Open Corvane at login"), login_);
    // Unlike activated, toggled also fires when code calls setChecked. Setting this switch from
    // the model without blocked signals would register or unregister the login item again.
    connect(login_, &QAbstractButton::toggled, this, [this](bool on) {
        if (model_) {
            model_->setLaunchesAtLogin(on);
        }
        // The model drops a failure, so the switch is set to what the system now reports. If
        // turning it on fails, the switch is unchecked again before FormSwitch starts its slide,
        // and the knob stays at 0.
        readLoginItem();
    });

    // Costs.
    costs_ = addSection(QStringLiteral("Costs"), costsFooter);
    costs_->addRow(QStringLiteral("Show cost estimates"), showsCosts_);
    price_->addItem(QStringLiteral("Without VAT"), static_cast<int>(fernhold::PriceKind::net));
    price_->addItem(QStringLiteral("With VAT"), static_cast<int>(fernhold::PriceKind::gross));
    costs_->addRow(QStringLiteral("Prices"), price_);
    // This one has a method of its own because hiding the costs may have to change the tray's
    // readout as well.
    connect(showsCosts_, &QAbstractButton::toggled, this, &GeneralPage::setShowsCosts);
    connect(price_, &QComboBox::activated, this, [this](int index) {
        const auto kind = static_cast<fernhold::PriceKind>(price_->itemData(index).toInt());
        if (settings_) {
            settings_->modify([kind](AppSettings& value) { value.priceKind = kind; });
        }
    });

    // Security.
    addSection(QStringLiteral("Security"), securityFooter)
        ->addRow(QStringLiteral("Require your password after sleep"), lock_);
    connect(lock_, &QAbstractButton::toggled, this, [this](bool on) {
        if (settings_) {
            settings_->modify([on](AppSettings& value) { value.lockWithTouchID = on; });
        }
    });

    // Notifications: the button, and under it what to do instead when it opens nothing.
    auto* notificationsBox = new QWidget;
    auto* notificationsColumn = new QVBoxLayout(notificationsBox);
    notificationsColumn->setContentsMargins(0, 0, 0, 0);
    notificationsColumn->setSpacing(6);
    notificationsColumn->addWidget(notifications_, 0, Qt::AlignLeft);
    notificationsRefusal_ = new FormText(QString(), ThemeColor::red, 12, notificationsBox);
    notificationsRefusal_->setObjectName(QStringLiteral("notificationsRefusal"));
    notificationsRefusal_->setWordWrap(true);
    notificationsRefusal_->hide();
    announce::markAnswer(notificationsRefusal_);
    // It answers one press: the page left (another page chosen, the window closed) and shown
    // again, the refusal is gone rather than heard again.
    announce::endWithPage(notificationsRefusal_);
    notificationsColumn->addWidget(notificationsRefusal_);
    addSection(QStringLiteral("Notifications"), notificationsFooter)->addRow(notificationsBox);
    // Keeps the button at its size hint however wide the column becomes.
    notifications_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(notifications_, &QPushButton::clicked, this, [this] {
        if (!model_) {
            return;
        }
        // A desktop with no settings to open is told so as it shows, the keyboard staying on the
        // button; a second press that fails again is heard again.
        const bool opened = model_->openNotificationSettings();
        // The text is set on each press: a success passes no text, a failure the refusal. Telling
        // and revealing it come after, once the label holds its words.
        announce::showText(notificationsRefusal_,
                           opened ? std::nullopt : std::optional(notificationsRefused));
        if (!opened) {
            announce::tell(notificationsRefusal_);
            followfocus::revealWhenPlaced(notificationsRefusal_);
        }
    });

    // Has to follow the last addSection, since it reaches only the sections that exist by now.
    for (FormSection* section : sections()) {
        section->footerLabel()->setWordWrap(true);
    }

    connect(&settings, &SettingsStore::changed, this, &GeneralPage::refresh);
    // A new server count alters nothing on this page but the request estimate, so the model's
    // signal refreshes just that.
    refreshWhileShown(this, &model, &GeneralModel::changed, [this] { refreshBudget(); });
    // The first call also fills the readout picker, which has no entries until now. It leaves the
    // login switch alone, so that is read separately.
    refresh();
    readLoginItem();
}

void GeneralPage::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored.
    // Only a show from within the application reads the login item again, which may have been
    // changed in the system meanwhile.
    if (!event->spontaneous()) {
        readLoginItem();
    }
}

// Sets the controls from the store, except the login switch. The readout picker's entries must be
// brought up to date before its selection is looked up among them.
void GeneralPage::refresh() {
    if (!settings_) {
        return;
    }
    const AppSettings& value = settings_->value();

    formsync::setCurrentData(interval_, value.pollInterval);
    refreshBudget();

    // The cost readout is offered only while costs are shown.
    if (readoutHasCost_ != value.showsCosts || readout_->count() == 0) {
        // readoutHasCost_ starts false, so with costs hidden from the start only the test for an
        // empty list gets the picker filled. The blocker keeps the index changes of clearing and
        // refilling silent.
        const QSignalBlocker blocker(readout_);
        readout_->clear();
        for (MenuBarReadout readout : allMenuBarReadouts) {
            if (readout != MenuBarReadout::cost || value.showsCosts) {
                readout_->addItem(generaltexts::label(readout), static_cast<int>(readout));
            }
        }
        // Adding to an empty combo box selects its first entry. Back at -1, the picker shows a
        // readout only if the lookup below finds the stored one.
        readout_->setCurrentIndex(-1);
        readoutHasCost_ = value.showsCosts;
    }
    formsync::setCurrentData(readout_, static_cast<int>(value.readout));
    formsync::setCurrentData(range_, static_cast<int>(value.chartRange));
    formsync::setCurrentData(shortcut_, static_cast<int>(value.shortcut));

    formsync::setChecked(showsCosts_, value.showsCosts);
    formsync::setCurrentData(price_, static_cast<int>(value.priceKind));
    // The price kind stays stored and selected while the picker is disabled, and applies again
    // once costs are shown.
    price_->setEnabled(value.showsCosts);
    formsync::setChecked(lock_, value.lockWithTouchID);
}

// Depends on both the interval and the largest server count, so refresh and the model's signal
// each lead here. With 3 servers at 30 seconds the text says about 576 requests: 4 a poll, 120
// polls an hour, plus the allowance of 96.
void GeneralPage::refreshBudget() {
    if (!settings_ || !model_) {
        return;
    }
    const QString text =
        generaltexts::budgetText(model_->largestServerCount(), settings_->value().pollInterval);
    // The model may signal without the text coming out different; the footer is then left
    // untouched.
    if (polling_->footer() != text) {
        polling_->setFooter(text);
    }
}

void GeneralPage::readLoginItem() {
    if (model_) {
        // With signals blocked, showing the system's state does not call setLaunchesAtLogin.
        formsync::setChecked(login_, model_->launchesAtLogin());
    }
}

// Writes twice when costs go off while the tray shows them. A refresh between the two writes finds
// no entry for the stored cost readout and leaves the picker empty; one after the second selects
// "Nothing".
void GeneralPage::setShowsCosts(bool on) {
    if (!settings_) {
        return;
    }
    settings_->modify([on](AppSettings& value) { value.showsCosts = on; });
    // The tray never keeps a cost readout while costs are hidden.
    if (!on && settings_->value().readout == MenuBarReadout::cost) {
        // The earlier choice is not kept, so turning costs on again offers the cost readout but
        // does not select it.
        settings_->modify([](AppSettings& value) { value.readout = MenuBarReadout::none; });
    }
}

}  // namespace corvane
