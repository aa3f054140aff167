#pragma once

// A stand-in for the provider's API on a loopback server, for tests and benchmarks that run the
// real client over the real transport, and an HTTP/2 front (nghttpx) to put before it.

#include <httplib.h>

#include <sys/types.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "fernhold/client/HetznerClient.h"
#include "support/LoopbackServer.h"

namespace fernhold::testing {

/// The read endpoints a poll uses, answered for several projects told apart by their token
/// ("Bearer <token>"): each token's project has the given number of servers (every seventh one
/// off), an hour of metrics per server, no other resources, and the price list of the test data.
/// A server's power action is taken (201) for a known token. An unknown token gets 401.
///
/// A lifelike fleet carries what real ones do: long names full of markup, right-to-left marks,
/// format directives, quotes and emoji; besides the servers that are off, every eleventh one
/// starting; every fifth server busy above 95% of its cores for the whole hour and every sixth
/// past 90% of its included traffic.
class LoopbackProvider {
public:
    explicit LoopbackProvider(std::map<std::string, int> serversByToken, bool lifelike = false);

    /// Adds the routes under "/v1".
    void install(httplib::Server& routes);
    /// The server numbered `server` of the token's project is off too. Before it serves.
    void turnOff(const std::string& token, std::int64_t server);
    /// Every answer waits this long first (a slow provider).
    void setDelay(std::chrono::milliseconds delay) { delayMs_ = delay.count(); }
    /// Until two answers to metrics have been given at once, each waits for a second one to
    /// begin (bounded by a minute, for a client that sends one at a time): a client that sends
    /// its requests side by side shows it however slowly the machine runs.
    void meetOnMetrics() { meetOnMetrics_ = true; }
    /// How many requests arrived.
    int requests() const { return requests_.load(); }
    /// How many requests were being answered at once, at most.
    int mostAtOnce() const { return mostAtOnce_.load(); }

private:
    std::string serversPage(const std::string& token, int servers, int page) const;

    std::map<std::string, int> serversByToken_;
    /// The servers turned off beside every seventh, by token.
    std::map<std::string, std::set<std::int64_t>> off_;
    bool lifelike_;
    std::string metrics_;
    std::string busyMetrics_;
    std::string pricing_;
    std::atomic<long long> delayMs_{0};
    std::atomic<int> requests_{0};
    std::atomic<int> inFlight_{0};
    std::atomic<int> mostAtOnce_{0};
    std::atomic<bool> meetOnMetrics_{false};
    std::mutex meeting_;
    std::condition_variable met_;
};

/// The real API client with its requests sent to another base address, such as
/// "https://127.0.0.1:4431/v1", instead of the provider's; everything else is the client's own.
class RedirectedClient : public HetznerClient {
public:
    /// With the token's access (read-only unless said): a read-write client sends power actions.
    RedirectedClient(std::string base, std::string token, std::shared_ptr<HTTPTransport> transport,
                     TokenAccess access = TokenAccess::readOnly);

    HttpRequest makeRequest(std::string_view method, const std::string& path, const Query& query,
                            const std::optional<std::string>& body) const override;

private:
    std::string base_;
};

/// A transport that sends what is addressed to the provider to another base address instead, such
/// as a stand-in's: for code that builds its own client (the token check).
class RedirectedTransport final : public HTTPTransport {
public:
    RedirectedTransport(std::string base, std::shared_ptr<HTTPTransport> inner);

    TransportResult send(const HttpRequest& request) override;

private:
    std::string base_;
    std::shared_ptr<HTTPTransport> inner_;
};

/// nghttpx on 127.0.0.1 in front of a plain HTTP loopback server: TLS with HTTP/2 offered by
/// ALPN (and HTTP/1.1 for clients without it), with a certificate made at start. It notes the
/// client port of every request, so that a test can count the connections that carried them.
class Http2Front {
public:
    /// Whether nghttpx is installed.
    static bool available();

    /// Starts nghttpx before the server at `backendPort` and waits until it accepts connections.
    explicit Http2Front(int backendPort);
    ~Http2Front();
    Http2Front(const Http2Front&) = delete;
    Http2Front& operator=(const Http2Front&) = delete;

    /// "https://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path) const;
    std::string certificateFile() const { return certificateFile_->path(); }
    /// How many different client connections carried requests, and how many of those spoke h2.
    int connections() const;
    int http2Connections() const;

private:
    /// Starts nghttpx on port_ and waits until it accepts connections; false when it ended first.
    bool startFront(int backendPort);

    std::unique_ptr<TemporaryFile> certificateFile_;
    std::unique_ptr<TemporaryFile> keyFile_;
    std::unique_ptr<TemporaryFile> accessLog_;
    std::unique_ptr<TemporaryFile> errorLog_;
    std::unique_ptr<TemporaryFile> emptyConfiguration_;
    int port_ = 0;
    pid_t process_ = -1;
};

}  // namespace fernhold::testing
