#include "corvane/shell/app/Updates.h"

#include <atomic>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/core/Fakes.h"
#include "support/core/LoopbackFeed.h"

namespace corvane {
namespace {

using testing::LoopbackFeed;

TEST(UpdatesTest, NoFeedOrADevelopmentRunMeansNoController) {
    EXPECT_EQ(Updates::makeController(QString(), false, nullptr), nullptr);
    EXPECT_EQ(Updates::makeController(QStringLiteral("  "), false, nullptr), nullptr);
    EXPECT_EQ(
        Updates::makeController(QStringLiteral("https://example.org/feed.json"), true, nullptr),
        nullptr);
    EXPECT_NE(
        Updates::makeController(QStringLiteral("https://example.org/feed.json"), false, nullptr),
        nullptr);

    Updates off{std::unique_ptr<UpdateChecker>()};
    off.refresh();
    EXPECT_EQ(off.controller(), nullptr);
    EXPECT_FALSE(off.lastCheck());
    EXPECT_FALSE(off.checksAutomatically());
}

TEST(UpdatesTest, TheAutomaticSwitchAndLastCheckAreKeptAndRefreshed) {
    LoopbackFeed feed;
    feed.body = R"({"version": "1.0.0", "url": "https://example.org/"})";
    auto defaults = std::make_shared<testing::MemoryDefaults>();
    auto clock = std::make_shared<testing::ManualClock>();
    {
        Updates updates(std::make_unique<UpdateChecker>(feed.url(), QStringLiteral("1.0.0"),

                                                        defaults, clock));
        UpdateChecker* checker = updates.controller();
        ASSERT_NE(checker, nullptr);
        EXPECT_FALSE(updates.checksAutomatically());
        EXPECT_FALSE(updates.lastCheck()) << "no check before the first one";

        // Turned on with no check made yet: the first automatic check runs at once.
        checker->setAutomaticallyChecks(true);
        updates.refresh();
        EXPECT_TRUE(updates.checksAutomatically());
        ASSERT_TRUE(testing::spinUntil([&] { return checker->lastCheckDate().has_value(); }));
        updates.refresh();
        EXPECT_EQ(updates.lastCheck(), clock->now());
        EXPECT_EQ(feed.requests, 1);
    }
    // A new process reads both back.
    UpdateChecker again(feed.url(), QStringLiteral("1.0.0"), defaults, clock);
    EXPECT_TRUE(again.automaticallyChecks());
    EXPECT_EQ(again.lastCheckDate(), std::chrono::floor<std::chrono::seconds>(clock->now()));
}

TEST(UpdatesTest, CheckingByHandRefreshesTheWrapperOnceAnswered) {
    LoopbackFeed feed;
    feed.body = R"({"version": "1.1.0", "url": "https://example.org/"})";
    auto clock = std::make_shared<testing::ManualClock>();
    Updates updates(std::make_unique<UpdateChecker>(
        feed.url(), QStringLiteral("1.0.0"), std::make_shared<testing::MemoryDefaults>(), clock));
    int presented = 0;
    updates.controller()->setPresenter([&](const UpdateCheckResult&) { ++presented; });
    QSignalSpy changed(&updates, &Updates::lastCheckChanged);
    ASSERT_FALSE(updates.lastCheck());

    updates.checkForUpdates();
    ASSERT_TRUE(testing::spinUntil([&] { return presented == 1; }));
    testing::deliverPosted();
    EXPECT_EQ(updates.lastCheck(), clock->now());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(feed.requests, 1);
}

}  // namespace
}  // namespace corvane
