/*
 * Plays the tray's watcher on the session bus and lets a test question the item that registered.
 * After start() has exported the watcher and claimed its name, registrations arrive as slot calls
 * and are kept with their sender. A test then reads the item through itemProperty() or call(), and
 * after listen() the item's signals collect in signals_, where signalsNamed() finds them.
 */
#include "FakeStatusNotifierHost.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>

#include <atomic>

#include "support/core/Fakes.h"

namespace corvane::testing {

namespace {

const QString fakeWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString fakeWatcherPath = QStringLiteral("/StatusNotifierWatcher");

QString fakeHostConnectionName() {
    // Qt hands back the existing connection when a name is reused, so each host in the process
    // takes a fresh number: the first name ends in 1, the second in 2.
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-status-notifier-host-%1").arg(++counter);
}

}  // namespace

void FakeStatusNotifierWatcherObject::RegisterStatusNotifierItem(const QString& service) {
    // message() is only meaningful while a D-Bus call is being handled, so a direct C++ call
    // records an empty sender.
    const QString sender = calledFromDBus() ? message().service() : QString();
    registrations.emplace_back(service, sender);
    items_.append(service);
    Q_EMIT StatusNotifierItemRegistered(service);
}

void FakeStatusNotifierWatcherObject::drop(const QString& item) {
    // Takes out every entry equal to the item, even if it registered twice, and sends one signal;
    // registrations keeps its record.
    items_.removeAll(item);
    Q_EMIT StatusNotifierItemUnregistered(item);
}

void FakeStatusNotifierWatcherObject::RegisterStatusNotifierHost(const QString&) {
    Q_EMIT StatusNotifierHostRegistered();
}

FakeStatusNotifierHost::FakeStatusNotifierHost()
    : connectionName_(fakeHostConnectionName()),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)) {}

FakeStatusNotifierHost::~FakeStatusNotifierHost() {
    // Giving back the name and the object needs the connection, so this comes before it is
    // dropped.
    stop();
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool FakeStatusNotifierHost::start() {
    if (!bus_.isConnected()) {
        return false;
    }
    // The object is exported before the name is claimed, so whoever sees the name appear finds the
    // watcher there. If the export fails, && leaves the name unrequested.
    started_ =
        bus_.registerObject(fakeWatcherPath, &watcher_,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) &&
        bus_.registerService(fakeWatcherService);
    return started_;
}

void FakeStatusNotifierHost::stop() {
    if (!started_) {
        return;
    }
    bus_.unregisterService(fakeWatcherService);
    bus_.unregisterObject(fakeWatcherPath);
    watcher_.registrations.clear();
    started_ = false;
}

QDBusMessage FakeStatusNotifierHost::call(const QString& service, const QString& path,
                                          const QString& interface, const QString& method,
                                          const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = bus_.asyncCall(message);
    spinUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

std::optional<QVariant> FakeStatusNotifierHost::itemProperty(const QString& service,
                                                             const QString& name) {
    const QDBusMessage reply =
        call(service, QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.kde.StatusNotifierItem"), name});
    // An error reply is a message as well, so failure shows in its type.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // Get answers with a D-Bus variant, which is unwrapped here to reach the property's own value.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

void FakeStatusNotifierHost::listen(const QString& service) {
    for (const char* member :
         {"NewIcon", "NewTitle", "NewToolTip", "NewStatus", "XAyatanaNewLabel"}) {
        // The slot takes the whole message, so it serves all five signals whatever their arguments
        // and keeps the member name that signalsNamed() compares.
        bus_.connect(service, QStringLiteral("/StatusNotifierItem"),
                     QStringLiteral("org.kde.StatusNotifierItem"), QString::fromLatin1(member),
                     this, SLOT(record(QDBusMessage)));
    }
}

void FakeStatusNotifierHost::record(const QDBusMessage& message) {
    signals_.push_back(message);
}

std::vector<QDBusMessage> FakeStatusNotifierHost::signalsNamed(const QString& member) const {
    std::vector<QDBusMessage> named;
    for (const QDBusMessage& message : signals_) {
        if (message.member() == member) {
            named.push_back(message);
        }
    }
    return named;
}

}  // namespace corvane::testing
