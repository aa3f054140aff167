#include "corvane/core/Notifier.h"

#include "corvane/core/Projects.h"

namespace corvane {

namespace {

using fernhold::RuleKind;
using fernhold::Severity;

struct KindTexts {
    RuleKind kind;
    std::string_view title;
    std::string_view summary;
    std::string_view previewTitle;
    Severity previewSeverity;
};

// In rule-kind order.
constexpr KindTexts kindTexts[] = {
    {RuleKind::serverDown, "Server down", "A server is not running and you did not stop it.",
     "web-1 is off", Severity::critical},
    {RuleKind::sustainedCPU, "Sustained CPU", "CPU stays above the threshold for the whole period.",
     "web-1 CPU above 85% for 10 min", Severity::warning},
    {RuleKind::storageBox, "Storage Box filling",
     "A Storage Box is above the threshold, or the forecast says it will be full soon.",
     "backups is 91% full", Severity::critical},
    {RuleKind::trafficQuota, "Traffic quota",
     "Outgoing traffic passes this share of the included traffic.",
     "web-1 used 82% of its included traffic", Severity::warning},
    {RuleKind::diskIO, "Disk I/O anomaly", "Disk IOPS stay above a multiple of the 7-day median.",
     "db-1 disk I/O above 3\u00d7 its 7-day median", Severity::warning},
    {RuleKind::budget, "Budget", "The month's cost forecast goes above the project's budget.",
     "Forecast is above your monthly budget", Severity::info},
    {RuleKind::unexpectedChange, "Unexpected change",
     "A server or volume appears or disappears, a server is rebuilt, or a firewall changes.",
     "New server web-2", Severity::info},
    {RuleKind::diskSpace, "Disk space",
     "A file system passes this share of its space or inodes, or turns read-only.",
     "web-1: / is 92% full", Severity::warning},
    {RuleKind::memory, "Memory", "Memory use stays above the threshold for the whole period.",
     "web-1 memory above 90% for 10 min", Severity::warning},
    {RuleKind::container, "Docker containers",
     "A container is unhealthy, keeps restarting, or stopped with an error in the last hour.",
     "web-1: app-worker restarted 14 times in the last hour", Severity::warning},
    {RuleKind::failedService, "Failed service",
     "A systemd service on the server is in the failed state.", "web-1: nginx.service failed",
     Severity::warning},
    {RuleKind::rebootRequired, "Reboot required",
     "The server installed updates that need a reboot.", "web-1 needs a reboot to finish updates",
     Severity::info},
    {RuleKind::agentUnreachable, "Agent not answering",
     "Hetzner says the server is running, but the agent stops answering. The server may be frozen "
     "or out of memory.",
     "web-1 is running, but its agent does not answer", Severity::warning},
};

const KindTexts& textsOf(RuleKind kind) {
    for (const auto& texts : kindTexts) {
        if (texts.kind == kind) {
            return texts;
        }
    }
    return kindTexts[0];
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string_view title(fernhold::RuleKind kind) {
    return textsOf(kind).title;
}

std::string_view summary(fernhold::RuleKind kind) {
    return textsOf(kind).summary;
}

Notifier::Notifier(std::shared_ptr<DesktopNotifications> notifications,
                   std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), notifications_(std::move(notifications)), clock_(std::move(clock)) {}

void Notifier::setUp() {
    notifications_->setCategories(
        {NotificationCategory{alertCategory,
                              {NotificationAction{snoozeAction, QStringLiteral("Snooze 24 h")},
                               NotificationAction{openAction, QStringLiteral("Open")}}}});
    if (!handling_) {
        handling_ = true;
        connect(notifications_.get(), &DesktopNotifications::responded, this,
                &Notifier::handleResponse);
    }
}

void Notifier::requestAuthorization() {
    requested_ = true;
}

void Notifier::post(const fernhold::FiringAlert& alert, const QUuid& project,
                    const QString& projectName, ServerEnvironment environment) {
    DesktopNotification notification;
    const QString alertId = QString::fromStdString(alert.id);
    const QString projectUuid = QString::fromStdString(uuidText(project));
    notification.identifier = projectUuid + u'|' + alertId;
    notification.title = QString::fromStdString(alert.title);
    notification.subtitle = projectName;
    if (environment != ServerEnvironment::none) {
        notification.subtitle += QStringLiteral(" \u00b7 ") + fromUtf8(tag(environment));
    }
    notification.body = QStringLiteral("Started ") + localShortTime(alert.since) +
                        QStringLiteral(". Rule: ") + fromUtf8(title(alert.kind)) + u'.';
    notification.critical = alert.severity == fernhold::Severity::critical;
    notification.category = alertCategory;
    notification.userInfo = {{QStringLiteral("project"), projectUuid},
                             {QStringLiteral("alert"), alertId}};
    notifications_->post(notification);
}

void Notifier::preview(fernhold::RuleKind kind, const QUuid& project, const QString& projectName) {
    requestAuthorization();
    const KindTexts& texts = textsOf(kind);
    fernhold::FiringAlert alert;
    alert.id =
        "preview:" + std::string(fernhold::rawValue(kind)) + ":" + uuidText(QUuid::createUuid());
    alert.kind = kind;
    alert.severity = texts.previewSeverity;
    alert.title = std::string(texts.previewTitle);
    alert.since = clock_->now();
    post(alert, project, projectName, ServerEnvironment::none);
}

void Notifier::handleResponse(const QString& action, const QVariantMap& userInfo) {
    const QVariant projectValue = userInfo.value(QStringLiteral("project"));
    if (projectValue.typeId() != QMetaType::QString) {
        return;
    }
    const auto project = parseUuid(projectValue.toString().toStdString());
    if (!project) {
        return;
    }
    const QVariant alertValue = userInfo.value(QStringLiteral("alert"));
    if (alertValue.typeId() != QMetaType::QString) {
        return;
    }
    if (action == snoozeAction) {
        if (onSnooze) {
            onSnooze(*project, alertValue.toString().toStdString());
        }
    } else if (onOpen) {
        onOpen();
    }
}

}  // namespace corvane
