#include "corvane/platform/SleepWatcher.h"

namespace corvane {

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection bus, QObject* parent)
    : SleepWatcher(parent) {
    // Subscribing is only a match rule on the bus: no call waits for logind, and a logind that
    // starts later is heard all the same.
    if (bus.isConnected()) {
        watching_ = bus.connect(service, path, interface, QStringLiteral("PrepareForSleep"), this,
                                SLOT(onPrepareForSleep(bool)));
    }
}

void LogindSleepWatcher::onPrepareForSleep(bool start) {
    if (start) {
        Q_EMIT willSleep();
    } else {
        Q_EMIT didWake();
    }
}

}  // namespace corvane
