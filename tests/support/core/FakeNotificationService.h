#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane::testing {

/// One Notify call as the service received it.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    /// The number the service answered with.
    uint id = 0;
};

class FakeNotificationServer;

/// A freedesktop notification service ("org.freedesktop.Notifications") on the session bus, for
/// tests that run inside a private session (scripts/test-session). It has a bus connection and a
/// thread of its own, so the code under test can call it from the main thread like a real one.
/// Only one can hold the name at a time; the name is released when it is destroyed.
class FakeNotificationService {
public:
    explicit FakeNotificationService(QStringList capabilities);
    ~FakeNotificationService();

    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    /// True when it owns the service name.
    bool registered() const { return registered_; }

    std::vector<NotifyCall> calls() const;
    int capabilityQueries() const;

    /// Emits ActionInvoked / NotificationClosed as a real service does when the user acts.
    void invokeAction(uint id, const QString& action);
    void close(uint id, uint reason = 2);
    /// The next Notify call is answered only after the service reported a response to the new
    /// notification: the button `action`, or the notification closed when `action` is empty.
    void respondBeforeReplying(const QString& action);

private:
    QString connectionName_;
    QThread thread_;
    std::unique_ptr<FakeNotificationServer> server_;
    bool registered_ = false;
};

/// The object exported on the bus; lives on the service's thread.
class FakeNotificationServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationServer(QStringList capabilities)
        : capabilities_(std::move(capabilities)) {}

    std::vector<NotifyCall> calls() const;
    int capabilityQueries() const;
    void respondBeforeReplying(const QString& action);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);

private:
    const QStringList capabilities_;
    mutable std::mutex mutex_;
    std::vector<NotifyCall> calls_;
    int capabilityQueries_ = 0;
    uint lastId_ = 0;
    std::optional<QString> early_;
};

}  // namespace corvane::testing
