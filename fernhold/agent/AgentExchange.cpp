#include "fernhold/agent/AgentExchange.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "fernhold/support/Hex.h"
#include "fernhold/support/Parsing.h"

namespace fernhold {

namespace {

using SteadyClock = std::chrono::steady_clock;

// ---- Text helpers ----

/// Decodes the UTF-8 sequence at the front of text. Returns its length, or 0 when the bytes there
/// are not a well-formed sequence.
std::size_t decodeFront(std::string_view text, char32_t& codePoint) {
    if (text.empty()) {
        return 0;
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length;
    char32_t value;
    char32_t smallest;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1f;
        smallest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
        smallest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3f);
    }
    if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return 0;
    }
    codePoint = value;
    return length;
}

/// Horizontal spacing: the tab and the space separators of Unicode.
bool isHorizontalSpace(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
           c == 0x202f || c == 0x205f || c == 0x3000;
}

bool isWhiteSpaceOrControl(char32_t c) {
    return c <= 0x20 || (c >= 0x7f && c <= 0x9f) || isHorizontalSpace(c) || c == 0x2028 ||
           c == 0x2029;
}

/// A host can go into the Host line and to the resolver only when it is non-empty, well-formed
/// UTF-8 and free of control characters and white space.
bool isSendableHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    while (!host.empty()) {
        char32_t c;
        std::size_t length = decodeFront(host, c);
        if (length == 0 || isWhiteSpaceOrControl(c)) {
            return false;
        }
        host.remove_prefix(length);
    }
    return true;
}

/// Removes horizontal spacing from both ends of text. Bytes that are not well-formed UTF-8 stop
/// the trimming, like any other character.
std::string_view trimHorizontalSpace(std::string_view text) {
    for (;;) {
        char32_t c;
        std::size_t length = decodeFront(text, c);
        if (length == 0 || !isHorizontalSpace(c)) {
            break;
        }
        text.remove_prefix(length);
    }
    for (;;) {
        bool trimmed = false;
        // The last character starts at most three continuation bytes before the end.
        for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
            char32_t c;
            std::string_view tail = text.substr(text.size() - length);
            if (decodeFront(tail, c) == length) {
                if (isHorizontalSpace(c)) {
                    text.remove_suffix(length);
                    trimmed = true;
                }
                break;
            }
        }
        if (!trimmed) {
            break;
        }
    }
    return text;
}

/// A hexadecimal chunk size: one optional sign, then at least one hex digit. Absent when
/// unreadable, negative, or too large to add the closing CR LF within the signed 64-bit range.
std::optional<std::int64_t> parseChunkSize(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    constexpr std::int64_t largest = INT64_MAX - 2;
    std::int64_t value = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else {
            return std::nullopt;
        }
        if (value > (largest - digit) / 16) {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    if (negative && value != 0) {
        return std::nullopt;
    }
    return value;
}

std::string asciiLowercaseWithoutSpaces(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char ch : line) {
        if (ch == ' ') {
            continue;
        }
        out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    }
    return out;
}

bool isIPLiteral(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// ---- Transport failures, before they become AgentError ----

struct TransportFailure {
    enum class Kind { posix, nameResolution, tls, other };
    Kind kind;
    int code = 0;
};

AgentError map(const TransportFailure& failure, const AgentExchange::Pin& pin) {
    switch (failure.kind) {
        case TransportFailure::Kind::posix:
            if (failure.code == ETIMEDOUT) {
                return AgentError::timedOut();
            }
            if (failure.code == ECONNREFUSED) {
                return AgentError::refused();
            }
            return pin.mismatched() ? AgentError::certificateChanged() : AgentError::unreachable();
        case TransportFailure::Kind::nameResolution:
            return AgentError::invalidAddress();
        case TransportFailure::Kind::tls:
            return pin.mismatched() ? AgentError::certificateChanged() : AgentError::notAgent();
        case TransportFailure::Kind::other:
            break;
    }
    return pin.mismatched() ? AgentError::certificateChanged() : AgentError::unreachable();
}

// ---- Waiting with a deadline and a stop token ----

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

/// Waits for a socket until the exchange's deadline, waking at once when the stop token is
/// requested. Throws AgentError::timedOut once the deadline has passed and AgentRequestCancelled
/// on a stop request.
class Waiter {
public:
    Waiter(SteadyClock::time_point deadline, std::stop_token stop)
        : deadline_(deadline), stop_(std::move(stop)) {
        if (stop_.stop_possible()) {
            wake_ = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
            if (wake_.get() < 0) {
                throw TransportFailure{TransportFailure::Kind::posix, errno};
            }
            callback_.emplace(stop_, Wake{wake_.get()});
        }
    }

    SteadyClock::time_point deadline() const { return deadline_; }
    const std::stop_token& stopToken() const { return stop_; }

    /// Throws when the stop token is requested or the deadline has passed.
    void check() const {
        if (stop_.stop_requested()) {
            throw AgentRequestCancelled();
        }
        if (SteadyClock::now() >= deadline_) {
            throw AgentError::timedOut();
        }
    }

    /// Returns once the socket reports one of the events (or an error or hang-up).
    void wait(int fd, short events) const {
        for (;;) {
            check();
            auto remaining =
                std::chrono::ceil<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
            int timeout = static_cast<int>(std::clamp<std::int64_t>(remaining.count(), 0, INT_MAX));
            pollfd fds[2] = {{fd, events, 0}, {wake_.get(), POLLIN, 0}};
            int ready = ::poll(fds, wake_.get() >= 0 ? 2 : 1, timeout);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw TransportFailure{TransportFailure::Kind::posix, errno};
            }
            if (fds[1].revents != 0) {
                throw AgentRequestCancelled();
            }
            if (fds[0].revents != 0) {
                return;
            }
        }
    }

private:
    struct Wake {
        int fd;
        void operator()() const noexcept {
            std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(fd, &one, sizeof one);
        }
    };

    SteadyClock::time_point deadline_;
    std::stop_token stop_;
    FileDescriptor wake_;
    std::optional<std::stop_callback<Wake>> callback_;
};

