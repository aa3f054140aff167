#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// Where an agent daemon listens: a host name or address literal and a TCP port. Stored as given;
/// the exchange clamps the port and refuses a host that cannot be sent.
struct AgentEndpoint {
    /// The agent's default TCP port.
    static constexpr std::int64_t defaultPort = 7311;

    std::string host;
    std::int64_t port = defaultPort;

    /// "host:port", with the host in square brackets when it holds a ":" (an IPv6 literal). The
    /// port as stored, unclamped. Also the value of the request's Host header.
    std::string display() const;

    friend bool operator==(const AgentEndpoint&, const AgentEndpoint&) = default;
};

/// An object with "host" (text) and "port" (integer), both required; other keys are ignored.
void fromJson(const JsonReader& reader, AgentEndpoint& value);
/// Writes "host", then "port".
void toJson(nlohmann::ordered_json& json, const AgentEndpoint& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentEndpoint> {
    std::size_t operator()(const fernhold::AgentEndpoint& endpoint) const noexcept {
        std::size_t seed = std::hash<std::string>()(endpoint.host);
        fernhold::hashing::combine(seed, std::hash<std::int64_t>()(endpoint.port));
        return seed;
    }
};
