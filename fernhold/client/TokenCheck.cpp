/*
 * Carries the outcome of a token check and words it for the user. The factories fill only the
 * fields of their kind, and explanation() reads only those.
 */
#include "fernhold/client/TokenCheck.h"

namespace fernhold {

TokenCheck TokenCheck::unexpected(int status, std::string code) {
    TokenCheck check(Kind::unexpected);
    check.status_ = status;
    check.code_ = std::move(code);
    return check;
}

TokenCheck TokenCheck::failed(std::string message) {
    TokenCheck check(Kind::failed);
    check.message_ = std::move(message);
    return check;
}

// An empty result covers both a rejected token and a check without a verdict; kind() tells them
// apart.
std::optional<TokenAccess> TokenCheck::access() const {
    switch (kind_) {
        case Kind::readOnly:
            return TokenAccess::readOnly;
        case Kind::writable:
            return TokenAccess::readWrite;
        default:
            return std::nullopt;
    }
}

// Status 500 with code "oops" reads "(HTTP 500, oops)". The sentences for unexpected and failed
// also say that the token was not saved, so callers must not store it in those cases.
std::string TokenCheck::explanation() const {
    switch (kind_) {
        case Kind::unexpected:
            return "Could not check this token's permissions (HTTP " + std::to_string(status_) +
                   ", " + code_ + "). It was not saved.";
        case Kind::failed:
            return "Could not reach Hetzner: " + message_ + ". The token was not saved.";
        case Kind::readOnly:
            return "Read-only token.";
        case Kind::invalid:
            return "Hetzner did not accept this token. Check that you copied all of it.";
        case Kind::writable:
            return "Read & write token.";
    }
    return "";
}

}  // namespace fernhold
