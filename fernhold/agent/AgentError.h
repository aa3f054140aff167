#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

namespace fernhold {

/// The one error type of the agent client: every failure of a pairing handshake or a data
/// request is one of these cases. It carries no user-facing text; the application words each case
/// itself. Two errors are equal exactly when they are the same case.
class AgentError : public std::exception {
public:
    enum class Kind {
        invalidAddress,      ///< the host name does not resolve, or cannot be sent at all
        refused,             ///< nothing listens on the port
        timedOut,            ///< the connection or the whole exchange ran out of time
        unreachable,         ///< any other failure of the network
        notAgent,            ///< TLS failed, or the peer does not answer like an agent
        wrongKey,            ///< the agent rejects our pairing key, or its proof does not match
        certificateChanged,  ///< the agent presented a certificate other than the pinned one
        invalidResponse,     ///< the answer is too large, malformed or not the expected record
    };

    explicit AgentError(Kind kind) : kind_(kind) {}

    static AgentError invalidAddress() { return AgentError(Kind::invalidAddress); }
    static AgentError refused() { return AgentError(Kind::refused); }
    static AgentError timedOut() { return AgentError(Kind::timedOut); }
    static AgentError unreachable() { return AgentError(Kind::unreachable); }
    static AgentError notAgent() { return AgentError(Kind::notAgent); }
    static AgentError wrongKey() { return AgentError(Kind::wrongKey); }
    static AgentError certificateChanged() { return AgentError(Kind::certificateChanged); }
    static AgentError invalidResponse() { return AgentError(Kind::invalidResponse); }

    Kind kind() const { return kind_; }
    /// The case name, for diagnostics.
    const char* what() const noexcept override;

    friend bool operator==(const AgentError& a, const AgentError& b) { return a.kind_ == b.kind_; }

private:
    Kind kind_;
};

inline constexpr std::array<AgentError::Kind, 8> allAgentErrorKinds{
    AgentError::Kind::invalidAddress,     AgentError::Kind::refused,
    AgentError::Kind::timedOut,           AgentError::Kind::unreachable,
    AgentError::Kind::notAgent,           AgentError::Kind::wrongKey,
    AgentError::Kind::certificateChanged, AgentError::Kind::invalidResponse};

/// The case name: "invalidAddress", "refused", ...
std::string_view rawValue(AgentError::Kind kind);
/// Exactly the eight case names, case-sensitive.
std::optional<AgentError::Kind> parseAgentErrorKind(std::string_view text);

/// The caller gave up on an agent request through its stop token. Never an AgentError: the caller
/// asked for it, so nothing is wrong with the agent.
class AgentRequestCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The agent request was cancelled"; }
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentError> {
    std::size_t operator()(const fernhold::AgentError& error) const noexcept {
        return std::hash<int>()(static_cast<int>(error.kind()));
    }
};
