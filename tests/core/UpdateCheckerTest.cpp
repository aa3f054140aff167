/*
 * Covers version comparison, the judging of a release feed's answer, and the rule for feed
 * addresses. A loopback server plays the feed, and a manual clock makes the recorded check time
 * exact. Each case sends one reply through a new checker, waits for the presenter to be called and
 * compares the outcome. Bad input of whatever kind in the table has to end as a failed result with
 * an error text.
 */
#include "corvane/core/UpdateChecker.h"

#include <gtest/gtest.h>

#include "support/core/Fakes.h"
#include "support/core/LoopbackFeed.h"

namespace corvane {
namespace {

using Kind = UpdateCheckResult::Kind;
using testing::LoopbackFeed;

TEST(UpdateCheckerTest, VersionOrder) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;
    };
    // The result is the sign of a compared with b, or nothing if either can't be read. Parts
    // compare as numbers, so 1.10.0 is above 1.9.9, a missing part counts as zero, and a leading v
    // is ignored. Suffixes and empty parts make a version unreadable.
    const Case cases[] = {
        {"1.2.0", "1.2.0", 0},     {"1.2", "1.2.0", 0},
        {"1.10.0", "1.9.9", 1},    {"0.9", "1.0", -1},
        {"v2.0", "1.9", 1},        {"1.2.0-beta", "1.2.0", std::nullopt},
        {"", "1.0", std::nullopt}, {"1..2", "1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " vs " << c.b;
    }
}

TEST(UpdateCheckerTest, ChecksAgainstTheFeed) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        Kind kind;
    };
    // The running version is 1.3.0 in every case, so 1.4.0 is newer and 1.2.9 counts as up to
    // date. The nested case puts 100,000 open brackets ahead of a valid version; a parser that
    // recursed once per bracket could run out of stack.
    const Case cases[] = {
        {"newer", 200, R"({"version": "1.4.0", "url": "https://example.org/corvane/1.4.0"})",
         Kind::available},
        {"same", 200, R"({"version": "1.3.0", "url": "https://example.org/corvane/1.3.0"})",
         Kind::upToDate},
        {"older", 200, R"({"version": "1.2.9", "url": "https://example.org/corvane/1.2.9"})",
         Kind::upToDate},
        {"not JSON", 200, "<html>", Kind::failed},
        {"no version", 200, R"({"url": "https://example.org/"})", Kind::failed},
        {"version not dotted", 200, R"({"version": "latest", "url": "https://example.org/"})",
         Kind::failed},
        {"page not https", 200, R"({"version": "9.0", "url": "file:///tmp/corvane"})",
         Kind::failed},
        {"page plain http", 200, R"({"version": "9.0", "url": "http://example.org/"})",
         Kind::failed},
        {"server error", 500, "", Kind::failed},
        {"nested too deeply", 200,
         R"({"url": )" + std::string(100'000, '[') + std::string(100'000, ']') +
             R"(, "version": "9.0"})",
         Kind::failed},
    };
    LoopbackFeed feed;
    auto clock = std::make_shared<testing::ManualClock>();
    for (const Case& c : cases) {
        feed.status = c.status;
        feed.body = c.body;
        // A new checker for each case starts without a last check date. With a shared one, the
        // date from the "newer" case would still be there when a failed case expects none.
        UpdateChecker checker(feed.url(), QStringLiteral("1.3.0"), nullptr, clock);
        std::vector<UpdateCheckResult> shown;
        // Set before the check starts so that the result has somewhere to go.
        checker.setPresenter([&shown](const UpdateCheckResult& r) { shown.push_back(r); });
        checker.checkForUpdates();
        ASSERT_TRUE(testing::spinUntil([&] { return !shown.empty(); })) << c.name;
        EXPECT_EQ(shown.front().kind, c.kind) << c.name;
        if (c.kind == Kind::available) {
            EXPECT_EQ(shown.front().page,
                      QUrl(QStringLiteral("https://example.org/corvane/1.4.0")));
            EXPECT_EQ(shown.front().version, QStringLiteral("1.4.0"));
        }
        if (c.kind == Kind::failed) {
            EXPECT_FALSE(shown.front().error.isEmpty()) << c.name;
            EXPECT_FALSE(checker.lastCheckDate()) << c.name;
        } else {
            // The manual clock stands still unless moved, so the date can be compared for
            // equality. Finding no update still counts as a completed check.
            EXPECT_EQ(checker.lastCheckDate(), clock->now()) << c.name;
        }
    }
}

TEST(UpdateCheckerTest, FeedAddressesMustBeHttpsOrLoopback) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Plain http is accepted for loopback hosts alone. The host 127.evil.example begins like a
    // loopback address but is an ordinary name, so comparing the prefix is not enough.
    const Case cases[] = {
        {"https://example.org/feed.json", true}, {"http://127.0.0.1:8080/feed.json", true},
        {"http://localhost/feed.json", true},    {"http://example.org/feed.json", false},
        {"http://127.evil.example/feed", false}, {"file:///etc/passwd", false},
        {"ftp://example.org/feed", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReleaseFeed::acceptable(QUrl(QString::fromLatin1(c.url))), c.ok) << c.url;
    }

    // The address rule also holds inside the checker: a refused address gives a finished future
    // with a failed result.
    UpdateChecker checker(QUrl(QStringLiteral("http://example.org/feed.json")),
                          QStringLiteral("1.0"));
    auto future = checker.check();
    ASSERT_TRUE(testing::await(future));
    EXPECT_EQ(future.result().kind, Kind::failed);
}

}  // namespace
}  // namespace corvane
