/*
 * Runs CurlTransport against real loopback servers and checks what goes over the wire: redirects,
 * cookies, connection reuse, concurrency, certificate checks, time-outs and cancellation. The
 * fixtures start an HTTPS server whose handlers run on other threads than the test body, so what
 * they share is atomic or guarded by a mutex. A test sends through the transport, then compares
 * the outcome with what the handlers recorded and with the server's own count of connections.
 * Handlers that hold a request back wait on a condition variable, and the fixture's destructor
 * must release them before its members are destroyed.
 */
#include "fernhold/client/CurlTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fernhold/client/ItemServerFixture.h"
#include "support/LoopbackProvider.h"
#include "support/LoopbackServer.h"

namespace fernhold {
namespace {

using testing::closedLoopbackPort;
using testing::LoopbackServer;
using testing::TemporaryFile;
using testing::TestCertificate;

/// What the server saw of the latest request to "/echo".
struct Seen {
    std::string method;
    std::string body;
    std::string contentType;
    // Empty when the request had no such field.
    std::string authorization;
};

/// A stand-in for the provider's API on a loopback HTTPS server, and one transport that trusts
/// its certificate.
class CurlTransportTest : public ::testing::Test {
protected:
    // The routes capture this, so the state they touch has to be declared above server. The
    // transport needs the server's certificate file and so comes after it.
    CurlTransportTest()
        : server([this](httplib::Server& routes) { addRoutes(routes); }),
          transport(server.certificateFile()) {}

    void addRoutes(httplib::Server& routes) {
        // Points at a route that counts its hits, so a followed redirect would show both in
        // targetHits and in the body.
        routes.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/target");
            res.set_content("moved", "text/plain");
        });
        routes.Get("/target", [this](const httplib::Request&, httplib::Response& res) {
            ++targetHits;
            res.set_content("target", "text/plain");
        });
        routes.Get("/cookie", [this](const httplib::Request& req, httplib::Response& res) {
            // Each answer sets a cookie, so a client that kept cookies would be counted here from
            // its second request on.
            if (req.has_header("Cookie")) {
                ++cookiesSeen;
            }
            res.set_header("Set-Cookie", "session=abc; Path=/");
            res.set_content("{}", "application/json");
        });
        routes.Get("/count", [this](const httplib::Request&, httplib::Response& res) {
            ++countHits;
            // Allows a cache to reuse the answer for an hour, so a second hit proves that the
            // transport keeps none.
            res.set_header("Cache-Control", "max-age=3600");
            res.set_header("RateLimit-Limit", "3600");
            res.set_content(R"({"n":1})", "application/json");
        });
        routes.Get("/item", [](const httplib::Request& req, httplib::Response& res) {
            // The answer names its request, which lets the concurrency test notice answers that
            // were swapped between threads.
            res.set_content("item " + req.get_param_value("n"), "text/plain");
        });
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while lastSeen() reads from the test's thread.
            std::lock_guard lock(mutex);
            seen.method = req.method;
            seen.body = req.body;
            seen.contentType = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                              : std::string("<none>");
            seen.authorization = req.get_header_value("Authorization");
            // A status that differs by method shows that the answer belongs to the request just
            // sent.
            res.status = req.method == "POST" ? 201 : 200;
            res.set_content(req.method, "text/plain");
        };
        routes.Get("/echo", echo);
        routes.Post("/echo", echo);
        routes.Put("/echo", echo);
        routes.Delete("/echo", echo);
        // Answers only once the test ends, noting the "n" of each request it holds.
        routes.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex);
            slowSeen.push_back(req.get_param_value("n"));
            // The handlers and slowHolds() wait on this one condition variable, so a single
            // wake-up could go to the wrong waiter.
            slowChanged.notify_all();
            // Gives up the mutex while waiting, so further requests can be noted. The predicate
            // also covers a test that ended before the wait began.
            slowChanged.wait(lock, [this] { return ended; });
            res.set_content("late", "text/plain");
        });
    }

    // Runs before any member is destroyed, so handlers still waiting in "/slow" can return while
    // the mutex and condition variable they use exist.
    ~CurlTransportTest() override {
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        slowChanged.notify_all();
    }

    /// Waits until "/slow" holds the request of this "n"; false after the tests' patience.
    bool slowHolds(const std::string& n) {
        // The predicate is checked before the first wait, so a request that arrived earlier is
        // found at once.
        std::unique_lock lock(mutex);
        return slowChanged.wait_for(lock, std::chrono::seconds(60), [&] {
            return std::find(slowSeen.begin(), slowSeen.end(), n) != slowSeen.end();
        });
    }

    // Leaves the method and the time-out at their defaults; the server routes such a request as a
    // GET.
    HttpRequest get(const std::string& path) const {
        HttpRequest request;
        request.url = server.url(path);
        return request;
    }

    // Returns a copy, so the caller can compare fields without holding the mutex.
    Seen lastSeen() {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::atomic<int> targetHits{0};
    std::atomic<int> countHits{0};
    std::atomic<int> cookiesSeen{0};
    // Guards seen, slowSeen and ended. The hit counters are atomic and need no lock.
    std::mutex mutex;
    Seen seen;
    std::vector<std::string> slowSeen;
    std::condition_variable slowChanged;
    bool ended = false;
    // Declared after the state its handlers use and before the transport, so destruction runs in
    // the order transport, server, state.
    LoopbackServer server;
    CurlTransport transport;
};

