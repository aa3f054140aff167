#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/TestCertificate.h"

namespace fernhold::testing {

/// A port on 127.0.0.1 that nobody listens on: one the system just handed out and took back.
int closedLoopbackPort();

/// A file in the temporary directory with the given contents, removed again with this object.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string_view contents);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// An HTTP server (cpp-httplib) on 127.0.0.1 for the life of a test or benchmark. Over TLS it
/// presents a certificate made at start, by default for "127.0.0.1" and "localhost", and offers
/// that certificate as a PEM file for a client to trust. It keeps idle connections open for a
/// while, as a real API server does, and notes every connection on which a request arrived.
class LoopbackServer {
public:
    enum class Scheme { https, http };
    struct Options {
        Scheme scheme = Scheme::https;
        /// The names the certificate is made for, in OpenSSL's form.
        std::vector<std::string> certificateNames = {"IP:127.0.0.1", "DNS:localhost"};
        /// How long the server keeps an idle connection open before it closes it unannounced.
        std::chrono::seconds idleConnectionTimeout{30};
        /// Threads that serve connections; each connection kept alive holds one.
        int workers = 32;
        /// The port to listen on; 0 for any free one.
        int port = 0;
    };
    /// Sets up the handlers before the server starts; must not replace the pre-routing handler.
    using Routes = std::function<void(httplib::Server&)>;

    explicit LoopbackServer(const Routes& routes);
    LoopbackServer(Options options, const Routes& routes);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// "https://127.0.0.1:<port>" (or http) followed by the path.
    std::string url(std::string_view path) const;
    /// The PEM file of the certificate the server presents; empty over plain HTTP.
    std::string certificateFile() const;
    /// How many different connections have carried requests so far.
    int connections() const;
    /// How many connections the server holds open now (closed by neither side, or only by the
    /// client), as the system lists them.
    int openConnections() const;

private:
    Options options_;
    std::unique_ptr<TestCertificate> certificate_;
    std::unique_ptr<TemporaryFile> certificateFile_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::set<int> remotePorts_;
};

}  // namespace fernhold::testing
