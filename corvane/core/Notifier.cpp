/*
 * Builds desktop notifications from alerts and hands the user's answers to two callbacks. The
 * project's UUID text and the alert's id travel in the notification's user info, and
 * handleResponse() reads them back from there, so no list of posted alerts is kept. setUp()
 * registers the category and connects the response signal; until it has run, no answer reaches the
 * callbacks. A preview fills in a made-up alert and takes the same path through post().
 */
#include "corvane/core/Notifier.h"

#include "corvane/core/Projects.h"
#include "corvane/core/RuleKindTexts.h"

namespace corvane {

namespace {

using fernhold::RuleKind;

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

Notifier::Notifier(std::shared_ptr<DesktopNotifications> notifications,
                   std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), notifications_(std::move(notifications)), clock_(std::move(clock)) {}

void Notifier::setUp() {
    notifications_->setCategories(
        {NotificationCategory{alertCategory,
                              {NotificationAction{snoozeAction, QStringLiteral("Snooze 24 h")},
                               NotificationAction{openAction, QStringLiteral("Open")}}}});
    // setUp() may run again and then only sets the categories; a second connection would run the
    // callbacks twice for one answer.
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
    // Posting the same alert of the same project again gives the same identifier, while the
    // project part keeps equal alert ids of two projects apart.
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
    const RuleKindTexts& texts = textsOf(kind);
    fernhold::FiringAlert alert;
    // The random UUID makes the identifier that post() derives from this id differ from one test
    // to the next.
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
    // A missing key yields an invalid QVariant, whose type is not QString, so this one check
    // covers absent and wrongly typed values.
    if (projectValue.typeId() != QMetaType::QString) {
        return;
    }
    const auto project = parseUuid(projectValue.toString().toStdString());
    if (!project) {
        return;
    }
    // The alert id is required for opening too, although onOpen receives neither value.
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
