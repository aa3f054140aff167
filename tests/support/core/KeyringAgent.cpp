#include "support/core/KeyringAgent.h"

#include <QFile>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Keychain.h"

namespace corvane::testing {

namespace {

/// The healthy fixture's snapshot, told by the agent of `server`.
std::string snapshotOf(std::int64_t server) {
    QFile fixture(QStringLiteral(CORVANE_TEST_DATA "/agent/snapshot-healthy.json"));
    if (!fixture.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("KeyringAgent: the snapshot fixture cannot be read");
    }
    auto snapshot = nlohmann::json::parse(fixture.readAll().toStdString());
    snapshot["version"] = KeyringAgent::version;
    snapshot["host"]["serverID"] = server;
    return snapshot.dump();
}

fernhold::testing::TestAgent::Options agentOptions() {
    fernhold::testing::TestAgent::Options options;
    // As long as whoever started it needs it: it ends with its owner.
    options.lifetime = std::chrono::hours(24);
    return options;
}

}  // namespace

KeyringAgent::KeyringAgent(std::shared_ptr<SecretStore> secrets, const QUuid& project,
                           std::int64_t server)
    : secrets_(std::move(secrets)),
      account_(AgentStore::serverKey(project, server).toStdString()),
      agent_(agentOptions()) {
    agent_.serveAsAgent(
        [this] { return key(); }, version,
        {{"/v1/snapshot", snapshotOf(server)}, {"/v1/history", R"({"coverageStart":1765000000})"}});
}

std::string KeyringAgent::key() const {
    const SecretRead read = Keychain(secrets_).read(account_, Keychain::agentKeyService);
    return read.found() ? read.secret : std::string();
}

}  // namespace corvane::testing
