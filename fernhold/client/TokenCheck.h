#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/client/TokenAccess.h"

namespace fernhold {

/// The result of checking what a token may do, with a sentence for the user.
class TokenCheck {
public:
    enum class Kind {
        unexpected,  ///< an error that says nothing about the token's rights (status, code)
        failed,      ///< the check could not be carried out (message)
        readOnly,
        invalid,  ///< the provider does not accept the token
        writable,
    };

    static TokenCheck unexpected(int status, std::string code);
    static TokenCheck failed(std::string message);
    static TokenCheck readOnly() { return TokenCheck(Kind::readOnly); }
    static TokenCheck invalid() { return TokenCheck(Kind::invalid); }
    static TokenCheck writable() { return TokenCheck(Kind::writable); }

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }

    /// readOnly or readWrite for a usable token; absent otherwise.
    std::optional<TokenAccess> access() const;
    bool isAccepted() const { return kind_ == Kind::readOnly || kind_ == Kind::writable; }
    /// The sentence shown to the user.
    std::string explanation() const;

    friend bool operator==(const TokenCheck&, const TokenCheck&) = default;

private:
    explicit TokenCheck(Kind kind) : kind_(kind) {}
    Kind kind_;
    int status_ = 0;
    std::string code_;
    std::string message_;
};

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
