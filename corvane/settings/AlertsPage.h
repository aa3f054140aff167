#pragma once

#include <QPointer>
#include <QString>
#include <QTime>

#include <map>
#include <vector>

#include "corvane/settings/SettingsForm.h"
#include "fernhold/engine/QuietHours.h"
#include "fernhold/engine/RuleKind.h"

class QComboBox;
class QPushButton;
class QTimeEdit;

namespace corvane {

class AlertsModel;
class FormSwitch;
class RuleEditor;
class SettingsStore;

/// The Alerts page of the settings window: the global rules that apply to every server, the
/// rules that need the agent, a test notification of any kind, and the quiet hours. Every rule is
/// read from and written to the settings store; the page keeps only the kind chosen for the
/// test. It follows the store in place: the budget rule's section is shown only while costs are
/// shown, and controls change only where the stored value did.
class AlertsPage final : public SettingsForm {
    Q_OBJECT

public:
    static inline const QString introText = QStringLiteral(
        "These rules apply to every server. To give one server its own thresholds or mute it, "
        "open its project page here, or use the Alerts button on the server's page.");
    static inline const QString agentHeader = QStringLiteral("Corvane agent");
    static inline const QString agentFooter = QStringLiteral(
        "These rules use data from the Corvane agent. Servers without the agent are not checked.");
    static inline const QString testFooter = QStringLiteral(
        "Sends a sample notification with made-up names, including the Snooze and Open buttons. "
        "If nothing appears, allow notifications for Corvane in your desktop's notification "
        "settings.");
    static inline const QString quietFooter = QStringLiteral(
        "During quiet hours alerts still show in the popover and the tray, but no notifications "
        "are sent.");
    /// The name of the stand-in project of a test notification when no project is in view.
    static inline const QString sampleProjectName = QStringLiteral("Production");
    /// The quiet hours that switching them on stores: 23:00 to 07:00.
    static constexpr fernhold::QuietHours quietDefault{1380, 420};

    AlertsPage(AlertsModel& model, SettingsStore& settings, QWidget* parent = nullptr);

private:
    /// Sends the test notification of the chosen kind for the first project in view, or for a
    /// stand-in project named "Production" that is stored nowhere.
    void sendTest();
    /// The kinds the test notification offers: every kind but the storage box.
    static std::vector<fernhold::RuleKind> previewKinds();
    void refresh();
    void writeMinute(bool start, const QTime& time);

    QPointer<AlertsModel> model_;
    QPointer<SettingsStore> settings_;
    std::map<fernhold::RuleKind, FormSection*> sections_;
    std::map<fernhold::RuleKind, RuleEditor*> editors_;
    FormSection* intro_;
    FormSection* test_;
    FormSection* quiet_;
    QComboBox* previewPicker_;
    QPushButton* send_;
    FormSwitch* quietSwitch_;
    QTimeEdit* from_;
    QTimeEdit* to_;
    QWidget* fromRow_;
    QWidget* toRow_;
};

}  // namespace corvane
