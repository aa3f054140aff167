// Pairing and polling through the real agent client against a loopback TLS agent.

#include <gtest/gtest.h>

#include <QFile>

#include "corvane/core/AgentKeyring.h"
#include "corvane/core/AgentStore.h"
#include "support/TestAgent.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using namespace corvane::testing;

// The steps depend on each other: prepare makes the key, the install command carries it, the agent
// is then served with that key, and only after that can pairing and polling succeed.
TEST(AgentStoreEndToEnd, PairsWithALoopbackAgentAndReadsIt) {
    QFile fixture(QStringLiteral(CORVANE_TEST_DATA "/agent/snapshot-full.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const std::string snapshot = fixture.readAll().toStdString();
    const std::int64_t server = 42424242;  // the number the fixture's agent reports
    const QUuid project{QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666")};

    auto defaults = std::make_shared<MemoryDefaults>();
    auto folder = std::make_shared<MemoryDataFolder>();
    auto secrets = std::make_shared<MemorySecretStore>();
    auto clock = SystemClock::shared();
    AgentStore store(defaults, folder, secrets, FernholdAgentConnector::shared(), clock);

    fernhold::testing::TestAgent agent;
    // The agent's port is needed here, before the agent has a key to serve with, because the link
    // must hold the endpoint first.
    ASSERT_TRUE(await(store.prepare(project, server, AgentAddress::custom,
                                    QStringLiteral("127.0.0.1"), agent.port())));
    auto command = store.installCommand(project, server);
    ASSERT_TRUE(command);
    // What the install command hands to the agent is the key it must prove.
    const QString key =
        command->section(QStringLiteral("--pair "), 1).section(QLatin1Char(' '), 0, 0);
    // Guards the cut above: for "--pair cvk_x --port 7400" the first section gives "cvk_x --port
    // 7400" and the second "cvk_x". Without "--pair " in the command the key would be empty and
    // fail here.
    ASSERT_TRUE(key.startsWith(QStringLiteral("cvk_")));
    agent.serveAsAgent(
        key.toStdString(), "0.1.3",
        {{"/v1/snapshot", snapshot},
         {"/v1/history", R"({"coverageStart":1765000000,"hours":{"1765695600":60}})"}});

    // A true await says only that the attempt ended; whether it paired shows in the link below.
    ASSERT_TRUE(await(store.tryPair(project, server), std::chrono::seconds(30)));
    auto link = store.link(project, server);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->fingerprint, agent.fingerprint());
    EXPECT_EQ(link->version, "0.1.3");
    EXPECT_FALSE(store.state(project, server)->problem);
    ASSERT_TRUE(store.uptime(project, server));
    EXPECT_EQ(store.uptime(project, server)->hours.at(1'765'695'600), 60);

    fernhold::Server running;
    running.id = server;
    // A server that is not running would be reported without a read, leaving current empty.
    running.status = fernhold::ServerStatus::running;
    auto reports = store.poll(project, {running});
    ASSERT_TRUE(await(reports, std::chrono::seconds(30)));
    // Checked first because at() throws for a server that has no report.
    ASSERT_EQ(reports.result().count(server), 1u);
    EXPECT_EQ(reports.result().at(server).failures, 0);
    ASSERT_TRUE(reports.result().at(server).current);
    EXPECT_EQ(reports.result().at(server).current->version, "0.1.3");

    // Another certificate on the same address: the pin refuses it.
    agent.setCertificate(fernhold::testing::TestCertificate::generate("impostor"));
    reports = store.poll(project, {running});
    ASSERT_TRUE(await(reports, std::chrono::seconds(30)));
    // The server still has a report after the refused read, but one without a current snapshot.
    EXPECT_FALSE(reports.result().at(server).current);
    EXPECT_EQ(store.state(project, server)->problem,
              AgentProblem::agent(fernhold::AgentError::Kind::certificateChanged));

    // The key lives only in the keyring, never in the stored links.
    EXPECT_EQ(defaults->values["agentLinks"].dump().find(key.toStdString()), std::string::npos);
}

}  // namespace
}  // namespace corvane
