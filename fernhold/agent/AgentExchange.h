#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "fernhold/agent/AgentEndpoint.h"
#include "fernhold/agent/AgentError.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// Carries exactly one HTTPS request to an agent daemon and brings back the raw answer.
///
/// Each exchange opens its own TCP connection with TLS 1.3 or later, decides about the agent's
/// certificate only by the SHA-256 fingerprint of the leaf (any certificate on first contact, or
/// exactly the pinned one), writes one hand-built HTTP/1.0 GET request and reads until the agent
/// closes the connection. Nothing is reused, retried or cached. `run` blocks the calling thread
/// and is called once per exchange.
class AgentExchange {
public:
    /// The smallest TLS version the exchange speaks (TLS 1.3); there is no largest.
    static constexpr int minimumTLSVersion = 0x0304;
    /// The most bytes taken from the connection in one read.
    static constexpr std::size_t largestRead = 65536;
    /// The largest response accepted; one byte more fails with invalidResponse.
    static constexpr std::size_t largestResponse = 16777216;

    /// The certificate decision: records the fingerprint of every certificate presented and
    /// accepts it when nothing is pinned or when it equals the pin.
    class Pin {
    public:
        explicit Pin(std::optional<std::string> expected) : expected_(std::move(expected)) {}

        /// Records the fingerprint as seen and answers whether to accept the certificate.
        bool check(const std::string& fingerprint);

        const std::optional<std::string>& expected() const { return expected_; }
        /// The fingerprint of the certificate most recently presented.
        const std::optional<std::string>& seen() const { return seen_; }
        /// True after a check whose fingerprint differed from the pinned one.
        bool mismatched() const { return mismatched_; }

    private:
        std::optional<std::string> expected_;
        std::optional<std::string> seen_;
        bool mismatched_ = false;
    };

    /// The raw answer and the fingerprint of the certificate the agent presented.
    struct Response {
        std::string bytes;
        std::string fingerprint;
    };

    /// A parsed answer: the status code and the body (dechunked when the answer says so).
    struct Parsed {
        std::int64_t status = 0;
        std::string body;

        friend bool operator==(const Parsed&, const Parsed&) = default;
    };

    /// Builds the request for `target` (path and query, beginning with "/"). With a token the
    /// request carries it as a bearer credential; with a pin only that certificate is accepted.
    /// Starts nothing.
    AgentExchange(AgentEndpoint endpoint, std::string target, std::optional<std::string> token,
                  std::optional<std::string> pinned);

    AgentExchange(const AgentExchange&) = delete;
    AgentExchange& operator=(const AgentExchange&) = delete;

    /// Connects, sends the request and reads the whole answer, giving up after `timeout` seconds
    /// on a monotonic clock. Throws AgentError for every failure and AgentRequestCancelled when
    /// `stop` is requested before the answer is complete. A second call throws std::logic_error.
    Response run(TimeInterval timeout, std::stop_token stop = {});

    /// The complete request bytes.
    const std::string& request() const { return request_; }
    const Pin& pin() const { return pin_; }
    /// The TCP port connected to: the endpoint's port clamped into 0 to 65,535.
    std::uint16_t port() const { return port_; }

    /// Splits raw response bytes into status and body; a body sent with
    /// "Transfer-Encoding: chunked" is decoded. Fails with AgentError::invalidResponse.
    static Parsed parse(std::string_view data);
    /// Decodes a body in HTTP/1.1 chunked transfer coding. Fails with
    /// AgentError::invalidResponse.
    static std::string dechunk(std::string_view data);

private:
    AgentEndpoint endpoint_;
    std::uint16_t port_;
    std::optional<std::string> token_;
    std::string request_;
    Pin pin_;
    std::string buffer_;
    bool started_ = false;
};

}  // namespace fernhold
