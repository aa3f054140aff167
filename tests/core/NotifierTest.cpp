/*
 * Checks what the notifier hands to the desktop layer and what it makes of the responses, over a
 * fake that records posts and plays responses back, so nothing here waits on a bus. The fixture
 * runs setUp() and sets both callbacks before each test. Outwards, post() and preview() end as
 * entries in desktop->posted, which the tests compare field by field. Inwards, respond() passes an
 * action name with a userInfo map, and the notifier turns them into onSnooze or onOpen. That map
 * joins the two directions: the project and alert written into it at posting are what a response
 * is read from.
 */
#include "corvane/core/Notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/core/FakeDesktopNotifications.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using fernhold::FiringAlert;
using fernhold::Instant;
using fernhold::RuleKind;
using fernhold::Severity;
using namespace std::chrono_literals;

const QUuid notifierProject =
    QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"));
// Identifiers and userInfo carry the project in upper case and without braces. QUuid::toString()
// gives lower case in braces by default, so the expected text is spelled out instead of being
// taken from notifierProject.
const QString notifierProjectText = QStringLiteral("6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B");
// 2027-01-15 14:05:30 UTC.
const Instant notifierStarted = Instant(std::chrono::seconds(1'799'935'530));

class NotifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The body's time is local; these tests read it in UTC.
        setenv("TZ", "UTC", 1);
        // Without this call the C library may go on using the zone it had already read; under UTC
        // the start at 14:05:30 becomes "2:05 PM".
        tzset();
    }

    void SetUp() override {
        // Each test begins with the category already registered once. The last test relies on this
        // when it calls setUp() a second time.
        notifier.setUp();
        notifier.onSnooze = [this](const QUuid& project, const std::string& alert) {
            snoozed.emplace_back(project, alert);
        };
        notifier.onOpen = [this] { ++opened; };
    }

    std::shared_ptr<testing::FakeDesktopNotifications> desktop =
        std::make_shared<testing::FakeDesktopNotifications>();
    std::shared_ptr<testing::ManualClock> clock =
        std::make_shared<testing::ManualClock>(notifierStarted);
    // Members are initialised in the order they are declared, so desktop and clock have to stay
    // above the notifier that is built from them.
    Notifier notifier{desktop, clock};
    std::vector<std::pair<QUuid, std::string>> snoozed;
    int opened = 0;
};

// The whole list is compared, so a further category or button fails the test as well as a missing
// one. The plain click is no button and is not part of the category.
TEST_F(NotifierTest, SetUpRegistersTheAlertCategoryAlone) {
    const QList<NotificationCategory> expected = {NotificationCategory{
        "alert",
        {NotificationAction{"snooze", "Snooze 24 h"}, NotificationAction{"open", "Open"}}}};
    EXPECT_EQ(desktop->categories, expected);
}

TEST_F(NotifierTest, PostedContent) {
    struct Row {
        FiringAlert alert;
        QString projectName;
        ServerEnvironment environment;
        DesktopNotification expected;
    };
    // The second alert starts an hour later and expects "3:05 PM" although the clock still stands
    // at 14:05:30: the time shown is the alert's own. Only critical severity sets the critical
    // flag, warning and info both leave it off. "R&D <Lab>" stays unescaped at this level, since
    // markup is a matter for the layer below.
    const Row rows[] = {
        {{"serverDown:42", RuleKind::serverDown, Severity::critical, "web-1 is off",
          notifierStarted},
         "Shop",
         ServerEnvironment::production,
         {notifierProjectText + "|serverDown:42", "web-1 is off",
          QString::fromUtf8("Shop \u00b7 PROD"), "Started 2:05 PM. Rule: Server down.", true,
          "alert", QVariantMap{{"project", notifierProjectText}, {"alert", "serverDown:42"}}}},
        {{"memory:7", RuleKind::memory, Severity::warning, "db-1 memory above 90%",
          notifierStarted + 1h},
         "Shop",
         ServerEnvironment::staging,
         {notifierProjectText + "|memory:7", "db-1 memory above 90%",
          QString::fromUtf8("Shop \u00b7 STAGING"), "Started 3:05 PM. Rule: Memory.", false,
          "alert", QVariantMap{{"project", notifierProjectText}, {"alert", "memory:7"}}}},
        // No server, no environment: the bare project name.
        {{"budget", RuleKind::budget, Severity::info, "Forecast is above budget", notifierStarted},
         "R&D <Lab>",
         ServerEnvironment::none,
         {notifierProjectText + "|budget", "Forecast is above budget", "R&D <Lab>",
          "Started 2:05 PM. Rule: Budget.", false, "alert",
          QVariantMap{{"project", notifierProjectText}, {"alert", "budget"}}}},
    };
    for (const auto& row : rows) {
        // The fake keeps adding to its list, so it is emptied for each row to make front() this
        // row's post.
        desktop->posted.clear();
        notifier.post(row.alert, notifierProject, row.projectName, row.environment);
        // Fatal, because front() of an empty list must not be read.
        ASSERT_EQ(desktop->posted.size(), 1u);
        const auto& posted = desktop->posted.front();
        EXPECT_EQ(posted.identifier, row.expected.identifier);
        EXPECT_EQ(posted.title, row.expected.title);
        EXPECT_EQ(posted.subtitle, row.expected.subtitle);
        EXPECT_EQ(posted.body, row.expected.body);
        EXPECT_EQ(posted.critical, row.expected.critical);
        EXPECT_EQ(posted.category, row.expected.category);
        EXPECT_EQ(posted.userInfo, row.expected.userInfo);
    }
}

