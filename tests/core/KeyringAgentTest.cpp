// The agent stand-in of the screen-reader walk: it proves the key the application keeps in the
// keyring for its own server, and no other.

#include "support/core/KeyringAgent.h"

#include <gtest/gtest.h>

#include "corvane/core/AgentStore.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using namespace corvane::testing;

TEST(KeyringAgent, PairsWithTheStoreOfItsOwnServerOnly) {
    const QUuid project{QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666")};
    const QUuid other{QStringLiteral("0a0b0c0d-1111-4222-8333-444455556666")};
    const std::int64_t own = 1;
    struct Case {
        const char* name;
        QUuid project;
        std::int64_t server;
        std::optional<AgentProblem> problem;
    };
    const auto wrongKey = AgentProblem::agent(fernhold::AgentError::Kind::wrongKey);
    const Case cases[] = {
        {"its own server", project, own, std::nullopt},
        {"another server of the project", project, 2, wrongKey},
        {"the same number in another project", other, own, wrongKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto secrets = std::make_shared<MemorySecretStore>();
        AgentStore store(std::make_shared<MemoryDefaults>(), std::make_shared<MemoryDataFolder>(),
                         secrets, FernholdAgentConnector::shared(), SystemClock::shared());
        KeyringAgent agent(secrets, project, own);
        // The agent's own server has its key too, on an address where nothing answers.
        ASSERT_TRUE(await(
            store.prepare(project, own, AgentAddress::custom, QStringLiteral("127.0.0.1"), 9)));
        ASSERT_TRUE(await(store.prepare(c.project, c.server, AgentAddress::custom,
                                        QStringLiteral("127.0.0.1"), agent.port())));

        ASSERT_TRUE(await(store.tryPair(c.project, c.server), std::chrono::seconds(30)));
        auto link = store.link(c.project, c.server);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->isPaired(), !c.problem);
        EXPECT_EQ(store.state(c.project, c.server)->problem, c.problem);
        if (!c.problem) {
            EXPECT_EQ(link->fingerprint, agent.fingerprint());
            EXPECT_EQ(link->version, KeyringAgent::version);
        }
    }
}

}  // namespace
}  // namespace corvane
