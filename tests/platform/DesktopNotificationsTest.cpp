// The freedesktop layer against a fake notification service on the private session bus of
// scripts/test-session.
#include "corvane/platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

#include <memory>
#include <vector>

#include "support/core/FakeNotificationService.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using testing::FakeNotificationService;
using testing::NotifyCall;
using testing::spinUntil;

const QStringList withActions = {"actions", "body"};

DesktopNotification notification(const QString& identifier, const QString& title,
                                 const QString& category = "alert") {
    DesktopNotification n;
    n.identifier = identifier;
    n.title = title;
    n.body = "body";
    n.category = category;
    n.userInfo = {{"id", identifier}};
    return n;
}

class DesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("CORVANE_TEST_SESSION_BUS") != QLatin1String("1")) {
            CORVANE_SKIP_WITHOUT("needs the private session bus of scripts/test-session");
        }
        service = std::make_unique<FakeNotificationService>(withActions);
        ASSERT_TRUE(service->registered());
        desktop = std::make_unique<FreedesktopNotifications>();
        desktop->setCategories({NotificationCategory{"alert", {{"snooze", "Snooze"}}}});
    }

    /// The service's calls once every post has been answered.
    std::vector<NotifyCall> settledCalls() {
        EXPECT_TRUE(spinUntil([&] { return !desktop->busy(); }));
        return service->calls();
    }

    std::unique_ptr<FakeNotificationService> service;
    std::unique_ptr<FreedesktopNotifications> desktop;
};

TEST_F(DesktopNotificationsTest, PostsBeforeTheCapabilitiesAreKnownAllArriveInOrder) {
    desktop->post(notification("x", "one"));
    desktop->post(notification("y", "two"));
    desktop->post(notification("z", "three", "unknown"));
    const auto calls = settledCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].summary, "one");
    EXPECT_EQ(calls[1].summary, "two");
    EXPECT_EQ(calls[2].summary, "three");
    EXPECT_EQ(calls[0].actions, (QStringList{"default", "", "snooze", "Snooze"}));
    // A category nobody registered offers no buttons.
    EXPECT_EQ(calls[2].actions, QStringList{});
}

TEST_F(DesktopNotificationsTest, SameIdentifierReplacesTheEarlierNotification) {
    desktop->post(notification("a", "a1"));
    auto calls = settledCalls();
    ASSERT_EQ(calls.size(), 1u);
    const uint first = calls[0].id;

    desktop->post(notification("a", "a2"));
    desktop->post(notification("b", "b1"));
    calls = settledCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].summary, "a2");
    EXPECT_EQ(calls[1].replacesId, first);
    EXPECT_EQ(calls[2].replacesId, 0u);

    // Posted again while the first call is unanswered: the newest waits for its number and
    // replaces it; the one in between is superseded.
    desktop->post(notification("c", "c1"));
    desktop->post(notification("c", "c2"));
    desktop->post(notification("c", "c3"));
    calls = settledCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3].summary, "c1");
    EXPECT_EQ(calls[4].summary, "c3");
    EXPECT_EQ(calls[4].replacesId, calls[3].id);

    // Once the service closed it, the next post is a new notification.
    service->close(first);
    QSignalSpy responded(desktop.get(), &DesktopNotifications::responded);
    service->invokeAction(calls[2].id, "snooze");  // handled after the close
    ASSERT_TRUE(spinUntil([&] { return responded.count() == 1; }));
    desktop->post(notification("a", "a3"));
    calls = settledCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[5].replacesId, 0u);
}

TEST_F(DesktopNotificationsTest, ResponsesCarryTheNotificationsUserInfo) {
    QSignalSpy responded(desktop.get(), &DesktopNotifications::responded);
    desktop->post(notification("a", "a1"));
    desktop->post(notification("b", "b1"));
    const auto calls = settledCalls();
    ASSERT_EQ(calls.size(), 2u);

    service->invokeAction(calls[1].id, "snooze");
    service->invokeAction(calls[0].id, "default");
    ASSERT_TRUE(spinUntil([&] { return responded.count() == 2; }));
    EXPECT_EQ(responded[0][0].toString(), "snooze");
    EXPECT_EQ(responded[0][1].toMap(), (QVariantMap{{"id", "b"}}));
    EXPECT_EQ(responded[1][0].toString(), "default");
    EXPECT_EQ(responded[1][1].toMap(), (QVariantMap{{"id", "a"}}));
}