TEST_F(CurlTransportTest, RedirectIsReturnedNotFollowed) {
    auto result = transport.send(get("/redirect"));
    EXPECT_EQ(result.response.statusCode, 302);
    EXPECT_EQ(result.body, "moved");
    // The route writes "Location" and the lookup uses lower case, so the spelling of a field's
    // name must not matter.
    EXPECT_EQ(result.response.header("location"), std::optional<std::string>("/target"));
    EXPECT_EQ(targetHits.load(), 0);
}

TEST_F(CurlTransportTest, CookiesAreNeitherKeptNorSent) {
    // The first answer hands out the cookie; the two later requests are the ones that could send
    // it back.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(transport.send(get("/cookie")).response.header("set-cookie"),
                  std::optional<std::string>("session=abc; Path=/"));
    }
    EXPECT_EQ(cookiesSeen.load(), 0);
}

TEST_F(CurlTransportTest, IdenticalRequestsBothReachTheServer) {
    auto first = transport.send(get("/count"));
    auto second = transport.send(get("/count"));
    EXPECT_EQ(countHits.load(), 2);
    EXPECT_EQ(second.body, R"({"n":1})");
    EXPECT_EQ(second.response.header("ratelimit-limit"), std::optional<std::string>("3600"));
}

TEST_F(CurlTransportTest, RequestsShareOneConnectionButNothingElse) {
    // Each request on the reused connection carries only its own method, fields and body.
    struct Case {
        std::string method;
        std::optional<std::string> body;
        HttpHeaders headers;
        int status;
        Seen expected;
    };
    // The order matters: each case leaves something behind that the next must not inherit. The PUT
    // without credentials follows a POST with them, and a GET without a body follows the PUT that
    // had one. The POST without a body also expects no content type, although libcurl adds a form
    // type to a POST unless told otherwise.
    const std::vector<Case> cases = {
        {"POST",
         std::nullopt,
         {{"Authorization", "Bearer t"}},
         201,
         {"POST", "", "<none>", "Bearer t"}},
        {"PUT",
         R"({"name":"x"})",
         {{"Content-Type", "application/json"}},
         200,
         {"PUT", R"({"name":"x"})", "application/json", ""}},
        {"GET", std::nullopt, {}, 200, {"GET", "", "<none>", ""}},
        {"DELETE", std::nullopt, {}, 200, {"DELETE", "", "<none>", ""}},
        {"GET",
         std::nullopt,
         {{"Authorization", "Bearer u"}},
         200,
         {"GET", "", "<none>", "Bearer u"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        HttpRequest request = get("/echo");
        request.method = c.method;
        request.body = c.body;
        request.headers = c.headers;
        auto result = transport.send(request);
        EXPECT_EQ(result.response.statusCode, c.status);
        EXPECT_EQ(result.body, c.method);
        Seen seen = lastSeen();
        EXPECT_EQ(seen.method, c.expected.method);
        EXPECT_EQ(seen.body, c.expected.body);
        EXPECT_EQ(seen.contentType, c.expected.contentType);
        EXPECT_EQ(seen.authorization, c.expected.authorization);
    }
    // All five requests went over one connection, so the checks above did run on a reused one.
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(CurlTransportTest, ConcurrentRequestsAllSucceed) {
    constexpr int threads = 8;
    constexpr int requestsPerThread = 10;
    // Sized before the threads start, so the outer vector does not move. Each worker appends to
    // its own element, which needs no lock.
    std::vector<std::vector<std::string>> bodies(threads);
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < requestsPerThread; ++i) {
                // An exception that left the thread function would end the whole program, so it is
                // counted instead.
                try {
                    bodies[t].push_back(
                        transport.send(get("/item?n=" + std::to_string(t * 100 + i))).body);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    // The bodies may be read without a lock only after every worker has been joined.
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < threads; ++t) {
        std::vector<std::string> expected;
        for (int i = 0; i < requestsPerThread; ++i) {
            // Within a thread the requests run one after another, so the bodies must also be in
            // order.
            expected.push_back("item " + std::to_string(t * 100 + i));
        }
        EXPECT_EQ(bodies[t], expected) << "thread " << t;
    }
    // A connection serves one request at a time and is taken up again afterwards.
    EXPECT_LE(server.connections(), threads);
}

// The first request leaves an idle connection behind, the server closes it, and the second request
// must succeed on a new one without the caller noticing.
TEST(CurlTransportIdleTest, AConnectionTheServerClosedIsReplaced) {
    LoopbackServer::Options options;
    options.idleConnectionTimeout = std::chrono::seconds(1);
    LoopbackServer server(options, [](httplib::Server& routes) {
        routes.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
    });
    CurlTransport transport(server.certificateFile());
    HttpRequest request;
    request.url = server.url("/");
    EXPECT_EQ(transport.send(request).response.statusCode, 200);
    // The server drops the idle connection unannounced once its time-out ran out.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls the server's side, so the second request starts only after the close has really
    // happened.
    while (server.openConnections() > 0 && std::chrono::steady_clock::now() < patience) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // With the connection still open the second request could simply reuse it, and the test would
    // prove nothing.
    ASSERT_EQ(server.openConnections(), 0);
    EXPECT_EQ(transport.send(request).response.statusCode, 200);
    EXPECT_EQ(server.connections(), 2);
}

TEST(CurlTransportTrustTest, UntrustedCertificatesFailVerification) {
    // Names the same address as the server's certificate, so that case can fail only because the
    // issuer is not the trusted one.
    TemporaryFile otherCertificate(TestCertificate::generate("other", {"IP:127.0.0.1"}).pem());
    struct Case {
        std::string name;
        std::vector<std::string> certificateNames;  ///< what the server's certificate names
        std::optional<std::string> trusted;         ///< absent: the system's authorities
    };
    const std::vector<Case> cases = {
        {"system authorities", {"IP:127.0.0.1"}, std::nullopt},
        {"another certificate", {"IP:127.0.0.1"}, otherCertificate.path()},
        {"trusted but for another host", {"DNS:api.example.com"}, ""},
        {"unreadable trust file", {"IP:127.0.0.1"}, "/nonexistent/corvane-ca.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(
            {LoopbackServer::Scheme::https, c.certificateNames}, [](httplib::Server& routes) {
                routes.Get("/", [](const httplib::Request&, httplib::Response& res) {
                    res.set_content("{}", "application/json");
                });
            });
        // An empty text stands for the server's own certificate.
        auto transport = !c.trusted ? std::make_unique<CurlTransport>()
                         : c.trusted->empty()
                             ? std::make_unique<CurlTransport>(server.certificateFile())
                             : std::make_unique<CurlTransport>(*c.trusted);
        HttpRequest request;
        request.url = server.url("/");
        // The second attempt shows that a failed check is not remembered as a success.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                transport->send(request);
                ADD_FAILURE() << "expected a TLS failure";
            } catch (const TransportError& error) {
                EXPECT_EQ(error.kind(), TransportError::Kind::tls) << error.what();
            }
        }
        // Neither attempt may end up in the server's count of connections.
        EXPECT_EQ(server.connections(), 0);
    }
}

TEST(CurlTransportPlainTest, RefusedConnectionIsATransportError) {
    CurlTransport transport;
    HttpRequest request;
    // Plain HTTP to a closed port keeps TLS out of it, so the failure must come from connecting.
    request.url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/";
    try {
        transport.send(request);
        FAIL() << "expected a transport error";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::cannotConnect);
    }
}

