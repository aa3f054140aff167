#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace corvane {

/// One button that notifications of a category offer.
struct NotificationAction {
    QString identifier;
    QString title;

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

/// A named set of buttons; a notification names its category to get them.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;

    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

/// One notification to show. All texts are plain text.
struct DesktopNotification {
    /// Posting again with the same identifier replaces the earlier notification.
    QString identifier;
    QString title;
    /// A line shown above the body; empty for none.
    QString subtitle;
    QString body;
    /// Shown and sounded as a critical notification.
    bool critical = false;
    /// The category whose actions the notification offers; empty or unknown for none.
    QString category;
    /// Handed back with every response to the notification.
    QVariantMap userInfo;

    friend bool operator==(const DesktopNotification&, const DesktopNotification&) = default;
};

/// The desktop's notification service. Confined to the main thread; posting never blocks and never
/// fails: a notification the desktop cannot show is dropped.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    /// The action of a click on the notification itself.
    static inline const QString defaultAction = QStringLiteral("default");

    using QObject::QObject;
    ~DesktopNotifications() override = default;

    /// Replaces the set of known categories.
    virtual void setCategories(const QList<NotificationCategory>& categories) = 0;
    /// Shows a notification at once.
    virtual void post(const DesktopNotification& notification) = 0;

Q_SIGNALS:
    /// The user responded to a notification posted by this object: `action` is the identifier of
    /// the button, or defaultAction for a click on the notification. Emitted on the main thread.
    void responded(const QString& action, const QVariantMap& userInfo);
};

/// The freedesktop notification service ("org.freedesktop.Notifications") on a D-Bus connection.
/// Its capabilities are asked for before the first notification and again whenever another
/// program takes over the service. Buttons are offered only when it advertises "actions"; the body
/// is escaped when it advertises "body-markup" (the title is plain text in the protocol). Every
/// call is asynchronous; without a service the notifications are dropped.
class FreedesktopNotifications final : public DesktopNotifications {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");
    /// The sound-theme names of the two sounds.
    static inline const QString defaultSound = QStringLiteral("message-new-instant");
    static inline const QString criticalSound = QStringLiteral("dialog-warning");

    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);

    void setCategories(const QList<NotificationCategory>& categories) override;
    void post(const DesktopNotification& notification) override;

    /// True while a call to the service is unanswered or a notification waits for the
    /// capabilities.
    bool busy() const;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action, const QDBusMessage& message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage& message);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    /// &, < and > as entities.
    static QString escapeMarkup(const QString& text);
    struct Shown {
        QString identifier;
        QVariantMap userInfo;
    };
    /// A response of the service to a number not known yet: an action, or the notification closed.
    struct EarlyResponse {
        uint id = 0;
        bool closed = false;
        QString action;
    };

    void askCapabilities();
    void send(const DesktopNotification& notification);
    QStringList actionsFor(const QString& category) const;
    /// Whether a signal comes from the service that shows our notifications.
    bool fromOwner(const QDBusMessage& message) const;
    /// Whether a response is about a number not known yet, which is then kept while a Notify call
    /// is unanswered (it may be the number that call reports) and otherwise dropped.
    bool keptForLater(EarlyResponse response);
    void respond(uint id, const QString& action);
    void forget(uint id);

    QDBusConnection bus_;
    QList<NotificationCategory> categories_;
    /// Changes whenever the service changes hands; answers of an earlier owner are ignored.
    std::uint64_t generation_ = 0;
    /// The unique bus name of the service that answered about its capabilities.
    QString owner_;
    std::optional<QStringList> capabilities_;
    bool asking_ = false;
    /// Posted while the capabilities are unknown.
    std::vector<DesktopNotification> waiting_;
    /// Identifiers with a Notify call in flight, each with the newest post that came meanwhile.
    std::map<QString, std::optional<DesktopNotification>> sending_;
    /// The service's number of each notification shown, and back.
    std::map<uint, Shown> shown_;
    std::map<QString, uint> ids_;
    /// Responses to unknown numbers that came while a Notify call was unanswered: the number may be
    /// the one that call is about to report. Kept, in order, until no call is unanswered.
    std::vector<EarlyResponse> early_;
};

}  // namespace corvane