// ---- Name resolution ----

/// One lookup in the system resolver, run on a thread of its own so that the exchange can give
/// up on it at its deadline or on a stop request; an abandoned lookup finishes and frees itself.
struct Lookup {
    std::mutex mutex;
    std::condition_variable_any finished;
    bool done = false;
    int status = 0;
    addrinfo* addresses = nullptr;

    ~Lookup() {
        if (addresses != nullptr) {
            ::freeaddrinfo(addresses);
        }
    }
};

std::shared_ptr<Lookup> resolve(const std::string& host, std::uint16_t port, const Waiter& waiter) {
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host, service = std::to_string(port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_protocol = IPPROTO_TCP;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* addresses = nullptr;
            int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
            std::lock_guard lock(lookup->mutex);
            lookup->status = status;
            lookup->addresses = addresses;
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        throw TransportFailure{TransportFailure::Kind::other, 0};
    }
    std::unique_lock lock(lookup->mutex);
    std::stop_token stop = waiter.stopToken();
    if (!lookup->finished.wait_until(lock, stop, waiter.deadline(), [&] { return lookup->done; })) {
        lock.unlock();
        waiter.check();
        throw AgentError::timedOut();
    }
    if (lookup->status != 0 || lookup->addresses == nullptr) {
        throw TransportFailure{TransportFailure::Kind::nameResolution, lookup->status};
    }
    return lookup;
}

/// Connects to the first address that accepts, in the resolver's order. When none does, the
/// failure of the last one is reported.
FileDescriptor connectToAny(const addrinfo* addresses, const Waiter& waiter) {
    int lastError = ECONNREFUSED;
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        waiter.check();
        FileDescriptor socket(::socket(address->ai_family,
                                       address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                       address->ai_protocol));
        if (socket.get() < 0) {
            lastError = errno;
            continue;
        }
        if (::connect(socket.get(), address->ai_addr, address->ai_addrlen) == 0) {
            return socket;
        }
        if (errno != EINPROGRESS) {
            lastError = errno;
            continue;
        }
        waiter.wait(socket.get(), POLLOUT);
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        if (error == 0) {
            return socket;
        }
        lastError = error;
    }
    throw TransportFailure{TransportFailure::Kind::posix, lastError};
}

// ---- TLS over the socket ----

/// The socket as OpenSSL sees it. Our own BIO sends with MSG_NOSIGNAL, so a peer that goes away
/// never raises SIGPIPE in the application, and it keeps the errno of the last failed call.
struct SocketIO {
    int fd = -1;
    int lastError = 0;
    bool endOfStream = false;
};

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
        case BIO_CTRL_FLUSH:
            return 1;
        case BIO_CTRL_EOF:
            return static_cast<SocketIO*>(BIO_get_data(bio))->endOfStream ? 1 : 0;
        default:
            return 0;
    }
}

BIO_METHOD* socketMethod() {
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
    if (!pin->check(hex(std::span<const std::uint8_t>(digest, length)))) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    return 1;
}