TEST_F(NotifierTest, PreviewOfEveryKind) {
    struct Row {
        RuleKind kind;
        const char* title;
        const char* ruleTitle;
        bool critical;
    };
    const Row rows[] = {
        {RuleKind::serverDown, "web-1 is off", "Server down", true},
        {RuleKind::sustainedCPU, "web-1 CPU above 85% for 10 min", "Sustained CPU", false},
        {RuleKind::storageBox, "backups is 91% full", "Storage Box filling", true},
        {RuleKind::trafficQuota, "web-1 used 82% of its included traffic", "Traffic quota", false},
        {RuleKind::diskIO, "db-1 disk I/O above 3\u00d7 its 7-day median", "Disk I/O anomaly",
         false},
        {RuleKind::budget, "Forecast is above your monthly budget", "Budget", false},
        {RuleKind::unexpectedChange, "New server web-2", "Unexpected change", false},
        {RuleKind::diskSpace, "web-1: / is 92% full", "Disk space", false},
        {RuleKind::memory, "web-1 memory above 90% for 10 min", "Memory", false},
        {RuleKind::container, "web-1: app-worker restarted 14 times in the last hour",
         "Docker containers", false},
        {RuleKind::failedService, "web-1: nginx.service failed", "Failed service", false},
        {RuleKind::rebootRequired, "web-1 needs a reboot to finish updates", "Reboot required",
         false},
        {RuleKind::agentUnreachable, "web-1 is running, but its agent does not answer",
         "Agent not answering", false},
    };
    // Ties the table to the list of rule kinds: when a kind is added there, this fails until the
    // table has as many rows.
    ASSERT_EQ(std::size(rows), fernhold::allRuleKinds.size());
    // setUp() has run by now, so setting up does not count as a request; the flag is expected to
    // turn true only through the previews below.
    EXPECT_FALSE(notifier.requested());
    for (const auto& row : rows) {
        desktop->posted.clear();
        // A preview is given no environment, hence the bare project name expected as the subtitle.
        notifier.preview(row.kind, notifierProject, "Shop");
        ASSERT_EQ(desktop->posted.size(), 1u);
        const auto& posted = desktop->posted.front();
        EXPECT_EQ(posted.title, QString::fromUtf8(row.title));
        EXPECT_EQ(posted.subtitle, "Shop");
        // No start time is passed in either. The expected 2:05 PM is the time at which the
        // fixture's clock stands.
        EXPECT_EQ(posted.body, QStringLiteral("Started 2:05 PM. Rule: %1.").arg(row.ruleTitle));
        EXPECT_EQ(posted.critical, row.critical) << row.title;
        const QString alertId = posted.userInfo.value("alert").toString();
        // Only the prefix, "preview:", the kind's raw value and a colon, is fixed. What follows
        // differs from one preview to the next, as the next test shows, so it is not compared.
        EXPECT_TRUE(alertId.startsWith(
            QStringLiteral("preview:%1:").arg(QString::fromUtf8(fernhold::rawValue(row.kind)))))
            << alertId.toStdString();
        // The identifier has to be built from the same alert id as userInfo, changing part
        // included.
        EXPECT_EQ(posted.identifier, notifierProjectText + "|" + alertId);
    }
    EXPECT_TRUE(notifier.requested());
}

