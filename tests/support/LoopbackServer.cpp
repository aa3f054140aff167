#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "support/LoopbackSockets.h"

namespace fernhold::testing {

int closedLoopbackPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        throw std::runtime_error("closedLoopbackPort: no socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(probe);
    if (!bound) {
        throw std::runtime_error("closedLoopbackPort: cannot bind");
    }
    return ntohs(address.sin_port);
}

TemporaryFile::TemporaryFile(std::string_view contents) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("TemporaryFile: cannot create " + pattern);
    }
    path_ = pattern;
    std::size_t written = 0;
    while (written < contents.size()) {
        ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count <= 0) {
            ::close(fd);
            std::remove(path_.c_str());
            throw std::runtime_error("TemporaryFile: cannot write " + path_);
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(fd);
}

TemporaryFile::~TemporaryFile() {
    std::remove(path_.c_str());
}

LoopbackServer::LoopbackServer(const Routes& routes) : LoopbackServer(Options{}, routes) {}

LoopbackServer::LoopbackServer(Options options, const Routes& routes)
    : options_(std::move(options)) {
    // A client that goes away mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (options_.scheme == Scheme::https) {
        certificate_ = std::make_unique<TestCertificate>(
            TestCertificate::generate("corvane-test-server", options_.certificateNames));
        certificateFile_ = std::make_unique<TemporaryFile>(certificate_->pem());
        server_ =
            std::make_unique<httplib::SSLServer>(certificate_->certificate(), certificate_->key());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) {
        throw std::runtime_error("LoopbackServer: cannot set up the server");
    }
    // Every connection in keep-alive holds a worker: enough workers for the clients of a test.
    server_->new_task_queue = [workers = options_.workers] {
        return new httplib::ThreadPool(static_cast<std::size_t>(workers));
    };
    server_->set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
    server_->set_keep_alive_timeout(options_.idleConnectionTimeout.count());
    // Answers go out at once, as from a real API server, rather than waiting on the client's
    // acknowledgement of their first part (connections take this from the listening socket).
    int listener = -1;
    server_->set_socket_options([&listener](socket_t socket) {
        listener = socket;
        int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    });
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex_);
        remotePorts_.insert(request.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    routes(*server_);
    if (options_.port != 0) {
        port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
    } else {
        port_ = server_->bind_to_any_port("127.0.0.1");
    }
    if (port_ <= 0) {
        throw std::runtime_error("LoopbackServer: cannot listen");
    }
    // The library listens with a backlog of five: a burst of concurrent clients would see
    // connection attempts dropped and retried a second later.
    ::listen(listener, SOMAXCONN);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only ends a server that is already listening.
    while (!server_->is_running()) {
        std::this_thread::yield();
    }
}

LoopbackServer::~LoopbackServer() {
    server_->stop();
    thread_.join();
}

std::string LoopbackServer::url(std::string_view path) const {
    std::string scheme = options_.scheme == Scheme::https ? "https" : "http";
    return scheme + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string LoopbackServer::certificateFile() const {
    return certificateFile_ ? certificateFile_->path() : std::string();
}

int LoopbackServer::connections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(remotePorts_.size());
}

int LoopbackServer::openConnections() const {
    // The server's end of each: established, or closed by the client only.
    int open = 0;
    for (const LoopbackSocket& socket : loopbackSockets()) {
        if (socket.localPort == port_ && (socket.state == 0x01 || socket.state == 0x08)) {
            ++open;
        }
    }
    return open;
}

}  // namespace fernhold::testing