struct ContextDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SessionDeleter {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

/// One TLS session over one connected socket. Members are released in reverse order: the session
/// (with its BIO) before the socket state it points to.
class TlsConnection {
public:
    TlsConnection(FileDescriptor socket, const std::string& host, AgentExchange::Pin& pin)
        : socket_(std::move(socket)) {
        io_.fd = socket_.get();
        context_.reset(SSL_CTX_new(TLS_client_method()));
        if (!context_ || SSL_CTX_set_min_proto_version(context_.get(), TLS1_3_VERSION) != 1) {
            throw TransportFailure{TransportFailure::Kind::tls, 0};
        }
        SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_cert_verify_callback(context_.get(), verifyLeaf, &pin);
        // The agent ends its answer by closing the connection, with or without a TLS
        // close_notify; both are the end of the stream.
        SSL_CTX_set_options(context_.get(), SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_TICKET);
        SSL_CTX_set_session_cache_mode(context_.get(), SSL_SESS_CACHE_OFF);
        ssl_.reset(SSL_new(context_.get()));
        BIO* bio = socketMethod() != nullptr ? BIO_new(socketMethod()) : nullptr;
        if (!ssl_ || bio == nullptr) {
            BIO_free(bio);
            throw TransportFailure{TransportFailure::Kind::tls, 0};
        }
        BIO_set_data(bio, &io_);
        BIO_set_init(bio, 1);
        SSL_set_bio(ssl_.get(), bio, bio);
        if (!isIPLiteral(host)) {
            SSL_set_tlsext_host_name(ssl_.get(), host.c_str());
        }
        SSL_set_connect_state(ssl_.get());
    }

    ~TlsConnection() { ERR_clear_error(); }

