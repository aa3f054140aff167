#pragma once

#include <QUuid>

#include <cstdint>
#include <memory>
#include <string>

#include "corvane/platform/SecretStore.h"
#include "support/TestAgent.h"

namespace corvane::testing {

/// The agent of one server, installed with the key the application keeps for that server: a
/// loopback TLS agent (TestAgent) that reads the server's pairing key from the keyring at every
/// request, as if the install command had handed it over, and proves it. While the keyring holds
/// no key for the server it answers every request with 401. Its snapshot (the healthy fixture)
/// reports the server's number and two containers of a compose project, "shop-web-1" running and
/// "shop-cron-1" exited with code 1, with two volumes ("shop_data" used by "shop-web-1",
/// "old_uploads" unused) and Docker's disk usage; its history is empty. It answers until it is
/// destroyed.
class KeyringAgent {
public:
    KeyringAgent(std::shared_ptr<SecretStore> secrets, const QUuid& project, std::int64_t server);

    KeyringAgent(const KeyringAgent&) = delete;
    KeyringAgent& operator=(const KeyringAgent&) = delete;

    int port() const { return agent_.port(); }
    std::string fingerprint() const { return agent_.fingerprint(); }

    /// The version the agent reports.
    static constexpr const char* version = "0.1.3";

private:
    /// The key the keyring holds for the server now; empty when it holds none or cannot be asked.
    std::string key() const;

    std::shared_ptr<SecretStore> secrets_;
    std::string account_;
    fernhold::testing::TestAgent agent_;
};

}  // namespace corvane::testing
