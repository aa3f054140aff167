#pragma once

#include <memory>
#include <set>
#include <string>

#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/client/TokenCheck.h"

namespace fernhold {

/// Finds out what a client's token may do without changing anything at the provider: reads one
/// page of a list every valid token may read, then sends a write that cannot succeed (a PUT to a
/// resource number that cannot exist) and reads how the provider refuses it.
class TokenVerifier {
public:
    explicit TokenVerifier(std::shared_ptr<HetznerClient> client) : client_(std::move(client)) {}

    /// The codes with which the provider refuses a write by a read-only token.
    static const std::set<std::string>& readOnlyCodes();

    /// Never throws: every failure becomes a TokenCheck.
    TokenCheck verify() const;

    /// The verdict on an error of the read step.
    static TokenCheck classifyRead(const HetznerError& error);
    /// The verdict on an error of the write probe.
    static TokenCheck classify(const HetznerError& error);

    /// The short text form of an error: its case name, with its text payload quoted in
    /// parentheses (decoding("...")). Never holds the token.
    static std::string textForm(const HetznerError& error);

private:
    std::shared_ptr<HetznerClient> client_;
};

}  // namespace fernhold
