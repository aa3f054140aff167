#pragma once

// A store over the agent store's fakes (support/core/AgentStoreWorld.h), restarted by make(),
// with the steps most tests take: prepare, pair and poll.

#include <QSignalSpy>

#include <memory>

#include "corvane/core/AgentKeyring.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/Keychain.h"
#include "support/core/AgentStoreWorld.h"

namespace corvane::testing {

inline const QUuid project{QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666")};
inline const QUuid otherProject{QStringLiteral("0a0b0c0d-1111-4222-8333-444455556666")};

inline QString keyOf(std::int64_t server, const QUuid& owner = project) {
    return AgentStore::serverKey(owner, server);
}

inline fernhold::Server serverOf(std::int64_t id, bool running = true) {
    fernhold::Server server;
    server.id = id;
    server.status = running ? fernhold::ServerStatus::running : fernhold::ServerStatus::off;
    return server;
}

class AgentStoreFixture : public ::testing::Test, public AgentStoreFakes {
protected:
    AgentStore& make() {
        store.reset();  // waits for its keyring calls
        store = makeAgentStore();
        return *store;
    }

    /// The keyring item of the account, after every keyring call asked for so far; empty when
    /// absent. Restarts the store to wait for its keyring queue.
    std::optional<std::string> secretAfterRestart(const QString& account) {
        make();
        return secret(account);
    }
    std::optional<std::string> secret(const QString& account) const {
        return secrets->secret(Keychain::agentKeyService, account.toStdString());
    }

    void prepare(std::int64_t server, AgentAddress address = AgentAddress::publicIPv4,
                 const QString& host = QStringLiteral("203.0.113.7"), std::int64_t port = 7311,
                 const QUuid& owner = project) {
        ASSERT_TRUE(await(store->prepare(owner, server, address, host, port)));
    }
    void pair(std::int64_t server, const QUuid& owner = project) {
        prepare(server, AgentAddress::publicIPv4, QStringLiteral("203.0.113.7"), 7311, owner);
        ASSERT_TRUE(await(store->tryPair(owner, server)));
        ASSERT_TRUE(store->link(owner, server)->isPaired());
    }
    AgentStore::Reports poll(const std::vector<fernhold::Server>& servers,
                             const QUuid& owner = project) {
        auto future = store->poll(owner, servers);
        EXPECT_TRUE(await(future));
        return future.result();
    }

    std::unique_ptr<AgentStore> store;
};

}  // namespace corvane::testing