// A notification replaces another when both have the same identifier. The fake keeps all four
// posts, so replacing shows only as equal identifiers. The test does not move the clock between
// the two previews, so the time alone could not keep them apart.
TEST_F(NotifierTest, TwoPreviewsAreTwoNotificationsAndTwoPostsOfAnAlertReplaceEachOther) {
    notifier.preview(RuleKind::memory, notifierProject, "Shop");
    notifier.preview(RuleKind::memory, notifierProject, "Shop");
    const FiringAlert alert{"memory:7", RuleKind::memory, Severity::warning, "db-1",
                            notifierStarted};
    notifier.post(alert, notifierProject, "Shop", ServerEnvironment::none);
    notifier.post(alert, notifierProject, "Shop", ServerEnvironment::none);
    ASSERT_EQ(desktop->posted.size(), 4u);
    EXPECT_NE(desktop->posted[0].identifier, desktop->posted[1].identifier);
    EXPECT_EQ(desktop->posted[2].identifier, desktop->posted[3].identifier);
}

TEST_F(NotifierTest, ResponsesReachTheRightCallback) {
    const QVariantMap valid{{"project", notifierProjectText}, {"alert", "serverDown:42"}};
    struct Row {
        const char* what;
        QString action;
        QVariantMap userInfo;
        bool snoozes;
        bool opens;
    };
    // The project must be text holding a UUID without braces, in either case, and the alert must
    // be text. If one of them is missing or of another type, the response is dropped whichever
    // action came with it, so neither callback runs.
    const Row rows[] = {
        {"snooze button", "snooze", valid, true, false},
        {"open button", "open", valid, false, true},
        {"click on the notification", DesktopNotifications::defaultAction, valid, false, true},
        {"lower-case identity", "snooze",
         QVariantMap{{"project", notifierProjectText.toLower()}, {"alert", "serverDown:42"}}, true,
         false},
        {"project not a UUID", "snooze", QVariantMap{{"project", "shop"}, {"alert", "a"}}, false,
         false},
        {"project in braces", "open",
         QVariantMap{{"project", "{" + notifierProjectText + "}"}, {"alert", "a"}}, false, false},
        {"project not text", "open", QVariantMap{{"project", 12}, {"alert", "a"}}, false, false},
        {"project missing", "open", QVariantMap{{"alert", "a"}}, false, false},
        {"alert missing", "snooze", QVariantMap{{"project", notifierProjectText}}, false, false},
        {"alert not text", "open", QVariantMap{{"project", notifierProjectText}, {"alert", 3}},
         false, false},
    };
    for (const auto& row : rows) {
        // Both records are reset so that a row expecting nothing is not judged by what the row
        // before it left.
        snoozed.clear();
        opened = 0;
        desktop->respond(row.action, row.userInfo);
        if (row.snoozes) {
            ASSERT_EQ(snoozed.size(), 1u) << row.what;
            EXPECT_EQ(snoozed.front().first, notifierProject) << row.what;
            // Every row that snoozes carries this alert, which is why the text can stand here
            // instead of in the table.
            EXPECT_EQ(snoozed.front().second, "serverDown:42") << row.what;
        } else {
            EXPECT_TRUE(snoozed.empty()) << row.what;
        }
        EXPECT_EQ(opened, row.opens ? 1 : 0) << row.what;
    }
}

// The first two responses have no expectation of their own: the test holds if they pass without a
// callback to call.
TEST_F(NotifierTest, UnsetCallbacksDoNothing) {
    notifier.onSnooze = nullptr;
    notifier.onOpen = nullptr;
    desktop->respond("snooze", {{"project", notifierProjectText}, {"alert", "a"}});
    desktop->respond("open", {{"project", notifierProjectText}, {"alert", "a"}});
    // Setting up again registers the category again but answers each response once.
    notifier.setUp();
    notifier.onOpen = [this] { ++opened; };
    desktop->respond("open", {{"project", notifierProjectText}, {"alert", "a"}});
    // A second subscription to the desktop's responses would make this 2, and so would an earlier
    // open response kept until a callback was there.
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace corvane
