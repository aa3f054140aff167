// The notifier over the real freedesktop layer, against a fake notification service on the private
// session bus of scripts/test-session.
#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/Notifier.h"
#include "corvane/platform/DesktopNotifications.h"
#include "support/core/FakeNotificationService.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using fernhold::FiringAlert;
using fernhold::Instant;
using fernhold::RuleKind;
using fernhold::Severity;
using testing::FakeNotificationService;
using testing::NotifyCall;
using testing::spinUntil;

// Each post in these tests goes out under this project, and the snooze callback has to hand back
// the same UUID.
const QUuid busProjectId =
    QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"));
// 2027-01-15 14:05:30 UTC.
const Instant busStarted = Instant(std::chrono::seconds(1'799'935'530));

// "actions" and "body-markup" are the two entries whose absence changes what is sent: the last row
// of NotifyArguments leaves them out and expects no actions and an unescaped body.
const QStringList fullCapabilities = {"actions", "body", "body-markup", "sound"};
// The protocol takes actions as one flat list of key and label in turn, so these six strings are
// three actions. "default" is the click on the notification itself, which shows no button and so
// has an empty label.
const QStringList alertActions = {"default", "", "snooze", "Snooze 24 h", "open", "Open"};

// Tests call start() themselves rather than finding everything ready after SetUp, because the
// service's capabilities, or there being no service at all, belong to the case under test.
class NotifierBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The body gives the start time in local time. With UTC in force, busStarted (14:05:30)
        // reads "2:05 PM" on each machine; tzset() makes the C library take over the changed
        // variable.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    void SetUp() override {
        // Only the exact value "1" lets a test run. An unset variable reads as an empty string and
        // takes the skip path, before any fake service is created.
        if (qEnvironmentVariable("CORVANE_TEST_SESSION_BUS") != QLatin1String("1")) {
            CORVANE_SKIP_WITHOUT("needs the private session bus of scripts/test-session");
        }
    }

    /// Starts the service (before the notifier, as on a desktop) and the notifier over it.
    void start(const std::optional<QStringList>& capabilities) {
        // With nullopt no service is created and the pointer stays null. postAndWait() reads from
        // it, so such a test has to create a service before calling that.
        if (capabilities) {
            service = std::make_unique<FakeNotificationService>(*capabilities);
            ASSERT_TRUE(service->registered());
        }
        desktop = std::make_shared<FreedesktopNotifications>();
        notifier = std::make_unique<Notifier>(desktop, clock);
        notifier->setUp();
        // The callbacks only record what arrives, so a test can wait on snoozed and opened while
        // the signals travel over the bus.
        notifier->onSnooze = [this](const QUuid& project, const std::string& alert) {
            snoozed.emplace_back(project, alert);
        };
        notifier->onOpen = [this] { ++opened; };
    }

    /// Posts and waits until the service has seen the call.
    NotifyCall postAndWait(const FiringAlert& alert, const QString& projectName,
                           ServerEnvironment environment) {
        // Counted before posting, so the wait is for this call and not an earlier one: with one
        // call already seen, it ends when there are two.
        const std::size_t before = service->calls().size();
        notifier->post(alert, busProjectId, projectName, environment);
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(spinUntil([&] { return service->calls().size() > before; }));
        auto calls = service->calls();
        // If the wait ran out with nothing received, an empty call goes back and the caller's
        // comparisons fail, instead of back() being taken of an empty list.
        return calls.empty() ? NotifyCall{} : calls.back();
    }

    std::shared_ptr<testing::ManualClock> clock =
        std::make_shared<testing::ManualClock>(busStarted);
    std::unique_ptr<FakeNotificationService> service;
    std::shared_ptr<FreedesktopNotifications> desktop;
    std::unique_ptr<Notifier> notifier;
    std::vector<std::pair<QUuid, std::string>> snoozed;
    int opened = 0;
};

