#pragma once

// A StatusNotifierWatcher and a tray host on the session bus, for tests of the tray item that run
// inside a private session (scripts/test-session). Both live on the test's thread on a bus
// connection of their own; every call they make is asynchronous and awaited by spinning the event
// loop, so the item under test, on the same thread, can answer.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace corvane::testing {

/// The watcher object as exported on the bus.
class FakeStatusNotifierWatcherObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    /// Every registration as (argument, sender).
    std::vector<std::pair<QString, QString>> registrations;

    /// Takes an item out of the panel and says so, as a host does when the item's program quits
    /// or (GNOME's extension) when it gives up on setting the item up.
    void drop(const QString& item);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

class FakeStatusNotifierHost final : public QObject {
    Q_OBJECT

public:
    FakeStatusNotifierHost();
    ~FakeStatusNotifierHost() override;

    /// Takes the watcher's name; false when the bus or the name is not to be had.
    bool start();
    /// Gives the name back and forgets the registrations, as a watcher that quits.
    void stop();

    const std::vector<std::pair<QString, QString>>& registrations() const {
        return watcher_.registrations;
    }
    /// Takes the item out of the panel, with the watcher's signal.
    void drop(const QString& item) { watcher_.drop(item); }

    /// A property of the item `service` at /StatusNotifierItem; none when the call failed.
    std::optional<QVariant> itemProperty(const QString& service, const QString& name);
    /// Calls a method and waits for the answer.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments);

    /// Starts recording the signals the item `service` sends.
    void listen(const QString& service);
    /// The recorded signals, by member name.
    std::vector<QDBusMessage> signalsNamed(const QString& member) const;
    void forgetSignals() { signals_.clear(); }

private Q_SLOTS:
    void record(const QDBusMessage& message);

private:
    QString connectionName_;
    QDBusConnection bus_;
    FakeStatusNotifierWatcherObject watcher_;
    bool started_ = false;
    std::vector<QDBusMessage> signals_;
};

}  // namespace corvane::testing
