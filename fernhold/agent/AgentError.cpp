/*
 * Maps error kinds to their names and back, with the switch in rawValue as the single source of
 * the names.
 */
#include "fernhold/agent/AgentError.h"

namespace fernhold {

const char* AgentError::what() const noexcept {
    // data() is a valid C string only because rawValue returns views of whole string literals.
    return rawValue(kind_).data();
}

std::string_view rawValue(AgentError::Kind kind) {
    switch (kind) {
        case AgentError::Kind::invalidAddress:
            return "invalidAddress";
        case AgentError::Kind::refused:
            return "refused";
        case AgentError::Kind::timedOut:
            return "timedOut";
        case AgentError::Kind::unreachable:
            return "unreachable";
        case AgentError::Kind::notAgent:
            return "notAgent";
        case AgentError::Kind::wrongKey:
            return "wrongKey";
        case AgentError::Kind::certificateChanged:
            return "certificateChanged";
        case AgentError::Kind::invalidResponse:
            return "invalidResponse";
    }
    // Reached only by a value outside the enumeration.
    return "unreachable";
}

std::optional<AgentError::Kind> parseAgentErrorKind(std::string_view text) {
    // Searching through rawValue keeps both directions in step; a kind absent from
    // allAgentErrorKinds would not be found.
    for (AgentError::Kind kind : allAgentErrorKinds) {
        if (rawValue(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace fernhold
