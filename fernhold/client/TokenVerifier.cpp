/*
 * Determines a token's rights in two requests. verify() first reads one page of a list; an error
 * there is judged by classifyRead() and ends the check. Only after a successful read does it send
 * the write probe, whose refusal classify() translates into a verdict. The order matters: the read
 * shows that the token works, so the probe's answer can be taken as a statement about writing.
 */
#include "fernhold/client/TokenVerifier.h"

#include "fernhold/support/Quoting.h"

namespace fernhold {

namespace {
const char* rateLimitMessage = "rate limit reached, try again in a minute";

}  // namespace

const std::set<std::string>& TokenVerifier::readOnlyCodes() {
    static const std::set<std::string> codes{"forbidden", "token_readonly"};
    return codes;
}

// The optionals are dereferenced only in the api case, the one kind for which status() and code()
// hold a value.
std::string TokenVerifier::textForm(const HetznerError& error) {
    switch (error.kind()) {
        case HetznerError::Kind::api:
            return "api(status: " + std::to_string(*error.status()) +
                   ", code: " + quotedText(*error.code()) +
                   ", message: " + quotedText(error.message()) + ")";
        case HetznerError::Kind::rateLimited:
            return "rateLimited";
        case HetznerError::Kind::hostNotAllowed:
            return "hostNotAllowed(" + quotedText(error.text()) + ")";
        case HetznerError::Kind::writeNotAllowed:
            return "writeNotAllowed(" + quotedText(error.text()) + ")";
        case HetznerError::Kind::decoding:
            return "decoding(" + quotedText(error.text()) + ")";
        case HetznerError::Kind::invalidResponse:
            return "invalidResponse";
    }
    return "";
}

// A read says nothing about write rights, so no result here is readOnly or writable. Even a 403
// becomes unexpected.
TokenCheck TokenVerifier::classifyRead(const HetznerError& error) {
    switch (error.kind()) {
        case HetznerError::Kind::rateLimited:
            return TokenCheck::failed(rateLimitMessage);
        case HetznerError::Kind::api:
            if (*error.status() == 401) {
                return TokenCheck::invalid();
            }
            return TokenCheck::unexpected(*error.status(), *error.code());
        default:
            return TokenCheck::failed(textForm(error));
    }
}

TokenCheck TokenVerifier::classify(const HetznerError& error) {
    switch (error.kind()) {
        case HetznerError::Kind::rateLimited:
            return TokenCheck::failed(rateLimitMessage);
        case HetznerError::Kind::api: {
            int status = *error.status();
            const std::string code = *error.code();
            if (status == 401) {
                return TokenCheck::invalid();
            }
            // A "not_found" answer means the provider got as far as looking for the resource
            // instead of refusing the write, so the token may write. A 404 with another code falls
            // through to unexpected.
            if (status == 404 && code == "not_found") {
                return TokenCheck::writable();
            }
            // Both parts must match: 403 with "forbidden" means read-only, while 403 with an
            // unlisted code stays unexpected.
            if (status == 403 && readOnlyCodes().contains(code)) {
                return TokenCheck::readOnly();
            }
            return TokenCheck::unexpected(status, code);
        }
        default:
            return TokenCheck::failed(textForm(error));
    }
}

TokenCheck TokenVerifier::verify() const {
    try {
        // The list must belong to the API the client talks to; one page is enough, as only success
        // or failure counts.
        if (client_->api() == HetznerAPI::hetzner) {
            client_->storageBoxes(1);
        } else {
            client_->servers(1);
        }
    } catch (const HetznerError& error) {
        return classifyRead(error);
    } catch (const InvalidTokenError&) {
        // Never sent: the provider could not have accepted it either.
        return TokenCheck::invalid();
    } catch (const std::exception& error) {
        return TokenCheck::failed(error.what());
    } catch (...) {
        return TokenCheck::failed("unknown error");
    }
    try {
        client_->probe(WriteProbe::forAPI(client_->api()));
        // A probe that returns without an error was not refused, so it counts as writable too.
        return TokenCheck::writable();
    } catch (const HetznerError& error) {
        return classify(error);
    } catch (const std::exception& error) {
        return TokenCheck::failed(error.what());
    } catch (...) {
        return TokenCheck::failed("unknown error");
    }
}

}  // namespace fernhold