// Compares every argument of the Notify call as the service receives it, after the notifier and
// the desktop layer have both had their part in it.
TEST_F(NotifierBusTest, NotifyArguments) {
    struct Row {
        const char* what;
        QStringList capabilities;
        FiringAlert alert;
        QString projectName;
        ServerEnvironment environment;
        QString summary;
        QString body;
        QStringList actions;
        uchar urgency;
        QString sound;
    };
    const Row rows[] = {
        {"critical alert",
         fullCapabilities,
         {"serverDown:42", RuleKind::serverDown, Severity::critical, "web-1 is off", busStarted},
         "Shop",
         ServerEnvironment::production,
         "web-1 is off",
         QString::fromUtf8("Shop \u00b7 PROD\nStarted 2:05 PM. Rule: Server down."),
         alertActions,
         2,
         "dialog-warning"},
        {"warning alert",
         fullCapabilities,
         {"memory:7", RuleKind::memory, Severity::warning, "db-1 memory above 90%", busStarted},
         "Shop",
         ServerEnvironment::none,
         "db-1 memory above 90%",
         "Shop\nStarted 2:05 PM. Rule: Memory.",
         alertActions,
         1,
         "message-new-instant"},
        // The body is read as markup: names from the API and the user are escaped there. The
        // summary is plain text in the protocol and goes as it is.
        {"markup in names",
         fullCapabilities,
         {"failedService:7", RuleKind::failedService, Severity::warning, "<b>db</b> & co",
          busStarted},
         "R&D <Lab>",
         ServerEnvironment::staging,
         "<b>db</b> & co",
         QString::fromUtf8(
             "R&amp;D &lt;Lab&gt; \u00b7 STAGING\nStarted 2:05 PM. Rule: Failed service."),
         alertActions,
         1,
         "message-new-instant"},
        // A service that shows neither buttons nor markup: plain body, no actions.
        {"no actions, no markup",
         {"body"},
         {"serverDown:42", RuleKind::serverDown, Severity::critical, "web<1> & co", busStarted},
         "R&D <Lab>",
         ServerEnvironment::none,
         "web<1> & co",
         "R&D <Lab>\nStarted 2:05 PM. Rule: Server down.",
         {},
         2,
         "dialog-warning"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // start() builds the new fake before its assignment lets go of the old one. Without this
        // reset two services would exist at the same time from the second row on, while start()
        // asserts that the new one got registered.
        service.reset();
        start(row.capabilities);
        const NotifyCall call = postAndWait(row.alert, row.projectName, row.environment);
        EXPECT_EQ(call.appName, "Corvane");
        // Zero asks for a new notification in the protocol. Each row has a notifier of its own, so
        // there is nothing earlier to replace.
        EXPECT_EQ(call.replacesId, 0u);
        EXPECT_EQ(call.appIcon, "");
        EXPECT_EQ(call.summary, row.summary);
        EXPECT_EQ(call.body, row.body);
        EXPECT_EQ(call.actions, row.actions);
        // The specification wants the urgency as a byte. The type is checked apart from the
        // number, because value<uchar>() would also convert an int holding 2 and hide the
        // difference.
        EXPECT_EQ(call.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());
        EXPECT_EQ(call.hints.value("urgency").value<uchar>(), row.urgency);
        EXPECT_EQ(call.hints.value("sound-name").toString(), row.sound);
        // In the protocol -1 leaves the time on screen to the service, where 0 would mean that it
        // never expires.
        EXPECT_EQ(call.expireTimeout, -1);
    }
}

// The service's signal carries just a notification id and an action key. The project and alert
// given to onSnooze therefore have to be found again from the id under which they were posted.
TEST_F(NotifierBusTest, ActionsReachTheCallbacks) {
    start(fullCapabilities);
    const NotifyCall first = postAndWait(
        {"serverDown:42", RuleKind::serverDown, Severity::critical, "web-1 is off", busStarted},
        "Shop", ServerEnvironment::none);
    const NotifyCall second =
        postAndWait({"memory:7", RuleKind::memory, Severity::warning, "db-1", busStarted}, "Shop",
                    ServerEnvironment::none);
    // Were the ids equal, the steps below could not tell an action on the first alert from one on
    // the second.
    ASSERT_NE(first.id, second.id);

    service->invokeAction(first.id, "snooze");
    ASSERT_TRUE(spinUntil([&] { return !snoozed.empty(); }));
    EXPECT_EQ(snoozed.front(), std::make_pair(busProjectId, std::string("serverDown:42")));
    EXPECT_EQ(opened, 0);

    // A click and the Open button both end in onOpen. The second notification has not been closed,
    // so it may answer more than once and the count goes from 1 to 2.
    service->invokeAction(second.id, "default");
    ASSERT_TRUE(spinUntil([&] { return opened == 1; }));
    service->invokeAction(second.id, "open");
    ASSERT_TRUE(spinUntil([&] { return opened == 2; }));
    EXPECT_EQ(snoozed.size(), 1u);

    // Signals arrive in the order sent: once the last one is handled, the ones before it were.
    // Another program's notification, and ours after it was closed, are none of ours.
    service->invokeAction(first.id + second.id + 100, "snooze");
    // Closing ends the link between this id and its alert, so the same snooze that worked above
    // must now leave snoozed at one entry.
    service->close(first.id);
    service->invokeAction(first.id, "snooze");
    service->invokeAction(second.id, "open");
    ASSERT_TRUE(spinUntil([&] { return opened == 3; }));
    EXPECT_EQ(snoozed.size(), 1u);
}

TEST_F(NotifierBusTest, WithoutAServicePostingDoesNothing) {
    start(std::nullopt);
    notifier->post({"serverDown:42", RuleKind::serverDown, Severity::critical, "lost", busStarted},
                   busProjectId, "Shop", ServerEnvironment::none);
    // No service can confirm the outcome, so the test waits for the layer to finish its attempt.
    // Starting the service earlier could let it receive "lost" after all.
    ASSERT_TRUE(spinUntil([&] { return !desktop->busy(); }));

    // A service that starts later gets the next notification, and only that one.
    service = std::make_unique<FakeNotificationService>(fullCapabilities);
    ASSERT_TRUE(service->registered());
    const NotifyCall call =
        postAndWait({"memory:7", RuleKind::memory, Severity::warning, "shown", busStarted}, "Shop",
                    ServerEnvironment::none);
    EXPECT_EQ(call.summary, "shown");
    // Waiting for the layer to go idle again gives a late second call the chance to show up before
    // the count; a "lost" sent after all would make it 2.
    ASSERT_TRUE(spinUntil([&] { return !desktop->busy(); }));
    EXPECT_EQ(service->calls().size(), 1u);
}

}  // namespace
}  // namespace corvane
