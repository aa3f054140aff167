#pragma once

// The TLS side of an agent exchange: one TLS 1.3 session over a connected socket, whose peer is
// judged only by the pin. Used only by the exchange's own sources.

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "fernhold/agent/AgentExchange.h"
#include "fernhold/agent/AgentExchangeSocket.h"

namespace fernhold::agentio {

/// The socket as OpenSSL sees it. Our own BIO sends with MSG_NOSIGNAL, so a peer that goes away
/// never raises SIGPIPE in the application, and it keeps the errno of the last failed call.
struct SocketIO {
    int fd = -1;
    int lastError = 0;
    bool endOfStream = false;
};

/// One TLS session over one connected socket. Members are released in reverse order: the session
/// (with its BIO) before the socket state it points to.
class TlsConnection {
public:
    /// Sets up the session; the only test of the peer is `pin`, which must outlive the session.
    /// Throws TransportFailure when OpenSSL cannot set it up.
    TlsConnection(FileDescriptor socket, const std::string& host, AgentExchange::Pin& pin);
    ~TlsConnection();

    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    void handshake(const Waiter& waiter);
    void writeAll(const std::string& bytes, const Waiter& waiter);

    /// One read of at most `capacity` bytes into `into`. Returns the count read, 0 at the end of
    /// the stream, and throws the failure otherwise.
    std::size_t read(char* into, std::size_t capacity, const Waiter& waiter);

private:
    struct ContextDeleter {
        void operator()(SSL_CTX* context) const;
    };
    struct SessionDeleter {
        void operator()(SSL* ssl) const;
    };

    void begin();
    /// Waits for the socket when OpenSSL asks for it; false when the error is a failure.
    bool waitFor(int error, const Waiter& waiter) const;
    TransportFailure failure(int error, bool handshaking) const;

    FileDescriptor socket_;
    SocketIO io_;
    std::unique_ptr<SSL_CTX, ContextDeleter> context_;
    std::unique_ptr<SSL, SessionDeleter> ssl_;
};

}  // namespace fernhold::agentio