TEST_F(DesktopNotificationsTest, ALateWordOfAnEarlierOwnerChangeKeepsTheNotifications) {
    QSignalSpy responded(desktop.get(), &DesktopNotifications::responded);
    desktop->post(notification("a", "a1"));
    const auto calls = settledCalls();
    ASSERT_EQ(calls.size(), 1u);
    // A bus connection may deliver the end of an earlier service after we met the present one.
    QMetaObject::invokeMethod(desktop.get(), "onOwnerChanged",
                              Q_ARG(QString, FreedesktopNotifications::service),
                              Q_ARG(QString, QStringLiteral(":1.9999")), Q_ARG(QString, QString()));
    service->invokeAction(calls[0].id, "snooze");
    ASSERT_TRUE(spinUntil([&] { return responded.count() == 1; }));
    EXPECT_EQ(responded[0][1].toMap(), (QVariantMap{{"id", "a"}}));
}

TEST_F(DesktopNotificationsTest, AnotherServiceIsAskedAgainAndItsNumbersStartAfresh) {
    desktop->post(notification("a", "a1"));
    ASSERT_EQ(settledCalls().size(), 1u);

    // Wait until the handover is seen on this connection: the layer's watcher saw both changes
    // before this one's last.
    QString owner = "unset";
    QDBusServiceWatcher watcher(FreedesktopNotifications::service, QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(
        &watcher, &QDBusServiceWatcher::serviceOwnerChanged,
        [&](const QString&, const QString&, const QString& newOwner) { owner = newOwner; });
    service.reset();
    service = std::make_unique<FakeNotificationService>(QStringList{"body"});
    ASSERT_TRUE(service->registered());
    ASSERT_TRUE(spinUntil([&] { return owner != "unset" && !owner.isEmpty(); }));

    desktop->post(notification("a", "a2"));
    const auto calls = settledCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].actions, QStringList{});
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(service->capabilityQueries(), 1);
}

TEST_F(DesktopNotificationsTest, AResponseTheServiceReportsBeforeItsReplyReachesTheNotification) {
    // The service's signal is sent ahead of its reply to Notify, as a busy application meets it
    // when the reply is handed on through a queue the signal overtakes.
    QSignalSpy responded(desktop.get(), &DesktopNotifications::responded);
    service->respondBeforeReplying("snooze");
    desktop->post(notification("a", "a1"));
    ASSERT_TRUE(spinUntil([&] { return responded.count() == 1; }));
    EXPECT_EQ(responded[0][0].toString(), "snooze");
    EXPECT_EQ(responded[0][1].toMap(), (QVariantMap{{"id", "a"}}));

    // Closed before the reply: the next post of the same identifier replaces nothing.
    service->respondBeforeReplying(QString());
    desktop->post(notification("b", "b1"));
    ASSERT_EQ(settledCalls().size(), 2u);
    desktop->post(notification("b", "b2"));
    const auto calls = settledCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].replacesId, 0u);
    EXPECT_EQ(responded.count(), 1);
}

TEST_F(DesktopNotificationsTest, SignalsOfAProgramThatIsNotTheServiceAreIgnored) {
    QSignalSpy responded(desktop.get(), &DesktopNotifications::responded);
    desktop->post(notification("a", "a1"));
    const auto calls = settledCalls();
    ASSERT_EQ(calls.size(), 1u);

    // Another program sends the service's signals about our number, then leaves. Its departure
    // reaches this connection after everything it sent.
    const QString name = QStringLiteral("impostor");
    bool gone = false;
    std::unique_ptr<QDBusServiceWatcher> watcher;
    {
        // The connection closes once the last handle on it is gone.
        QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        ASSERT_TRUE(impostor.isConnected());
        watcher = std::make_unique<QDBusServiceWatcher>(
            impostor.baseService(), QDBusConnection::sessionBus(),
            QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceUnregistered,
                         [&] { gone = true; });
        auto action = QDBusMessage::createSignal(FreedesktopNotifications::path,
                                                 FreedesktopNotifications::interface,
                                                 QStringLiteral("ActionInvoked"));
        action << calls[0].id << QStringLiteral("snooze");
        auto closed = QDBusMessage::createSignal(FreedesktopNotifications::path,
                                                 FreedesktopNotifications::interface,
                                                 QStringLiteral("NotificationClosed"));
        closed << calls[0].id << 2u;
        ASSERT_TRUE(impostor.send(action));
        ASSERT_TRUE(impostor.send(closed));
        // Answered only once the bus has passed on both signals.
        impostor.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }
    QDBusConnection::disconnectFromBus(name);
    ASSERT_TRUE(spinUntil([&] { return gone; }));
    EXPECT_EQ(responded.count(), 0);

    // The notification is still ours and shown: the service's own click reaches it.
    service->invokeAction(calls[0].id, "snooze");
    ASSERT_TRUE(spinUntil([&] { return responded.count() == 1; }));
    EXPECT_EQ(responded[0][1].toMap(), (QVariantMap{{"id", "a"}}));
}

}  // namespace
}  // namespace corvane
