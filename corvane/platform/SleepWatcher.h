#pragma once

#include <QDBusConnection>
#include <QObject>

namespace corvane {

/// Tells when the computer is about to sleep and when it woke up. Main thread only.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SleepWatcher() override = default;

Q_SIGNALS:
    /// The computer is about to sleep.
    void willSleep();
    /// The computer woke up.
    void didWake();
};

/// The watcher over logind: its PrepareForSleep signal on the system bus (true before sleeping,
/// false after waking). Without a system bus or logind nothing is ever reported, so the computer
/// never counts as asleep.
class LogindSleepWatcher final : public SleepWatcher {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.login1");
    static inline const QString path = QStringLiteral("/org/freedesktop/login1");
    static inline const QString interface = QStringLiteral("org.freedesktop.login1.Manager");

    explicit LogindSleepWatcher(QDBusConnection bus = QDBusConnection::systemBus(),
                                QObject* parent = nullptr);

    /// True when the signal is subscribed on a connected bus.
    bool watching() const { return watching_; }

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    bool watching_ = false;
};

}  // namespace corvane
