// The logind sleep watcher on the test session's bus, where a connection of the test owns
// logind's name and sends its signal.

#include "corvane/platform/SleepWatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

#include "support/core/Fakes.h"

namespace corvane::testing {
namespace {

void prepareForSleep(QDBusConnection& from, bool start) {
    auto message = QDBusMessage::createSignal(
        LogindSleepWatcher::path, LogindSleepWatcher::interface, QStringLiteral("PrepareForSleep"));
    message << start;
    ASSERT_TRUE(from.send(message));
}

TEST(SleepWatcherTest, LogindsSignalTellsSleepAndWake) {
    // The test owns logind's name on the bus: only on the private bus of scripts/test-session.
    if (qEnvironmentVariable("CORVANE_TEST_SESSION_BUS") != QLatin1String("1") ||
        !QDBusConnection::sessionBus().isConnected()) {
        CORVANE_SKIP_WITHOUT("needs the private session bus of scripts/test-session");
    }
    QDBusConnection logind =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
    QDBusConnection impostor =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    ASSERT_TRUE(logind.registerService(LogindSleepWatcher::service));

    LogindSleepWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.watching());
    QSignalSpy sleeps(&watcher, &SleepWatcher::willSleep);
    QSignalSpy wakes(&watcher, &SleepWatcher::didWake);

    prepareForSleep(logind, true);
    ASSERT_TRUE(spinUntil([&] { return sleeps.count() == 1; }));
    EXPECT_EQ(wakes.count(), 0);

    // The same signal from a connection that does not own logind's name is not logind's.
    prepareForSleep(impostor, false);
    prepareForSleep(logind, false);
    ASSERT_TRUE(spinUntil([&] { return wakes.count() >= 1; }));
    deliverPosted();
    EXPECT_EQ(wakes.count(), 1);
    EXPECT_EQ(sleeps.count(), 1);

    logind.unregisterService(LogindSleepWatcher::service);
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST(SleepWatcherTest, WithoutABusNothingIsWatched) {
    LogindSleepWatcher watcher(QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_FALSE(watcher.watching());
}

}  // namespace
}  // namespace corvane::testing
