/*
 * Runs a TLS client session over a non-blocking socket and reports failures in the exchange's own
 * terms. OpenSSL reaches the socket through a custom BIO whose callbacks record errno and end of
 * stream in io_. The constructor only prepares the session; handshake comes next, during which
 * verifyLeaf puts the certificate to the pin, and then writeAll and read. Those three share one
 * pattern: check the waiter, clear old errors, call OpenSSL, then either wait for the socket and
 * repeat or throw what failure makes of the error.
 */
#include "fernhold/agent/AgentExchangeTls.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

#include "fernhold/support/Hex.h"

namespace fernhold::agentio {

namespace {

bool isIPLiteral(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// A result of -1 with the retry flag set becomes SSL_ERROR_WANT_WRITE, which leads to a wait and
// another try; without the flag it is a real failure. errno is saved at once because later calls
// may overwrite it before failure looks.
int socketWrite(BIO* bio, const char* data, int length) {
    auto* io = static_cast<SocketIO*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    ssize_t sent = ::send(io->fd, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (sent >= 0) {
        return static_cast<int>(sent);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        BIO_set_retry_write(bio);
    } else {
        io->lastError = errno;
    }
    return -1;
}

int socketRead(BIO* bio, char* data, int length) {
    auto* io = static_cast<SocketIO*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    ssize_t received = ::recv(io->fd, data, static_cast<std::size_t>(length), 0);
    if (received > 0) {
        return static_cast<int>(received);
    }
    if (received == 0) {
        io->endOfStream = true;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        BIO_set_retry_read(bio);
    } else {
        io->lastError = errno;
    }
    return -1;
}

long socketControl(BIO* bio, int command, long, void*) {
    switch (command) {
        // Nothing is buffered here, but OpenSSL flushes after its handshake messages and needs a
        // positive answer to go on.
        case BIO_CTRL_FLUSH:
            return 1;
        case BIO_CTRL_EOF:
            return static_cast<SocketIO*>(BIO_get_data(bio))->endOfStream ? 1 : 0;
        default:
            return 0;
    }
}

BIO_METHOD* socketMethod() {
    // Built once and shared by all sessions; the initialisation of a static local is thread-safe.
    // A null result is kept too, so every later constructor call would throw.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "corvane agent socket");
        if (m != nullptr) {
            BIO_meth_set_write(m, socketWrite);
            BIO_meth_set_read(m, socketRead);
            BIO_meth_set_ctrl(m, socketControl);
        }
        return m;
    }();
    return method;
}

/// The only test of the peer: the SHA-256 fingerprint of the leaf, decided by the pin. No chain,
/// validity period, root or host name is evaluated.
int verifyLeaf(X509_STORE_CTX* store, void* argument) {
    auto* pin = static_cast<AgentExchange::Pin*>(argument);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf == nullptr) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(leaf, EVP_sha256(), digest, &length) != 1) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    // The pin compares the hex text of the 32-byte digest. A refusal ends the handshake, before
    // the request and any token in it are written.
    if (!pin->check(hex(std::span<const std::uint8_t>(digest, length)))) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    return 1;
}

}  // namespace

void TlsConnection::ContextDeleter::operator()(SSL_CTX* context) const {
    SSL_CTX_free(context);
}

void TlsConnection::SessionDeleter::operator()(SSL* ssl) const {
    SSL_free(ssl);
}

