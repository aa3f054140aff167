#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fernhold/agent/AgentEndpoint.h"
#include "fernhold/agent/AgentError.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonReader.h"

namespace corvane {

/// Which address of a server its agent is reached on, stored as its raw text.
enum class AgentAddress { publicIPv4, publicIPv6, privateNetwork, custom };

inline constexpr std::array<AgentAddress, 4> allAgentAddresses = {
    AgentAddress::publicIPv4, AgentAddress::publicIPv6, AgentAddress::privateNetwork,
    AgentAddress::custom};

/// "publicIPv4", "publicIPv6", "privateNetwork", "custom".
std::string_view rawValue(AgentAddress address);
/// Exactly the four raw texts.
std::optional<AgentAddress> parseAgentAddress(std::string_view text);
/// True for the two public addresses.
bool isPublic(AgentAddress address);

/// How to reach the agent of one server and what pairing with it taught us. Stored under
/// "agentLinks".
struct AgentLink {
    AgentAddress address = AgentAddress::publicIPv4;
    fernhold::AgentEndpoint endpoint;
    /// The pinned certificate's SHA-256, 64 lower-case hex digits; absent until paired.
    std::optional<std::string> fingerprint;
    /// The agent's version, from pairing and from each snapshot.
    std::optional<std::string> version;
    std::optional<fernhold::Instant> pairedAt;
    /// True while a key rotation waits for the agent to take the new key.
    std::optional<bool> rotating;

    bool isPaired() const { return fingerprint.has_value(); }
    bool isRotating() const { return rotating.value_or(false); }

    /// How the address is named inside sentences: "the public IPv4 address, port 7311", or the
    /// endpoint's "host:port" form for a custom address.
    QString place() const;

    friend bool operator==(const AgentLink&, const AgentLink&) = default;
};

/// "address" and "endpoint" required; the four optional members absent when missing, a present
/// member of the wrong type fails. Dates as seconds since 2001 (read with referenceSeconds).
void fromJson(const fernhold::JsonReader& reader, AgentLink& value);
/// The stored form: optional members left out when absent, "pairedAt" as seconds since 2001.
void to_json(nlohmann::ordered_json& json, const AgentLink& value);

/// Why the last read of an agent, or the last pairing attempt, failed.
struct AgentProblem {
    /// The agent client failed with this error.
    struct Agent {
        fernhold::AgentError::Kind error;
        friend bool operator==(const Agent&, const Agent&) = default;
    };
    /// The agent answered but runs on another of the provider's servers (its reported number).
    struct OtherServer {
        std::int64_t server;
        friend bool operator==(const OtherServer&, const OtherServer&) = default;
    };
    /// The server's pairing key is missing from the keyring.
    struct NoKey {
        friend bool operator==(const NoKey&, const NoKey&) = default;
    };

    std::variant<Agent, OtherServer, NoKey> value;

    static AgentProblem agent(fernhold::AgentError::Kind error) { return {Agent{error}}; }
    static AgentProblem otherServer(std::int64_t server) { return {OtherServer{server}}; }
    static AgentProblem noKey() { return {NoKey{}}; }
    /// The problem of a failed agent call: its AgentError, or unreachable for anything else
    /// (and for no error at all).
    static AgentProblem of(const std::exception_ptr& error);

    /// The sentence shown to the user for this problem on `link`.
    QString text(const AgentLink& link) const;

    friend bool operator==(const AgentProblem&, const AgentProblem&) = default;
};

/// What the last reads of one server's agent brought; memory only.
struct AgentState {
    /// The last good snapshot, normalised; kept when later reads fail.
    std::optional<fernhold::AgentSnapshot> snapshot;
    /// When that snapshot arrived.
    std::optional<fernhold::Instant> seen;
    /// Failed reads since the last good one.
    int failures = 0;
    std::optional<AgentProblem> problem;
    /// Start of the last pairing attempt.
    std::optional<fernhold::Instant> lastAttempt;

    friend bool operator==(const AgentState&, const AgentState&) = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::AgentLink> {
    std::size_t operator()(const corvane::AgentLink& link) const noexcept;
};
