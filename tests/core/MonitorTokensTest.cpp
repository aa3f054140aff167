// How the monitor makes its pollers from the tokens it reads: a missing token, a keyring that
// cannot be asked or has not answered yet, a replaced token and another access.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/MonitorFixture.h"
#include "corvane/core/AppSettings.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Project.h"
#include "corvane/core/ProjectPoller.h"

namespace corvane::testing {
namespace {

using fernhold::TokenAccess;

class MonitorTokensTest : public MonitorFixture {};

TEST_F(MonitorTokensTest, AProjectWithoutItsTokenGetsNoPollerAndOthersArePolled) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");
    removeToken(blog);
    start();

    EXPECT_NE(monitor->poller(shop), nullptr);
    EXPECT_EQ(monitor->poller(blog), nullptr);
    EXPECT_EQ(api(shop).count(Endpoint::servers), 1);
    EXPECT_EQ(api(blog).count(Endpoint::servers), 0);
    nextPass();
    EXPECT_EQ(api(shop).count(Endpoint::servers), 2);
    EXPECT_EQ(api(blog).count(Endpoint::servers), 0);
    EXPECT_EQ(monitor->problem(), "Blog: " + Monitor::missingTokenProblem);
}

TEST_F(MonitorTokensTest, AKeyringThatCannotBeAskedIsNotAMissingTokenAndIsAskedAgain) {
    QUuid shop = addProject("Shop");
    secrets->unavailable = true;
    start();

    EXPECT_EQ(monitor->poller(shop), nullptr);
    ASSERT_TRUE(monitor->problem());
    EXPECT_NE(*monitor->problem(), Monitor::missingTokenProblem);
    EXPECT_TRUE(monitor->problem()->contains(QStringLiteral("The keyring is locked.")));

    // The loop keeps asking the keyring; once it answers, the project is polled.
    secrets->unavailable = false;
    nextPass();
    ASSERT_TRUE(spinUntil([&] { return monitor->poller(shop) != nullptr; }));
    settle();
    EXPECT_EQ(api(shop).count(Endpoint::servers), 1);
    EXPECT_EQ(monitor->problem(), std::nullopt);
}

/// A keyring whose reads wait until the test lets them through, as one waiting for its unlock
/// prompt does.
class HeldKeyring final : public SecretStore {
public:
    explicit HeldKeyring(std::shared_ptr<SecretStore> inner) : inner_(std::move(inner)) {}
    SecretRead read(const std::string& account, const std::string& service) override {
        gate.pass();
        return inner_->read(account, service);
    }
    void save(const std::string& secret, const std::string& account,
              const std::string& service) override {
        inner_->save(secret, account, service);
    }
    void remove(const std::string& account, const std::string& service) override {
        inner_->remove(account, service);
    }
    Gate gate;

private:
    std::shared_ptr<SecretStore> inner_;
};

TEST_F(MonitorTokensTest, UntilTheKeyringAnswersAProjectIsLoadingNotMissing) {
    QUuid shop = addProject("Shop");
    QUuid blog = addProject("Blog");
    removeToken(blog);
    auto held = std::make_shared<HeldKeyring>(secrets);
    held->gate.close();
    auto withHeldKeyring = services();
    withHeldKeyring.secrets = held;
    monitor = std::make_unique<Monitor>(*store, *settings, std::move(withHeldKeyring));
    deliverPosted();

    EXPECT_TRUE(monitor->readingTokens());
    EXPECT_TRUE(monitor->awaitingToken(shop));
    EXPECT_TRUE(monitor->awaitingToken(blog));
    EXPECT_EQ(monitor->problem(), std::nullopt);

    held->gate.open();
    settle();
    EXPECT_FALSE(monitor->awaitingToken(shop));
    EXPECT_FALSE(monitor->awaitingToken(blog));
    EXPECT_NE(monitor->poller(shop), nullptr);
    EXPECT_EQ(monitor->problem(), "Blog: " + Monitor::missingTokenProblem);

    // A project added later loads again until its own answer came.
    held->gate.close();
    QUuid wiki = addProject("Wiki");
    deliverPosted();
    EXPECT_TRUE(monitor->awaitingToken(wiki));
    EXPECT_FALSE(monitor->awaitingToken(blog));
    EXPECT_EQ(monitor->problem(), "Blog: " + Monitor::missingTokenProblem);
    held->gate.open();
    settle();
    EXPECT_FALSE(monitor->awaitingToken(wiki));
    EXPECT_NE(monitor->poller(wiki), nullptr);
}

TEST_F(MonitorTokensTest, APollerStaysWhenItsTokenCannotBeReadAnyMore) {
    QUuid shop = addProject("Shop");
    start();
    ProjectPoller* first = monitor->poller(shop);
    ASSERT_NE(first, nullptr);

    struct Case {
        const char* name;
        bool unavailable;
    };
    for (const Case& c : {Case{"token gone", false}, Case{"keyring locked", true}}) {
        SCOPED_TRACE(c.name);
        secrets->unavailable = c.unavailable;
        if (!c.unavailable) {
            removeToken(shop);
        }
        // The store's word of a replaced token, while the keyring no longer gives one.
        Q_EMIT store->tokenReplaced(shop);
        settle();
        EXPECT_EQ(monitor->poller(shop), first);
        EXPECT_EQ(monitor->problem(), std::nullopt);
        secrets->unavailable = false;
    }
}

TEST_F(MonitorTokensTest, PollersAreRebuiltOnReloadAndOnAnotherAccessOnly) {
    QUuid shop = addProject("Shop");
    start();
    ProjectPoller* first = monitor->poller(shop);

    // A change of the project that is not its access, or of a setting other than the interval,
    // keeps the poller and the loop's wait.
    store->update(shop, [](Project& p) { p.name = "Shop 2"; });
    settings->modify([](AppSettings& s) { s.showsCosts = !s.showsCosts; });
    EXPECT_TRUE(loopTimer().isActive());
    EXPECT_EQ(monitor->poller(shop), first);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(api(shop).count(Endpoint::servers), 1);

    resultOf(store->replaceToken(shop, "token-new", TokenAccess::readOnly));
    settle();
    EXPECT_NE(monitor->poller(shop), first);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].token, "token-new");

    store->update(shop, [](Project& p) { p.access = TokenAccess::readWrite; });
    settle();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2].access, TokenAccess::readWrite);
    EXPECT_EQ(monitor->poller(shop)->access(), TokenAccess::readWrite);

    // A later bringing in line (here for a project without a token) does not rebuild it again.
    addProjectWithoutToken("Blog");
    settle();
    EXPECT_EQ(made.size(), 3u);
}

TEST_F(MonitorTokensTest, AReplacedTokenIsReadOnceWithTheAccessItCameWith) {
    QUuid shop = addProject("Shop");
    start();

    struct Case {
        const char* name;
        TokenAccess access;
    };
    for (const Case& c : {Case{"same access", TokenAccess::readOnly},
                          Case{"other access", TokenAccess::readWrite}}) {
        SCOPED_TRACE(c.name);
        const int reads = secrets->reads;
        const std::size_t builds = made.size();
        const int polls = api(shop).count(Endpoint::servers);
        resultOf(store->replaceToken(shop, std::string("token-") + c.name, c.access));
        settle();
        EXPECT_EQ(secrets->reads, reads + 1);
        ASSERT_EQ(made.size(), builds + 1);
        EXPECT_EQ(made.back().token, std::string("token-") + c.name);
        EXPECT_EQ(made.back().access, c.access);
        EXPECT_EQ(monitor->poller(shop)->access(), c.access);
        EXPECT_EQ(api(shop).count(Endpoint::servers), polls + 1);  // polled at once
    }
}

}  // namespace
}  // namespace corvane::testing