// Time-out comes first because cancelling is lasting: once cancel() was called, this transport
// refuses later requests too.
TEST_F(CurlTransportTest, RequestTimeOutAndCancellation) {
    HttpRequest slow = get("/slow?n=1");
    // The handler holds "/slow" until the test ends, so no answer can arrive within this second.
    slow.timeout = std::chrono::seconds(1);
    try {
        transport.send(slow);
        FAIL() << "expected a time-out";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut);
    }

    // Cancelled while the server holds it.
    std::thread canceller([&] {
        // Waits until the server has the request, so the cancellation meets a transfer in progress
        // and not one yet to start.
        EXPECT_TRUE(slowHolds("2"));
        transport.cancel();
    });
    slow = get("/slow?n=2");
    // Long enough that a time-out does not come before the cancellation.
    slow.timeout = std::chrono::seconds(60);
    try {
        transport.send(slow);
        FAIL() << "expected a cancellation";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::cancelled);
    }
    // Joined before the next send, so cancel() has returned by then.
    canceller.join();
    int before = countHits.load();
    try {
        transport.send(get("/count"));
        FAIL() << "expected a cancellation";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::cancelled);
    }
    // An unchanged count shows that the request was refused without reaching the server.
    EXPECT_EQ(countHits.load(), before);
}

