/*
 * Builds the client's error values and the text that what() returns. Every factory follows the
 * same steps: construct with a kind, fill only the fields that kind uses, then call describe()
 * last, because describe() composes description_ from those fields. Storing the text up front lets
 * the noexcept what() hand out a pointer without building a string.
 */
#include "fernhold/client/HetznerError.h"

#include "fernhold/support/Iso8601.h"

namespace fernhold {

// For example, status 404, code "not_found" and message "gone" give "API error 404 (not_found):
// gone"; an empty message drops the colon and what follows.
HetznerError HetznerError::api(int status, std::string code, std::string message) {
    HetznerError error(Kind::api);
    error.status_ = status;
    error.code_ = std::move(code);
    error.message_ = std::move(message);
    error.describe();
    return error;
}

HetznerError HetznerError::rateLimited(std::optional<Instant> resetAt) {
    HetznerError error(Kind::rateLimited);
    error.resetAt_ = resetAt;
    error.describe();
    return error;
}

HetznerError HetznerError::hostNotAllowed(std::string host) {
    HetznerError error(Kind::hostNotAllowed);
    error.text_ = std::move(host);
    error.describe();
    return error;
}

HetznerError HetznerError::writeNotAllowed(std::string path) {
    HetznerError error(Kind::writeNotAllowed);
    error.text_ = std::move(path);
    error.describe();
    return error;
}

HetznerError HetznerError::decoding(std::string description) {
    HetznerError error(Kind::decoding);
    error.text_ = std::move(description);
    error.describe();
    return error;
}

HetznerError HetznerError::invalidResponse() {
    HetznerError error(Kind::invalidResponse);
    error.describe();
    return error;
}

// For other kinds status_ still holds its initial 0, so an empty optional keeps that 0 from being
// read as a real status.
std::optional<int> HetznerError::status() const {
    if (kind_ == Kind::api) {
        return status_;
    }
    return std::nullopt;
}

std::optional<std::string> HetznerError::code() const {
    if (kind_ == Kind::api) {
        return code_;
    }
    return std::nullopt;
}

// Equality ignores description_, so the text must stay a pure function of the compared fields.
void HetznerError::describe() {
    switch (kind_) {
        case Kind::api:
            description_ = "API error " + std::to_string(status_) + " (" + code_ + ")";
            if (!message_.empty()) {
                description_ += ": " + message_;
            }
            break;
        case Kind::rateLimited:
            description_ = "Rate limited";
            // Describing an error never throws: an instant without a date text is named by its
            // seconds since 1970.
            if (resetAt_ && hasIso8601Text(*resetAt_)) {
                description_ += " until " + formatIso8601(*resetAt_);
            } else if (resetAt_) {
                // The integer division turns a count of 5,000,000 into "5 s after 1970". This
                // branch needs only arithmetic, so it works for instants the formatter cannot
                // express.
                description_ += " until " +
                                std::to_string(resetAt_->time_since_epoch().count() / 1'000'000) +
                                " s after 1970";
            }
            break;
        case Kind::hostNotAllowed:
            description_ = "Host not allowed: " + text_;
            break;
        case Kind::writeNotAllowed:
            description_ = "Write not allowed: " + text_;
            break;
        case Kind::decoding:
            description_ = "Could not read the answer: " + text_;
            break;
        case Kind::invalidResponse:
            description_ = "The answer was not an HTTP response";
            break;
    }
}

}  // namespace fernhold
