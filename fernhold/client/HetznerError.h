#pragma once

#include <exception>
#include <optional>
#include <string>

#include "fernhold/support/Instant.h"

namespace fernhold {

/// The one error type of the provider's API client. Carries no user-facing texts and never the
/// token; the application words each case itself.
class HetznerError : public std::exception {
public:
    enum class Kind {
        api,              ///< status outside 200-299 other than 429, with code and message
        rateLimited,      ///< refused by the budget guard, or answered 429
        hostNotAllowed,   ///< URL not buildable, not https, or not one of the two API hosts
        writeNotAllowed,  ///< refused by the write guard
        decoding,         ///< the answer body could not be decoded
        invalidResponse,  ///< the answer was not an HTTP response
    };

    static HetznerError api(int status, std::string code, std::string message);
    static HetznerError rateLimited(std::optional<Instant> resetAt);
    static HetznerError hostNotAllowed(std::string host);
    static HetznerError writeNotAllowed(std::string path);
    static HetznerError decoding(std::string description);
    static HetznerError invalidResponse();

    Kind kind() const { return kind_; }
    /// The status of an api error; absent for every other case.
    std::optional<int> status() const;
    /// The code of an api error; absent for every other case.
    std::optional<std::string> code() const;
    /// The message of an api error.
    const std::string& message() const { return message_; }
    /// The reset time of a rateLimited error.
    std::optional<Instant> resetAt() const { return resetAt_; }
    /// The host of hostNotAllowed, the path of writeNotAllowed, the description of decoding.
    const std::string& text() const { return text_; }

    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const HetznerError& a, const HetznerError& b) {
        return a.kind_ == b.kind_ && a.status_ == b.status_ && a.code_ == b.code_ &&
               a.message_ == b.message_ && a.resetAt_ == b.resetAt_ && a.text_ == b.text_;
    }

private:
    explicit HetznerError(Kind kind) : kind_(kind) {}
    void describe();

    Kind kind_;
    int status_ = 0;
    std::string code_;
    std::string message_;
    std::optional<Instant> resetAt_;
    std::string text_;
    std::string description_;
};

}  // namespace fernhold
