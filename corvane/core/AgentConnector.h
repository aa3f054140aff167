#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "fernhold/agent/AgentEndpoint.h"
#include "fernhold/agent/AgentHistory.h"
#include "fernhold/agent/AgentPairing.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/agent/ContainerHistory.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// A client of one paired agent: its endpoint, key and pinned certificate are fixed. Every call
/// blocks on the network, may run on any thread, and throws fernhold::AgentError (or
/// AgentRequestCancelled) on failure.
class AgentConnection {
public:
    virtual ~AgentConnection() = default;

    virtual const fernhold::AgentEndpoint& endpoint() const = 0;
    virtual fernhold::AgentSnapshot snapshot() const = 0;
    virtual fernhold::AgentHistory history(fernhold::Instant since) const = 0;
    virtual fernhold::ContainerHistory containerHistory(std::string_view name,
                                                        fernhold::Instant since) const = 0;
};

/// What the core uses of the agent client: new pairing keys, the pairing handshake and clients
/// of paired agents. The handshake blocks and may run on any thread.
class AgentConnector {
public:
    virtual ~AgentConnector() = default;

    /// A fresh pairing key.
    virtual std::string newToken() = 0;
    /// Runs the pairing handshake with the agent at `endpoint`; throws fernhold::AgentError.
    virtual fernhold::AgentPairing pair(const fernhold::AgentEndpoint& endpoint,
                                        const std::string& token,
                                        fernhold::TimeInterval timeout) = 0;
    /// A client of the agent at `endpoint` holding `token`, pinned to `fingerprint`. No network
    /// activity.
    virtual std::shared_ptr<AgentConnection> connect(const fernhold::AgentEndpoint& endpoint,
                                                     const std::string& token,
                                                     const std::string& fingerprint) = 0;
};

/// The connector over the library's agent client.
class FernholdAgentConnector final : public AgentConnector {
public:
    std::string newToken() override;
    fernhold::AgentPairing pair(const fernhold::AgentEndpoint& endpoint, const std::string& token,
                                fernhold::TimeInterval timeout) override;
    std::shared_ptr<AgentConnection> connect(const fernhold::AgentEndpoint& endpoint,
                                             const std::string& token,
                                             const std::string& fingerprint) override;

    /// One shared instance for the whole process.
    static std::shared_ptr<AgentConnector> shared();
};

}  // namespace corvane
