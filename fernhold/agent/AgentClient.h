#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "fernhold/agent/AgentEndpoint.h"
#include "fernhold/agent/AgentError.h"
#include "fernhold/agent/AgentHistory.h"
#include "fernhold/agent/AgentPairing.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/agent/ContainerHistory.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// The client of one paired agent daemon, and the home of the pairing handshake.
///
/// Every call is one exchange over its own TLS connection, pinned to the certificate learnt at
/// pairing and authorised with the pairing key; nothing is kept between calls, so one client
/// serves any number of concurrent calls. Every failure is an AgentError; a call whose stop token
/// is requested ends with AgentRequestCancelled.
class AgentClient {
public:
    /// The four characters that begin every pairing key.
    static constexpr std::string_view tokenPrefix = "cvk_";
    /// The label that begins the message of the pairing proof; the agent uses the same label.
    static constexpr std::string_view proofLabel = "corvane-agent-proof";
    /// The name an agent states in its hello answer.
    static constexpr std::string_view agentName = "corvane-agent";
    /// How long a data request may take.
    static constexpr TimeInterval dataTimeout{10.0};

    AgentClient(AgentEndpoint endpoint, std::string token, std::string fingerprint)
        : endpoint_(std::move(endpoint)),
          token_(std::move(token)),
          fingerprint_(std::move(fingerprint)) {}

    const AgentEndpoint& endpoint() const { return endpoint_; }
    const std::string& token() const { return token_; }
    const std::string& fingerprint() const { return fingerprint_; }

    /// A new pairing key: the prefix and 32 random bytes in URL-safe Base64 without padding,
    /// 47 characters in all.
    static std::string newToken();

    /// Pairs with the agent at `endpoint`: accepts whatever certificate it presents, asks for
    /// its hello with a fresh nonce and checks its proof of holding `token`. Returns the
    /// fingerprint of the certificate seen and the agent's version.
    static AgentPairing pair(const AgentEndpoint& endpoint, const std::string& token,
                             TimeInterval timeout, std::stop_token stop = {});

    /// Hexadecimal HMAC-SHA256 keyed with the whole pairing key over the proof label, the
    /// nonce, "|" and the fingerprint: 64 lowercase digits.
    static std::string proof(std::string_view token, std::string_view nonce,
                             std::string_view fingerprint);

    /// The agent's current snapshot, as decoded.
    AgentSnapshot snapshot(std::stop_token stop = {}) const;
    /// The agent's history from the start of the hour that holds `since`.
    AgentHistory history(Instant since, std::stop_token stop = {}) const;
    /// The history of one container from the start of the hour that holds `since`.
    ContainerHistory containerHistory(std::string_view name, Instant since,
                                      std::stop_token stop = {}) const;

private:
    template <typename Answer>
    Answer get(const std::string& target, std::stop_token stop) const;

    AgentEndpoint endpoint_;
    std::string token_;
    std::string fingerprint_;
};

}  // namespace fernhold
