/*
 * Builds one canned snapshot when the agent is constructed and serves it from a TestAgent together
 * with a fixed history document. The key takes another path: it is looked up in the secret store
 * each time the TestAgent asks for it. So a test can pair or unpair the server while the agent
 * runs, but cannot change what it reports.
 */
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

/// The healthy fixture's snapshot, told by the agent of `server`, with two containers of one
/// compose project: one running, one that exited with code 1; two volumes, one of them the running
/// container's and one unused, and Docker's use of the disk.
std::string snapshotOf(std::int64_t server) {
    QFile fixture(QStringLiteral(CORVANE_TEST_DATA "/agent/snapshot-healthy.json"));
    if (!fixture.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("KeyringAgent: the snapshot fixture cannot be read");
    }
    // Malformed JSON throws here, so a broken fixture fails the constructor rather than a later
    // request.
    auto snapshot = nlohmann::json::parse(fixture.readAll().toStdString());
    // The same constant goes to serveAsAgent, so the snapshot and the agent name one version.
    snapshot["version"] = KeyringAgent::version;
    snapshot["host"]["serverID"] = server;
    // Replaces any Docker section of the fixture whole. The figures agree with each other:
    // 1250000000 + 320000000 gives the disk's 1570000000 for volumes, and the reclaimable
    // 320000000 is old_uploads, which no container mounts.
    snapshot["docker"] = nlohmann::json::parse(R"({
        "containers": [
            {"id": "8f2c1d", "name": "shop-web-1", "image": "nginx:1.27", "project": "shop",
             "state": "running", "exitCode": 0, "startedAt": 1765600000, "restartCount": 0,
             "restartsLastHour": 0, "cpu": 2.5, "memory": 52428800, "memoryLimit": 536870912,
             "ports": [{"private": 80, "public": 8080, "type": "tcp", "ip": "0.0.0.0"}],
             "mounts": [{"type": "volume", "name": "shop_data", "destination": "/data"}],
             "networks": ["shop_default"], "createdAt": 1765500000},
            {"id": "a41b77", "name": "shop-cron-1", "image": "alpine:3.20", "project": "shop",
             "state": "exited", "exitCode": 1, "finishedAt": 1765699000, "restartCount": 0,
             "restartsLastHour": 0, "ports": [], "mounts": [], "networks": ["shop_default"],
             "createdAt": 1765500000}
        ],
        "volumes": [
            {"name": "shop_data", "size": 1250000000, "containers": 1},
            {"name": "old_uploads", "size": 320000000, "containers": 0}
        ],
        "disk": {"images": 2100000000, "imagesReclaimable": 800000000, "buildCache": 0,
                 "buildCacheReclaimable": 0, "volumes": 1570000000,
                 "volumesReclaimable": 320000000, "containers": 12000000}
    })");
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
    // The callback captures this and reads secrets_ and account_. Both are declared before agent_,
    // so they are built before it and destroyed after it; keep that order.
    agent_.serveAsAgent(
        [this] { return key(); }, version,
        {{"/v1/snapshot", snapshotOf(server)}, {"/v1/history", R"({"coverageStart":1765000000})"}});
}

std::string KeyringAgent::key() const {
    // The account comes from AgentStore::serverKey, so project and server together select the
    // entry.
    const SecretRead read = Keychain(secrets_).read(account_, Keychain::agentKeyService);
    return read.found() ? read.secret : std::string();
}

}  // namespace corvane::testing
