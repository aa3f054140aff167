#pragma once

#include <atomic>

#include "fernhold/client/HTTPTransport.h"

namespace fernhold {

/// The HTTP transport on libcurl. Nothing survives between requests: one easy handle per request,
/// no cookie engine, no cache, no redirects followed (a 3xx comes back as the answer). TLS
/// certificate and host verification are always on. A request gives up after 20 seconds without
/// progress or when its own time-out runs out. Safe to use from several threads at once.
class CurlTransport : public HTTPTransport {
public:
    CurlTransport();
    TransportResult send(const HttpRequest& request) override;

    /// Ends every request in flight and every later one with TransportError::Kind::cancelled.
    void cancel() { cancelled_ = true; }

    /// The longest wait without any progress.
    static constexpr long idleTimeoutSeconds = 20;

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace fernhold
