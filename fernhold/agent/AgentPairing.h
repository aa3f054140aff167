#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "fernhold/support/Hashing.h"

namespace fernhold {

/// What a successful pairing handshake hands back.
struct AgentPairing {
    /// SHA-256 over the DER bytes of the certificate the agent presented, 64 lowercase hex digits:
    /// the pin for every later request.
    std::string fingerprint;
    /// The agent's version as its hello answer states it.
    std::string version;

    friend bool operator==(const AgentPairing&, const AgentPairing&) = default;
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentPairing> {
    std::size_t operator()(const fernhold::AgentPairing& pairing) const noexcept {
        std::size_t seed = std::hash<std::string>()(pairing.fingerprint);
        fernhold::hashing::combine(seed, std::hash<std::string>()(pairing.version));
        return seed;
    }
};
