#include "fernhold/client/CurlTransport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace fernhold {
namespace {

/// A plain HTTP server on a loopback port for the life of one test.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/target");
            res.set_content("moved", "text/plain");
        });
        server_.Get("/target", [this](const httplib::Request&, httplib::Response& res) {
            ++targetHits;
            res.set_content("target", "text/plain");
        });
        server_.Get("/cookie", [this](const httplib::Request& req, httplib::Response& res) {
            cookieSeen = req.has_header("Cookie");
            res.set_header("Set-Cookie", "session=abc; Path=/");
            res.set_content("{}", "application/json");
        });
        server_.Get("/count", [this](const httplib::Request&, httplib::Response& res) {
            ++countHits;
            res.set_header("Cache-Control", "max-age=3600");
            res.set_header("RateLimit-Limit", "3600");
            res.set_content(R"({"n":1})", "application/json");
        });
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            lastContentType = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                             : std::string("<none>");
            lastBody = req.body;
            lastAuthorization = req.get_header_value("Authorization");
            res.status = 201;
            res.set_content("created", "text/plain");
        });
        server_.Put("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            lastContentType = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                             : std::string("<none>");
            lastBody = req.body;
            res.status = 404;
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::atomic<int> targetHits{0};
    std::atomic<int> countHits{0};
    std::atomic<bool> cookieSeen{false};
    std::string lastContentType;
    std::string lastBody;
    std::string lastAuthorization;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

HttpRequest get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

TEST(CurlTransportTest, RedirectIsReturnedNotFollowed) {
    LoopbackServer server;
    CurlTransport transport;
    auto result = transport.send(get(server.url("/redirect")));
    EXPECT_EQ(result.response.statusCode, 302);
    EXPECT_EQ(result.body, "moved");
    EXPECT_EQ(result.response.header("location"), std::optional<std::string>("/target"));
    EXPECT_EQ(server.targetHits.load(), 0);
}

TEST(CurlTransportTest, CookiesAreNeitherKeptNorSent) {
    LoopbackServer server;
    CurlTransport transport;
    transport.send(get(server.url("/cookie")));
    transport.send(get(server.url("/cookie")));
    EXPECT_FALSE(server.cookieSeen.load());
}

TEST(CurlTransportTest, IdenticalRequestsBothReachTheServer) {
    LoopbackServer server;
    CurlTransport transport;
    auto first = transport.send(get(server.url("/count")));
    auto second = transport.send(get(server.url("/count")));
    EXPECT_EQ(server.countHits.load(), 2);
    EXPECT_EQ(second.body, R"({"n":1})");
    EXPECT_EQ(second.response.header("ratelimit-limit"), std::optional<std::string>("3600"));
}

TEST(CurlTransportTest, SendsBodiesAndNoInventedContentType) {
    LoopbackServer server;
    CurlTransport transport;

    HttpRequest post = get(server.url("/echo"));
    post.method = "POST";
    post.headers = {{"Authorization", "Bearer t"}};
    auto created = transport.send(post);
    EXPECT_EQ(created.response.statusCode, 201);
    EXPECT_EQ(server.lastContentType, "<none>");
    EXPECT_EQ(server.lastBody, "");
    EXPECT_EQ(server.lastAuthorization, "Bearer t");

    HttpRequest put = get(server.url("/echo"));
    put.method = "PUT";
    put.body = R"({"name":"x"})";
    put.headers = {{"Content-Type", "application/json"}};
    auto missing = transport.send(put);
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_EQ(server.lastContentType, "application/json");
    EXPECT_EQ(server.lastBody, R"({"name":"x"})");
}

TEST(CurlTransportTest, RefusedConnectionIsATransportError) {
    CurlTransport transport;
    // A port nobody listens on: bind one, note it, close it.
    int closedPort = 0;
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        closedPort = ntohs(address.sin_port);
        ::close(fd);
    }
    try {
        transport.send(get("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
        FAIL() << "expected a transport error";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::cannotConnect);
    }
}

TEST(CurlTransportTest, RequestTimeOutAndCancellation) {
    LoopbackServer server;
    CurlTransport transport;
    HttpRequest slow = get(server.url("/slow"));
    slow.timeout = std::chrono::seconds(1);
    try {
        transport.send(slow);
        FAIL() << "expected a time-out";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut);
    }

    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        transport.cancel();
    });
    slow.timeout = std::chrono::seconds(30);
    try {
        transport.send(slow);
        FAIL() << "expected a cancellation";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::cancelled);
    }
    canceller.join();
}

}  // namespace
}  // namespace fernhold