    void handshake(const Waiter& waiter) {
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

    void writeAll(const std::string& bytes, const Waiter& waiter) {
        for (;;) {
            waiter.check();
            begin();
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

    /// One read of at most `capacity` bytes into `into`. Returns the count read, 0 at the end of
    /// the stream, and throws the failure otherwise.
    std::size_t read(char* into, std::size_t capacity, const Waiter& waiter) {
        for (;;) {
            waiter.check();
            begin();
            int result = SSL_read(ssl_.get(), into, static_cast<int>(capacity));
            if (result > 0) {
                return static_cast<std::size_t>(result);
            }
            int error = SSL_get_error(ssl_.get(), result);
            if (error == SSL_ERROR_ZERO_RETURN ||
                (error == SSL_ERROR_SYSCALL && io_.lastError == 0)) {
                return 0;
            }
            if (!waitFor(error, waiter)) {
                throw failure(error, false);
            }
        }
    }

private:
    void begin() {
        ERR_clear_error();
        io_.lastError = 0;
    }

    /// Waits for the socket when OpenSSL asks for it; false when the error is a failure.
    bool waitFor(int error, const Waiter& waiter) const {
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

    TransportFailure failure(int error, bool handshaking) const {
        if (error == SSL_ERROR_SYSCALL && io_.lastError != 0) {
            return {TransportFailure::Kind::posix, io_.lastError};
        }
        if (error == SSL_ERROR_SSL || error == SSL_ERROR_SYSCALL ||
            (handshaking && error == SSL_ERROR_ZERO_RETURN)) {
            return {TransportFailure::Kind::tls, 0};
        }
        return {TransportFailure::Kind::other, error};
    }

    FileDescriptor socket_;
    SocketIO io_;
    std::unique_ptr<SSL_CTX, ContextDeleter> context_;
    std::unique_ptr<SSL, SessionDeleter> ssl_;
};

std::string buildRequest(const AgentEndpoint& endpoint, const std::string& target,
                         const std::optional<std::string>& token) {
    std::string request = "GET " + target + " HTTP/1.0\r\n";
    request += "Host: " + endpoint.display() + "\r\n";
    request += "User-Agent: Corvane\r\n";
    request += "Accept: application/json\r\n";
    if (token) {
        request += "Authorization: Bearer " + *token + "\r\n";
    }
    request += "\r\n";
    return request;
}

bool hasControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

SteadyClock::time_point deadlineAfter(TimeInterval timeout) {
    // A time-out that is not a positive number expires at once; a day is plenty for any request.
    double seconds = timeout.count();
    if (!(seconds > 0)) {
        seconds = 0;
    }
    seconds = std::min(seconds, 86400.0);
    return SteadyClock::now() +
           std::chrono::ceil<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

bool AgentExchange::Pin::check(const std::string& fingerprint) {
    seen_ = fingerprint;
    if (!expected_) {
        mismatched_ = false;
        return true;
    }
    mismatched_ = *expected_ != fingerprint;
    return !mismatched_;
}

AgentExchange::AgentExchange(AgentEndpoint endpoint, std::string target,
                             std::optional<std::string> token, std::optional<std::string> pinned)
    : endpoint_(std::move(endpoint)),
      port_(static_cast<std::uint16_t>(std::clamp<std::int64_t>(endpoint_.port, 0, 65535))),
      token_(std::move(token)),
      request_(buildRequest(endpoint_, target, token_)),
      pin_(std::move(pinned)) {
    if (target.empty() || target.front() != '/' || hasControlOrSpace(target)) {
        throw std::invalid_argument("An agent request target is a path beginning with \"/\"");
    }
}

AgentExchange::Response AgentExchange::run(TimeInterval timeout, std::stop_token stop) {
    if (started_) {
        throw std::logic_error("An agent exchange runs once");
    }
    started_ = true;
    SteadyClock::time_point deadline = deadlineAfter(timeout);

    // Outside input that would change the request's head is never sent.
    if (!isSendableHost(endpoint_.host)) {
        throw AgentError::invalidAddress();
    }
    if (token_ && hasControlOrSpace(*token_)) {
        throw AgentError::wrongKey();
    }

    try {
        Waiter waiter(deadline, std::move(stop));
        waiter.check();
        std::shared_ptr<Lookup> lookup = resolve(endpoint_.host, port_, waiter);
        TlsConnection connection(connectToAny(lookup->addresses, waiter), endpoint_.host, pin_);
        connection.handshake(waiter);
        connection.writeAll(request_, waiter);

        std::vector<char> chunk(largestRead);
        for (;;) {
            std::size_t count;
            try {
                count = connection.read(chunk.data(), chunk.size(), waiter);
            } catch (const TransportFailure&) {
                if (buffer_.empty()) {
                    throw;
                }
                // An error after some bytes ends the response.
                break;
            }
            buffer_.append(chunk.data(), count);
            if (buffer_.size() > largestResponse) {
                throw AgentError::invalidResponse();
            }
            if (count == 0) {
                break;
            }
        }
    } catch (const TransportFailure& failure) {
        throw map(failure, pin_);
    }

    if (!pin_.seen()) {
        // A response without a certificate seen is never accepted.
        throw AgentError::notAgent();
    }
    return Response{std::move(buffer_), *pin_.seen()};
}

AgentExchange::Parsed AgentExchange::parse(std::string_view data) {
    std::size_t end = data.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        throw AgentError::invalidResponse();
    }
    std::string_view head = data.substr(0, end);
    std::string_view body = data.substr(end + 4);

    std::size_t lineEnd = head.find("\r\n");
    std::string_view statusLine = head.substr(0, lineEnd);
    std::vector<std::string_view> pieces;
    while (!statusLine.empty()) {
        std::size_t space = statusLine.find(' ');
        std::string_view piece = statusLine.substr(0, space);
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        if (space == std::string_view::npos) {
            break;
        }
        statusLine.remove_prefix(space + 1);
    }
    if (pieces.size() < 2 || !pieces[0].starts_with("HTTP/")) {
        throw AgentError::invalidResponse();
    }
    std::optional<std::int64_t> status = parseInt64(pieces[1]);
    if (!status) {
        throw AgentError::invalidResponse();
    }

    bool chunked = false;
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        if (asciiLowercaseWithoutSpaces(head.substr(0, lineEnd)) == "transfer-encoding:chunked") {
            chunked = true;
            break;
        }
    }
    return Parsed{*status, chunked ? dechunk(body) : std::string(body)};
}

std::string AgentExchange::dechunk(std::string_view data) {
    std::string output;
    std::string_view rest = data;
    for (;;) {
        std::size_t lineEnd = rest.find("\r\n");
        if (lineEnd == std::string_view::npos) {
            throw AgentError::invalidResponse();
        }
        std::string_view sizeLine = rest.substr(0, lineEnd);
        // The first non-empty piece before any ";": chunk extensions are ignored.
        std::string_view first;
        while (!sizeLine.empty()) {
            std::size_t semicolon = sizeLine.find(';');
            std::string_view piece = sizeLine.substr(0, semicolon);
            if (!piece.empty()) {
                first = piece;
                break;
            }
            if (semicolon == std::string_view::npos) {
                break;
            }
            sizeLine.remove_prefix(semicolon + 1);
        }
        std::optional<std::int64_t> size = parseChunkSize(trimHorizontalSpace(first));
        if (!size) {
            throw AgentError::invalidResponse();
        }
        if (*size == 0) {
            return output;
        }
        rest.remove_prefix(lineEnd + 2);
        auto needed = static_cast<std::uint64_t>(*size) + 2;
        if (rest.size() < needed) {
            throw AgentError::invalidResponse();
        }
        output.append(rest.substr(0, static_cast<std::size_t>(*size)));
        rest.remove_prefix(static_cast<std::size_t>(needed));
    }
}

}  // namespace fernhold
