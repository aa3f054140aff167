#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "fernhold/client/HTTPTransport.h"

namespace fernhold {

/// The HTTP transport on libcurl, one per API client. It keeps what makes a request cheap for
/// its own lifetime: open connections (and TLS sessions) to the hosts it has talked to and the
/// loaded store of trusted certificates. It keeps nothing else: no cookie engine, no cache of
/// answers, no credentials, and no redirects followed (a 3xx comes back as the answer). TLS
/// certificate and host verification are always on. A request gives up after 20 seconds without
/// progress or when its own time-out runs out. Safe to use from several threads at once: each
/// request in flight has a connection of its own.
class CurlTransport : public HTTPTransport {
public:
    /// Trusts the system's certificate authorities.
    CurlTransport();
    /// Trusts only the certificates in this PEM file instead of the system's. For tests that talk
    /// to a server with a certificate of their own; the application never uses it.
    explicit CurlTransport(std::string trustedCertificatesFile);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    TransportResult send(const HttpRequest& request) override;

    /// Ends every request in flight and every later one with TransportError::Kind::cancelled.
    void cancel() { cancelled_ = true; }

    /// The longest wait without any progress.
    static constexpr long idleTimeoutSeconds = 20;

private:
    class Session;

    std::atomic<bool> cancelled_{false};
    std::unique_ptr<Session> session_;
};

}  // namespace fernhold