/// A server that holds its answers back: "/held" sends nothing for 25 seconds and then answers,
/// "/held-body" sends the start of its answer at once and the rest 25 seconds later, and "/hung"
/// and
/// "/hung-body" do the same but hold on until the test ends. Longer than the 20 seconds a transport
/// once gave any answer, shorter than the 60 seconds the API client gives its requests.
class CurlTransportPatienceTest : public ::testing::Test {
protected:
    static constexpr std::chrono::seconds held{25};

    CurlTransportPatienceTest()
        : server([this](httplib::Server& routes) {
              auto hold = [this](const httplib::Request& req, httplib::Response& res) {
                  // The prefix decides how long to hold and the suffix what is held: "/hung-body"
                  // sends its start and then waits until the test ends.
                  const bool hung = req.path.starts_with("/hung");
                  if (!req.path.ends_with("-body")) {
                      waitFor(hung);
                      res.set_content("whole answer", "text/plain");
                      return;
                  }
                  // The provider runs after this handler has returned, hence hung is captured by
                  // value. A chunked answer states no length, so the client cannot tell in advance
                  // that more is to come after "start, ".
                  res.set_chunked_content_provider(
                      "text/plain", [this, hung](std::size_t, httplib::DataSink& sink) {
                          sink.write("start, ", 7);
                          waitFor(hung);
                          sink.write("rest", 4);
                          // Ends the chunked answer; without it the provider would be called
                          // again.
                          sink.done();
                          return true;
                      });
              };
              for (const char* path : {"/held", "/held-body", "/hung", "/hung-body"}) {
                  routes.Get(path, hold);
              }
          }),
          transport(server.certificateFile()) {}

    // Frees the "/hung" handlers, which otherwise have no end to their wait, while the members
    // they use still exist.
    ~CurlTransportPatienceTest() override {
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        changed.notify_all();
    }

    /// Waits the held time, or without end when hung; either way no longer than the test.
    void waitFor(bool hung) {
        std::unique_lock lock(mutex);
        if (hung) {
            changed.wait(lock, [this] { return ended; });
        } else {
            // The predicate keeps a spurious wake-up from cutting the 25 seconds short.
            changed.wait_for(lock, held, [this] { return ended; });
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    LoopbackServer server;
    CurlTransport transport;
};

TEST_F(CurlTransportPatienceTest, ARequestWaitsForItsOwnTimeOutWithoutProgressAndNoLonger) {
    struct Case {
        const char* path;
        std::chrono::seconds timeout;
        std::optional<std::string> body;  ///< none: the request times out
    };
    // Side by side, so that the suite waits the 25 seconds once. The requests that give up do so
    // while their server still holds on, however slowly the machine runs.
    const std::vector<Case> cases = {
        {"/held", std::chrono::seconds(60), "whole answer"},
        {"/held-body", std::chrono::seconds(60), "start, rest"},
        {"/hung", std::chrono::seconds(2), std::nullopt},
        {"/hung-body", std::chrono::seconds(2), std::nullopt},
    };
    std::vector<HttpRequest> requests;
    for (const Case& c : cases) {
        HttpRequest request;
        request.url = server.url(c.path);
        request.timeout = c.timeout;
        requests.push_back(request);
    }
    // Outcomes are matched to the cases by index, so sendAll() has to keep the order of the
    // requests.
    const std::vector<TransportOutcome> outcomes = transport.sendAll(requests);
    ASSERT_EQ(outcomes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        if (cases[i].body) {
            // Asserted because the next line dereferences the result.
            ASSERT_TRUE(outcomes[i].result);
            EXPECT_EQ(outcomes[i].result->body, *cases[i].body);
            continue;
        }
        ASSERT_FALSE(outcomes[i].result);
        try {
            // The failure is stored as an exception pointer, and rethrowing it is the way to reach
            // its type and kind.
            std::rethrow_exception(outcomes[i].error);
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), TransportError::Kind::timedOut) << error.what();
        }
    }
}

}  // namespace
}  // namespace fernhold
