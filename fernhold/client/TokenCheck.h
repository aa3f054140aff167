#pragma once

#include <optional>
#include <string>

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

}  // namespace fernhold
