#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fernhold {

/// Header fields in the order they were set or received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// Whether two field names are the same one, as HTTP compares them: without regard to case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
/// The value of the first field with this name, compared without regard to case.
std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

/// One fully built HTTP request.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::optional<std::string> body;
    /// How long the request may go without progress (connecting, or waiting for the next bytes of
    /// the answer) before it fails as timed out. An answer that keeps arriving may take longer.
    std::chrono::seconds timeout{60};

    /// A printable form with the bearer credential hidden: the method and URL, then one
    /// "Name: value" line per header field sorted by name, "Authorization" (any case) shown as
    /// "Bearer <redacted>". For diagnostics.
    std::string redactedDescription() const;
};

/// The status line and header fields of an HTTP answer.
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;

    std::optional<std::string> header(std::string_view name) const {
        return headerValue(headers, name);
    }
};

/// What a transport hands back: the whole body and the response.
struct TransportResult {
    std::string body;
    HttpResponse response;
};

/// The answer to one request of several sent together, or what ended the request.
struct TransportOutcome {
    std::optional<TransportResult> result;
    std::exception_ptr error;  ///< set exactly when `result` is absent
};

/// A failure of the network layer itself (no connection, unknown host, time-out, TLS, cancelled).
/// It is never an HetznerError: the client passes it on unchanged.
class TransportError : public std::runtime_error {
public:
    enum class Kind { cannotConnect, cannotFindHost, timedOut, tls, cancelled, other };

    TransportError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// Performs one HTTP request. Implementations are safe to use from several threads at once.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    /// Sends the request and waits for the whole answer. Throws TransportError for failures of
    /// the network layer and HetznerError::invalidResponse when the answer is not HTTP.
    virtual TransportResult send(const HttpRequest& request) = 0;
    /// Sends every request and waits until each has its answer or failed, one outcome per
    /// request in the same order; a failure of one ends no other. A transport that can carry
    /// several requests at once sends them together; this default sends them one after another.
    virtual std::vector<TransportOutcome> sendAll(const std::vector<HttpRequest>& requests);
};

}  // namespace fernhold
