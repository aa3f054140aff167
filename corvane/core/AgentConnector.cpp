/*
 * Puts the library's agent client behind the core's two interfaces, so that callers depend on
 * these and not on the client itself. The connector makes keys, runs the pairing handshake and
 * builds connections; each connection holds one client and forwards its calls to it. Nothing is
 * caught or translated here, so the client's exceptions reach the caller unchanged.
 */
#include "corvane/core/AgentConnector.h"

#include "fernhold/agent/AgentClient.h"

namespace corvane {
namespace {

class FernholdAgentConnection final : public AgentConnection {
public:
    explicit FernholdAgentConnection(fernhold::AgentClient client) : client_(std::move(client)) {}

    const fernhold::AgentEndpoint& endpoint() const override { return client_.endpoint(); }
    fernhold::AgentSnapshot snapshot() const override { return client_.snapshot(); }
    fernhold::AgentHistory history(fernhold::Instant since) const override {
        return client_.history(since);
    }
    fernhold::ContainerHistory containerHistory(std::string_view name,
                                                fernhold::Instant since) const override {
        return client_.containerHistory(name, since);
    }

private:
    fernhold::AgentClient client_;
};

}  // namespace

std::string FernholdAgentConnector::newToken() {
    return fernhold::AgentClient::newToken();
}

fernhold::AgentPairing FernholdAgentConnector::pair(const fernhold::AgentEndpoint& endpoint,
                                                    const std::string& token,
                                                    fernhold::TimeInterval timeout) {
    return fernhold::AgentClient::pair(endpoint, token, timeout);
}

// Each call builds a new connection around a client of its own. Shared ownership lets a caller
// keep it alive through a blocking request while others let go of it.
std::shared_ptr<AgentConnection> FernholdAgentConnector::connect(
    const fernhold::AgentEndpoint& endpoint, const std::string& token,
    const std::string& fingerprint) {
    return std::make_shared<FernholdAgentConnection>(
        fernhold::AgentClient(endpoint, token, fingerprint));
}

std::shared_ptr<AgentConnector> FernholdAgentConnector::shared() {
    // Made at the first call; C++ guarantees that this happens once even if several threads arrive
    // together.
    static auto instance = std::make_shared<FernholdAgentConnector>();
    return instance;
}

}  // namespace corvane
