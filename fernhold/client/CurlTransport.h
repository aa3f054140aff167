#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fernhold/client/HTTPTransport.h"

namespace fernhold {

/// The HTTP transport on libcurl; several API clients may share one. It keeps what makes a
/// request cheap for its own lifetime: a small set of open connections (and TLS sessions) to the
/// hosts it has talked to and the loaded store of trusted certificates. It keeps nothing else: no
/// cookie engine, no cache of answers, no credentials, and no redirects followed (a 3xx comes back
/// as the answer). TLS certificate and host verification are always on. A request gives up when it
/// goes for longer than its own time-out without progress: while connecting, or while waiting for
/// the next bytes of the answer. A slow answer that keeps arriving is not cut off.
///
/// All requests of a transport go through one libcurl multi handle: a server that offers HTTP/2
/// (by ALPN) carries every request in flight on one connection; otherwise at most
/// `maxConnectionsPerHost` HTTP/1.1 connections are open to a host and further requests wait for
/// one of them. A connection idle for longer than `maxIdleConnectionAge` is closed instead of
/// reused. The multi handle is driven by a thread that waits for an answer (no thread of its
/// own), so an idle transport costs nothing. Safe to use from several threads at once.
class CurlTransport : public HTTPTransport {
public:
    struct Options {
        /// Trust only the certificates in this PEM file instead of the system's (tests and
        /// benchmarks that talk to a server with a certificate of their own).
        std::string trustedCertificatesFile;
        /// Longer than the default pause between two polls (a minute), so that a steady poll
        /// finds its connection open, and shorter than the 75 s a common front (nginx) keeps an
        /// idle connection, so that a connection the front may be closing is never reused.
        std::chrono::seconds maxIdleConnectionAge{65};
        /// HTTP/1.1 connections to one host at most.
        long maxConnectionsPerHost = 4;
    };

    /// Trusts the system's certificate authorities.
    CurlTransport();
    /// Trusts only the certificates in this PEM file instead of the system's. For tests that talk
    /// to a server with a certificate of their own; the application never uses it.
    explicit CurlTransport(std::string trustedCertificatesFile);
    explicit CurlTransport(Options options);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    TransportResult send(const HttpRequest& request) override;
    std::vector<TransportOutcome> sendAll(const std::vector<HttpRequest>& requests) override;

    /// Ends every request in flight and every later one with TransportError::Kind::cancelled.
    void cancel();

private:
    class Session;

    std::atomic<bool> cancelled_{false};
    std::unique_ptr<Session> session_;
};

}  // namespace fernhold
