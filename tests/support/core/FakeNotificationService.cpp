/*
 * Puts a notification server on the session bus for tests. FakeNotificationService owns a bus
 * connection and a thread, and exports a FakeNotificationServer that lives on that thread and
 * takes the incoming D-Bus calls. Tests read the recorded calls directly from the server under its
 * mutex, and play the user by sending signals over the same connection. The thread must have
 * stopped before the server is destroyed.
 */
#include "FakeNotificationService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <atomic>

namespace corvane::testing {

namespace {

// Serves both as the bus name to claim and as the interface name of the signals sent below.
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

FakeNotificationService::FakeNotificationService(QStringList capabilities)
    : server_(std::make_unique<FakeNotificationServer>(std::move(capabilities))) {
    // Connecting under a name already in use would return the existing connection, so each
    // instance in the process gets its own number, starting with fake-notifications-1.
    static std::atomic<int> counter{0};
    connectionName_ = QStringLiteral("fake-notifications-%1").arg(++counter);
    thread_.start();
    // Calls from the bus are then handled by this thread's event loop, so they get answered even
    // while the test's thread blocks on a reply.
    server_->moveToThread(&thread_);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus.isConnected()) {
        return;
    }
    // The object comes first, so whoever sees the service name also finds the object. If that
    // fails, the name is not claimed.
    registered_ = bus.registerObject(objectPath, server_.get(), QDBusConnection::ExportAllSlots) &&
                  bus.registerService(serviceName);
}

FakeNotificationService::~FakeNotificationService() {
    {
        // The inner scope drops this handle before the disconnect, as the connection closes only
        // once no handle refers to it.
        QDBusConnection bus(connectionName_);
        if (bus.isConnected()) {
            bus.unregisterService(serviceName);
            bus.unregisterObject(objectPath);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName_);
    thread_.quit();
    thread_.wait();
}

std::vector<NotifyCall> FakeNotificationService::calls() const {
    return server_->calls();
}

int FakeNotificationService::capabilityQueries() const {
    return server_->capabilityQueries();
}

// The id goes out as given, with no check that Notify() handed it out.
void FakeNotificationService::invokeAction(uint id, const QString& action) {
    auto signal =
        QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("ActionInvoked"));
    signal << id << action;
    QDBusConnection(connectionName_).send(signal);
}

void FakeNotificationService::close(uint id, uint reason) {
    auto signal =
        QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    QDBusConnection(connectionName_).send(signal);
}

void FakeNotificationService::respondBeforeReplying(const QString& action) {
    server_->respondBeforeReplying(action);
}

std::vector<NotifyCall> FakeNotificationServer::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int FakeNotificationServer::capabilityQueries() const {
    std::lock_guard lock(mutex_);
    return capabilityQueries_;
}

// Applies to the next Notify() only. A filled action is sent as ActionInvoked, an empty one as
// NotificationClosed.
void FakeNotificationServer::respondBeforeReplying(const QString& action) {
    std::lock_guard lock(mutex_);
    early_ = action;
}

QStringList FakeNotificationServer::GetCapabilities() {
    std::lock_guard lock(mutex_);
    ++capabilityQueries_;
    return capabilities_;
}

// With 3 as the last number given, replacing 2 returns 2 again, while 0 or an unknown 9 gets the
// new number 4.
uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout) {
    std::lock_guard lock(mutex_);
    // A replaced notification keeps its number.
    uint id = replacesId != 0 && replacesId <= lastId_ ? replacesId : ++lastId_;
    calls_.push_back(
        NotifyCall{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    if (early_) {
        // The signal goes out first, so the caller meets it before the number it belongs to.
        QDBusMessage signal = early_->isEmpty()
                                  ? QDBusMessage::createSignal(objectPath, serviceName,
                                                               QStringLiteral("NotificationClosed"))
                                  : QDBusMessage::createSignal(objectPath, serviceName,
                                                               QStringLiteral("ActionInvoked"));
        if (early_->isEmpty()) {
            signal << id << 2u;
        } else {
            signal << id << *early_;
        }
        early_.reset();
        // Stops QtDBus from replying with the return value, so the reply can be sent by hand after
        // the signal; the value returned below is then unused.
        setDelayedReply(true);
        connection().send(signal);
        connection().send(message().createReply(id));
    }
    return id;
}

// Accepts the request but neither records it nor sends a signal; a test announces the closing with
// FakeNotificationService::close().
void FakeNotificationServer::CloseNotification(uint /*id*/) {}

}  // namespace corvane::testing