TlsConnection::TlsConnection(FileDescriptor socket, const std::string& host,
                             AgentExchange::Pin& pin)
    : socket_(std::move(socket)) {
    io_.fd = socket_.get();
    context_.reset(SSL_CTX_new(TLS_client_method()));
    if (!context_ || SSL_CTX_set_min_proto_version(context_.get(), TLS1_3_VERSION) != 1) {
        throw TransportFailure{TransportFailure::Kind::tls, 0};
    }
    // SSL_VERIFY_PEER makes a zero from verifyLeaf end the handshake; the callback set next
    // replaces OpenSSL's own chain verification.
    SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context_.get(), verifyLeaf, &pin);
    // The agent ends its answer by closing the connection, with or without a TLS
    // close_notify; both are the end of the stream.
    SSL_CTX_set_options(context_.get(), SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_TICKET);
    // A resumed session would present no certificate and leave the pin nothing to check.
    SSL_CTX_set_session_cache_mode(context_.get(), SSL_SESS_CACHE_OFF);
    ssl_.reset(SSL_new(context_.get()));
    BIO* bio = socketMethod() != nullptr ? BIO_new(socketMethod()) : nullptr;
    if (!ssl_ || bio == nullptr) {
        BIO_free(bio);
        throw TransportFailure{TransportFailure::Kind::tls, 0};
    }
    BIO_set_data(bio, &io_);
    BIO_set_init(bio, 1);
    // From here the session owns the BIO, for both directions; until this call a failure has to
    // free it by hand, as above.
    SSL_set_bio(ssl_.get(), bio, bio);
    // Server Name Indication carries host names, not IP addresses.
    if (!isIPLiteral(host)) {
        SSL_set_tlsext_host_name(ssl_.get(), host.c_str());
    }
    SSL_set_connect_state(ssl_.get());
}

TlsConnection::~TlsConnection() {
    ERR_clear_error();
}

void TlsConnection::handshake(const Waiter& waiter) {
    for (;;) {
        waiter.check();
        begin();
        int result = SSL_connect(ssl_.get());
        if (result == 1) {
            return;
        }
        int error = SSL_get_error(ssl_.get(), result);
        if (!waitFor(error, waiter)) {
            throw failure(error, true);
        }
    }
}

void TlsConnection::writeAll(const std::string& bytes, const Waiter& waiter) {
    for (;;) {
        waiter.check();
        begin();
        // Partial writes are not enabled, so a positive result covers the whole buffer and no
        // offset is kept. A retry passes the same buffer and length, as OpenSSL requires.
        int result = SSL_write(ssl_.get(), bytes.data(), static_cast<int>(bytes.size()));
        if (result > 0) {
            return;
        }
        int error = SSL_get_error(ssl_.get(), result);
        if (!waitFor(error, waiter)) {
            throw failure(error, false);
        }
    }
}

std::size_t TlsConnection::read(char* into, std::size_t capacity, const Waiter& waiter) {
    for (;;) {
        waiter.check();
        begin();
        int result = SSL_read(ssl_.get(), into, static_cast<int>(capacity));
        if (result > 0) {
            return static_cast<std::size_t>(result);
        }
        int error = SSL_get_error(ssl_.get(), result);
        // A close_notify and a bare close with no errno recorded both count as the end.
        if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && io_.lastError == 0)) {
            return 0;
        }
        if (!waitFor(error, waiter)) {
            throw failure(error, false);
        }
    }
}

// SSL_get_error also looks at the thread's error queue, so a stale entry could turn a simple wait
// into a failure. Resetting lastError likewise keeps an earlier errno from being blamed on the
// next call.
void TlsConnection::begin() {
    ERR_clear_error();
    io_.lastError = 0;
}

// The direction comes from the error, not from the calling method, since a TLS read may need to
// write first and the reverse.
bool TlsConnection::waitFor(int error, const Waiter& waiter) const {
    if (error == SSL_ERROR_WANT_READ) {
        waiter.wait(socket_.get(), POLLIN);
        return true;
    }
    if (error == SSL_ERROR_WANT_WRITE) {
        waiter.wait(socket_.get(), POLLOUT);
        return true;
    }
    return false;
}

// A reset connection leaves ECONNRESET in lastError and becomes posix, while a peer that closes
// during the handshake or does not speak TLS becomes tls.
TransportFailure TlsConnection::failure(int error, bool handshaking) const {
    if (error == SSL_ERROR_SYSCALL && io_.lastError != 0) {
        return {TransportFailure::Kind::posix, io_.lastError};
    }
    if (error == SSL_ERROR_SSL || error == SSL_ERROR_SYSCALL ||
        (handshaking && error == SSL_ERROR_ZERO_RETURN)) {
        return {TransportFailure::Kind::tls, 0};
    }
    return {TransportFailure::Kind::other, error};
}

}  // namespace fernhold::agentio
