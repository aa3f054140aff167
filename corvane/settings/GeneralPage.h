#pragma once

#include <QPointer>
#include <QString>

#include "corvane/core/MenuBarReadout.h"
#include "corvane/settings/SettingsForm.h"

class QComboBox;
class QPushButton;

namespace corvane {

class AppActions;
class FormSwitch;
class FormText;
class GeneralModel;
class SettingsStore;

/// The General page of the settings window: how often the projects are polled (with an estimate
/// of the requests that costs), the tray's readout, the charts' default range, the hot key, the
/// login item, cost estimates and prices, the lock after sleep, and a way to the desktop's
/// notification settings, which says so under its button when the desktop has none it can open
/// (the answer "notificationsRefusal", gone once the page is left). Every control writes one field
/// of the settings the moment it changes; the login item is read from the system each time the page
/// is shown.
class GeneralPage final : public SettingsForm {
    Q_OBJECT

public:
    static inline const QString trayFooter =
        QStringLiteral("The status dot always shows the worst alert across all projects.");
    static inline const QString chartsFooter = QStringLiteral(
        "Server pages open on this range. A range you pick on a server page applies to every "
        "server until you quit Corvane.");
    static inline const QString keyboardFooter =
        QStringLiteral("Works from any app. With the panel open, type to find a server.");
    static inline const QString costsFooter = QStringLiteral(
        "When off, Corvane hides the Costs tab and all cost amounts, and stops budget alerts.");
    static inline const QString securityFooter = QStringLiteral(
        "When on, the panel stays locked after your computer wakes until you unlock it with your "
        "password.");
    static inline const QString notificationsFooter = QStringLiteral(
        "Alerts set to Notification appear as desktop notifications. Allow notifications for "
        "Corvane in your desktop's notification settings.");
    /// Shown under "Open Notification Settings" when the desktop's notification settings could
    /// not be opened (a desktop Corvane does not know, or its settings program missing).
    static inline const QString notificationsRefused = QStringLiteral(
        "Corvane could not open your desktop's notification settings. Open them from your "
        "desktop's own settings and allow notifications for Corvane there.");

    GeneralPage(GeneralModel& model, SettingsStore& settings, AppActions& actions,
                QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshBudget();
    void readLoginItem();
    void setShowsCosts(bool on);

    QPointer<GeneralModel> model_;
    QPointer<SettingsStore> settings_;
    QPointer<AppActions> actions_;
    FormSection* polling_;
    FormSection* costs_;
    QComboBox* interval_;
    QComboBox* readout_;
    QComboBox* range_;
    QComboBox* shortcut_;
    FormSwitch* login_;
    FormSwitch* showsCosts_;
    QComboBox* price_;
    FormSwitch* lock_;
    QPushButton* notifications_;
    /// `notificationsRefused`, an answer heard as it shows; hidden until a press fails.
    FormText* notificationsRefusal_;
    /// Whether the readout picker now offers the cost readout.
    bool readoutHasCost_ = false;
};

}  // namespace corvane
