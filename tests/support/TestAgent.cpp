/*
 * Runs a small TLS server on a loopback address, on its own thread, so tests can script what an
 * agent answers. The constructor prepares the listener, an eventfd and a default 404 handler
 * before it starts the thread, whose loop polls, accepts and handles one connection at a time. A
 * connection copies the current certificate and handler, records the request, then sends the
 * handler's reply, withholds it or ends with a reset. The mutex guards the certificate, handler
 * and request list, which test threads also use. The destructor raises the stop flag, wakes the
 * poll through the eventfd and joins before closing descriptors.
 */
#include "support/TestAgent.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <csignal>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "fernhold/agent/AgentClient.h"
#include "fernhold/support/JsonWriter.h"
#include "support/LoopbackSockets.h"

namespace fernhold::testing {

namespace {

/// The port of one end of a connection: its own or its peer's.
int portOf(int socket, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* named = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(socket, named, &length) : ::getsockname(socket, named, &length)) !=
        0) {
        // Real ports are 0 to 65535 here, so -1 cannot be taken for one.
        return -1;
    }
    return ntohs(address.ss_family == AF_INET6
                     ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

/// Waits until the client on the other end of the loopback connection has everything sent on
/// `socket` in hand: nothing of it unacknowledged here, nothing unread there. Bounded only for a
/// client that stopped reading.
void waitUntilReadByPeer(int socket) {
    const int own = portOf(socket, false);
    const int peer = portOf(socket, true);
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto pending = [&] {
        // The connection appears once from each end. With own 5000 and peer 6000, the entry 5000
        // to 6000 shows what is unacknowledged here, and 6000 to 5000 what the client has not
        // read.
        for (const LoopbackSocket& end : loopbackSockets()) {
            if ((end.localPort == own && end.remotePort == peer && end.sendQueue > 0) ||
                (end.localPort == peer && end.remotePort == own && end.receiveQueue > 0)) {
                return true;
            }
        }
        return false;
    };
    // The queues are checked before the first sleep, so a client that has already read everything
    // costs no delay.
    while (pending() && std::chrono::steady_clock::now() < patience) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

namespace {

// The high half of each byte comes first: 0x3f gives "3f".
std::string hexDigits(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(std::string("TestAgent: ") + what);
    }
}

/// The target of a request head: the second word of its first line.
std::string targetOf(const std::string& request) {
    // In "GET /v1/hello?nonce=ab HTTP/1.0" the spaces are at 3 and 22, so 18 characters are taken
    // from position 4. Without a second space the rest of the request is returned.
    std::size_t start = request.find(' ');
    if (start == std::string::npos) {
        return {};
    }
    std::size_t end = request.find(' ', start + 1);
    return request.substr(start + 1,
                          end == std::string::npos ? std::string::npos : end - start - 1);
}

}  // namespace

/// The value of a request header line, found by its exact name.
std::string headerOf(const std::string& request, const std::string& name) {
    // The leading CR LF ties the match to the start of a line, so "X-Authorization" is not found
    // when "Authorization" is asked for. The match is case-sensitive and needs exactly one colon
    // and space.
    std::string key = "\r\n" + name + ": ";
    std::size_t start = request.find(key);
    if (start == std::string::npos) {
        return {};
    }
    start += key.size();
    return request.substr(start, request.find("\r\n", start) - start);
}

// Walks the pairs between "&" signs and returns the first match as it was sent, without
// percent-decoding. For "/v1/hello?a=1&nonce=ab" it skips "a=1" and returns "ab" for "nonce".
std::string queryValue(const std::string& target, const std::string& name) {
    std::size_t question = target.find('?');
    if (question == std::string::npos) {
        return {};
    }
    std::string query = target.substr(question + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        std::string pair =
            query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (pair.starts_with(name + "=")) {
            return pair.substr(name.size() + 1);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

TestAgent::TestAgent() : TestAgent(Options{}) {}

TestAgent::TestAgent(Options options)
    : options_(std::move(options)), certificate_(TestCertificate::generate()) {
    // A client that goes away mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);

    // Only IPv6 text contains a colon, so it decides the address family.
    bool six = options_.address.find(':') != std::string::npos;
    listener_ = ::socket(six ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(listener_ >= 0, "no socket");
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound;
    if (six) {
        ::setsockopt(listener_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        // The port stays zero in both branches, which lets the system pick a free one; getsockname
        // reads it back after the bind.
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        require(inet_pton(AF_INET6, options_.address.c_str(), &address.sin6_addr) == 1,
                "not an IPv6 loopback address");
        require(IN6_IS_ADDR_LOOPBACK(&address.sin6_addr), "loopback addresses only");
        bound = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        require(inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) == 1,
                "not an IPv4 loopback address");
        require((ntohl(address.sin_addr.s_addr) >> 24) == 127, "loopback addresses only");
        bound = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    require(bound == 0 && ::listen(listener_, 16) == 0, "cannot listen");
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(six ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    require(wake_ >= 0, "no eventfd");
    handler_ = [](const std::string&) { return Reply{response(404, "")}; };
    // Started last, because serve() uses the listener, the eventfd and the handler at once.
    thread_ = std::thread([this] { serve(); });
}

TestAgent::~TestAgent() {
    // The flag must be set before the write, so that the woken loop sees it. Nothing reads the
    // eventfd, so it stays readable and ends both the accept poll and a silent hold.
    stopping_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listener_);
    ::close(wake_);
}

std::string TestAgent::fingerprint() const {
    // The returned string is copied while the lock is held, since setCertificate may replace the
    // original.
    std::lock_guard lock(mutex_);
    return certificate_.fingerprint();
}

void TestAgent::setHandler(Handler handler) {
    // A connection already in handle() keeps the handler it copied; the new one serves later
    // connections.
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void TestAgent::setCertificate(TestCertificate certificate) {
    std::lock_guard lock(mutex_);
    certificate_ = std::move(certificate);
}

void TestAgent::serveAsAgent(std::string key, std::string version,
                             std::map<std::string, std::string> bodiesByPath) {
    serveAsAgent([key] { return key; }, std::move(version), std::move(bodiesByPath));
}

void TestAgent::serveAsAgent(std::function<std::string()> keyOf, std::string version,
                             std::map<std::string, std::string> bodiesByPath) {
    // This runs on the serving thread with mutex_ released, which fingerprint() relies on: it
    // takes the same non-recursive mutex.
    setHandler([this, keyOf, version, bodiesByPath](const std::string& request) {
        // Asked once per request, so all checks below use the same key.
        const std::string key = keyOf();
        if (key.empty()) {
            return Reply{response(401, "")};
        }
        std::string target = targetOf(request);
        std::string path = target.substr(0, target.find('?'));
        // Answered before the Authorization check, so a client can ask for the proof without
        // presenting the key.
        if (path == "/v1/hello") {
            std::string body =
                nlohmann::json{{"agent", "corvane-agent"},
                               {"version", version},
                               {"proof", proof(key, queryValue(target, "nonce"), fingerprint())}}
                    .dump();
            return Reply{response(200, body)};
        }
        // An absent header reads as empty and therefore never equals "Bearer " plus a key.
        if (headerOf(request, "Authorization") != "Bearer " + key) {
            return Reply{response(401, "")};
        }
        auto found = bodiesByPath.find(path);
        if (found == bodiesByPath.end()) {
            return Reply{response(404, "")};
        }
        return Reply{response(200, found->second)};
    });
}

std::vector<std::string> TestAgent::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> TestAgent::targets() const {
    std::vector<std::string> out;
    // requests() returns a copy, so the lock is not held while the targets are cut out.
    for (const std::string& request : requests()) {
        out.push_back(targetOf(request));
    }
    return out;
}

// There is no Content-Length: in HTTP/1.0 the body then ends when the connection closes, which
// follows every reply that is sent.
std::string TestAgent::response(int status, std::string_view body, std::string_view extraHeaders) {
    std::string out = "HTTP/1.0 " + std::to_string(status) + " Status\r\n";
    out += "Content-Type: application/json\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

std::string TestAgent::proof(std::string_view key, std::string_view nonce,
                             std::string_view fingerprint) {
    // The order and the separator are part of the proof: nonce "n1" and fingerprint "ab" give the
    // label followed by "n1|ab". The 32-byte digest becomes 64 digits.
    std::string message(AgentClient::proofLabel);
    message += nonce;
    message += "|";
    message += fingerprint;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return hexDigits(digest, length);
}

void TestAgent::serve() {
    // Set before any connection is handled; handle() reads it on this same thread, so it needs no
    // lock.
    end_ = std::chrono::steady_clock::now() + options_.lifetime;
    auto end = end_;
    while (!stopping_) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            break;
        }
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // A timeout, an error and a wake-up all return to the loop head, where the flag and the
        // remaining lifetime are checked again.
        if (::poll(fds, 2, static_cast<int>(remaining.count())) <= 0 || fds[1].revents != 0) {
            continue;
        }
        int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        // Limits each blocking receive or send to five seconds, so a stalled client cannot hold up
        // this single thread for good.
        timeval bound{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
        handle(socket);
        ::close(socket);
    }
    stopping_ = true;
}

void TestAgent::handle(int socket) {
    TestCertificate certificate;
    Handler handler;
    {
        // Held only for the copies, so a test can change either one while this connection is being
        // served.
        std::lock_guard lock(mutex_);
        certificate = certificate_;
        handler = handler_;
    }
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                              SSL_CTX_free);
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    if (options_.onlyTLS12) {
        SSL_CTX_set_max_proto_version(context.get(), TLS1_2_VERSION);
    }
    SSL_CTX_use_certificate(context.get(), certificate.certificate());
    SSL_CTX_use_PrivateKey(context.get(), certificate.key());
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), SSL_free);
    // The SSL object does not take over the descriptor; serve() closes it after handle() returns.
    SSL_set_fd(ssl.get(), socket);
    // A client that refuses the certificate ends here, with no request recorded. OpenSSL's error
    // queue belongs to the thread, so it is emptied before the next connection.
    if (SSL_accept(ssl.get()) != 1) {
        ERR_clear_error();
        return;
    }

    std::string request;
    char chunk[4096];
    // Stops at the blank line that ends the head, or once 65536 bytes are reached. A body is not
    // waited for.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        int count = SSL_read(ssl.get(), chunk, sizeof chunk);
        // Whatever arrived before a close, timeout or error is still recorded and given to the
        // handler, even if it is empty.
        if (count <= 0) {
            break;
        }
        request.append(chunk, static_cast<std::size_t>(count));
    }
    {
        // Recorded before the handler runs, so a test holding an answer already finds its request
        // in the list.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    Reply reply = handler(request);

    if (reply.silent) {
        // Hold the connection until the client closes it or the agent stops.
        pollfd fds[2] = {{socket, POLLIN, 0}, {wake_, POLLIN, 0}};
        // Polls in 100 ms slices so that the end of the lifetime is noticed even when neither
        // descriptor stirs.
        while (!stopping_ && std::chrono::steady_clock::now() < end_ && ::poll(fds, 2, 100) >= 0) {
            if (fds[1].revents != 0) {
                break;
            }
            if (fds[0].revents != 0) {
                // Further data from the client is discarded and the hold goes on.
                if (SSL_read(ssl.get(), chunk, sizeof chunk) <= 0) {
                    ++closedByClient_;
                    break;
                }
            }
        }
        ERR_clear_error();
        return;
    }

    std::size_t sent = 0;
    while (sent < reply.bytes.size()) {
        // SSL_write takes an int length, so large replies go in pieces of at most 1048576 bytes:
        // 2500000 bytes need two full pieces and one of 402848.
        int count =
            SSL_write(ssl.get(), reply.bytes.data() + sent,
                      static_cast<int>(std::min<std::size_t>(reply.bytes.size() - sent, 1 << 20)));
        if (count <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(count);
    }
    if (reply.reset) {
        // The system drops received bytes that the client has not read yet when the reset
        // arrives: wait until it read them.
        waitUntilReadByPeer(socket);
        // Lingering for zero seconds makes the close in serve() send a reset instead of an orderly
        // end.
        linger abort{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        // Sends the TLS close notice, by which the client can tell a complete answer from a
        // cut-off one.
        SSL_shutdown(ssl.get());
    }
    ERR_clear_error();
}

}  // namespace fernhold::testing
