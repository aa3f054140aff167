#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "corvane/core/Clock.h"
#include "corvane/core/ServerEnvironment.h"
#include "corvane/platform/DesktopNotifications.h"
#include "fernhold/engine/FiringAlert.h"
#include "fernhold/engine/RuleKind.h"

namespace corvane {

/// Turns fired alerts into desktop notifications that can snooze the alert or open the panel, and
/// sends test notifications. Confined to the main thread.
class Notifier : public QObject {
    Q_OBJECT

public:
    /// The category of alert notifications and its two actions.
    static inline const QString alertCategory = QStringLiteral("alert");
    static inline const QString snoozeAction = QStringLiteral("snooze");
    static inline const QString openAction = QStringLiteral("open");

    Notifier(std::shared_ptr<DesktopNotifications> notifications, std::shared_ptr<Clock> clock,
             QObject* parent = nullptr);

    /// Run when the user picks "Snooze 24 h": the project's identity and the alert's id.
    std::function<void(const QUuid& project, const std::string& alert)> onSnooze;
    /// Run for any other response: the "Open" button or a click on the notification.
    std::function<void()> onOpen;

    /// Whether authorisation was asked for during this run.
    bool requested() const { return requested_; }

    /// Registers the "alert" category as the only one and starts handling responses.
    void setUp();
    /// Marks the question as asked; the desktop's notification service asks nobody for consent,
    /// so there is nothing else to do.
    void requestAuthorization();

    /// Shows one alert of a project. `environment` none shows the bare project name.
    void post(const fernhold::FiringAlert& alert, const QUuid& project, const QString& projectName,
              ServerEnvironment environment);
    /// Sends a test notification of a rule kind for a project; each is a new notification.
    void preview(fernhold::RuleKind kind, const QUuid& project, const QString& projectName);

private:
    void handleResponse(const QString& action, const QVariantMap& userInfo);

    std::shared_ptr<DesktopNotifications> notifications_;
    std::shared_ptr<Clock> clock_;
    bool requested_ = false;
    bool handling_ = false;
};

}  // namespace corvane
