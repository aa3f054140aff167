#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fernhold/agent/AgentEndpoint.h"
#include "fernhold/agent/AgentError.h"
#include "support/TestCertificate.h"

namespace fernhold::testing {

/// The value of a request header line, found by its exact name; empty when absent.
std::string headerOf(const std::string& request, const std::string& name);
/// The value of a query parameter of a request target; empty when absent.
std::string queryValue(const std::string& target, const std::string& name);

/// The kind of AgentError that body throws, or none when it throws nothing.
template <typename F>
std::optional<AgentError::Kind> agentErrorOf(F&& body) {
    try {
        body();
    } catch (const AgentError& error) {
        return error.kind();
    }
    return std::nullopt;
}

/// A stand-in for the agent daemon: a TLS server on a loopback address that answers each
/// connection through a handler. It serves one connection at a time, records every request head
/// it receives, and stops by itself after its lifetime even when nobody stops it.
class TestAgent {
public:
    /// What to do with one request.
    struct Reply {
        /// The raw bytes sent back (status line, head and body as they should appear).
        std::string bytes = {};
        /// Send nothing and hold the connection open until the client goes away or the agent
        /// stops.
        bool silent = false;
        /// After the bytes (once the client has read them), reset the connection
        /// instead of closing it in order.
        bool reset = false;
    };
    using Handler = std::function<Reply(const std::string& request)>;

    struct Options {
        /// "127.0.0.1" or "::1".
        std::string address = "127.0.0.1";
        /// Offer TLS 1.2 at most.
        bool onlyTLS12 = false;
        /// The agent stops by itself after this long.
        std::chrono::seconds lifetime{60};
    };

    TestAgent();
    explicit TestAgent(Options options);
    ~TestAgent();

    TestAgent(const TestAgent&) = delete;
    TestAgent& operator=(const TestAgent&) = delete;

    int port() const { return port_; }
    AgentEndpoint endpoint() const { return AgentEndpoint{options_.address, port_}; }
    /// The fingerprint of the certificate presented now.
    std::string fingerprint() const;

    void setHandler(Handler handler);
    /// Presents another certificate from the next connection on.
    void setCertificate(TestCertificate certificate);

    /// Answers like an agent built for this client: "/v1/hello" with a proof made with `key`
    /// over the certificate presented, other paths with 401 unless they carry "Bearer " + key,
    /// then with 200 and the body listed for the path (query left out), or 404.
    void serveAsAgent(std::string key, std::string version,
                      std::map<std::string, std::string> bodiesByPath = {});
    /// The same with the key asked for at every request (an agent that learns its key later);
    /// while it gives an empty key every request gets 401.
    void serveAsAgent(std::function<std::string()> key, std::string version,
                      std::map<std::string, std::string> bodiesByPath = {});

    /// Every request head received, in order.
    std::vector<std::string> requests() const;
    /// The request target of every request received, in order.
    std::vector<std::string> targets() const;
    /// How many silent connections the client closed itself.
    int connectionsClosedByClient() const { return closedByClient_; }

    /// A complete HTTP/1.0 answer with the status, the extra header lines (each ending in
    /// CR LF) and the body.
    static std::string response(int status, std::string_view body,
                                std::string_view extraHeaders = "");
    /// The pairing proof as an agent computes it: hexadecimal HMAC-SHA256 keyed with the key
    /// over the proof label, the nonce, "|" and the certificate's fingerprint.
    static std::string proof(std::string_view key, std::string_view nonce,
                             std::string_view fingerprint);

private:
    void serve();
    void handle(int socket);

    Options options_;
    int listener_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::chrono::steady_clock::time_point end_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> closedByClient_{0};
    mutable std::mutex mutex_;
    TestCertificate certificate_;
    Handler handler_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace fernhold::testing
