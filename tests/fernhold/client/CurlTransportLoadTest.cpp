/*
 * Puts CurlTransport under parallel load against local servers and checks how it shares
 * connections, times out, cancels and drops idle connections. Requests go in as batches through
 * sendAll, sometimes from several threads on one transport, and outcomes come back in the order of
 * the requests. Counters on the server side then show how many connections were opened and how
 * many requests overlapped. The HTTP/2 test reuses the fixture with a proxy in front of the
 * server.
 */
#include "fernhold/client/CurlTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fernhold/client/ItemServerFixture.h"
#include "support/LoopbackProvider.h"
#include "support/LoopbackServer.h"

namespace fernhold {
namespace {

using testing::LoopbackServer;

/// Many requests at once, against the item server.
class CurlTransportLoadTest : public testing::ItemServerFixture {
protected:
    // The default scheme lets TEST_F construct the fixture without arguments, while a derived
    // fixture can choose another one.
    explicit CurlTransportLoadTest(LoopbackServer::Scheme scheme = LoopbackServer::Scheme::https)
        : ItemServerFixture(scheme) {}
};

TEST_F(CurlTransportLoadTest, OverHTTP1AtMostFourConnectionsCarryEveryRequest) {
    CurlTransport transport(server.certificateFile());
    const std::string base = server.url("");
    // One batch, and the same again from several threads at once: each request gets its own
    // answer, and the host never sees more than four connections.
    expectEveryItem(transport.sendAll(items(base, 24)));
    std::vector<std::thread> callers;
    // Sized before the threads start, so each thread assigns its own element and the vector never
    // reallocates under them. The index is captured by value because the loop goes on changing it.
    std::vector<std::vector<TransportOutcome>> outcomes(3);
    for (std::size_t t = 0; t < outcomes.size(); ++t) {
        callers.emplace_back([&, t] { outcomes[t] = transport.sendAll(items(base, 12)); });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    for (const auto& batch : outcomes) {
        expectEveryItem(batch);
    }
    // The first batch and the three callers make 24 + 3 * 12 = 60 requests, so four connections
    // suffice only if they are reused across batches and threads.
    EXPECT_LE(server.connections(), 4);
    EXPECT_LE(mostAtOnce.load(), 4);
    // The requests did travel side by side.
    EXPECT_GE(mostAtOnce.load(), 2);
}

TEST_F(CurlTransportLoadTest, AStalledAnswerTimesOutAloneAfterItsTimeOut) {
    CurlTransport transport(server.certificateFile());
    auto requests = items(server.url(""), 3);
    HttpRequest stalled;
    stalled.url = server.url("/stall");
    stalled.timeout = std::chrono::seconds(1);
    // The stalled request sits between items 0 and 1, so the items after it show that its timeout
    // neither fails nor shifts their answers.
    requests.insert(requests.begin() + 1, stalled);
    auto outcomes = transport.sendAll(requests);
    ASSERT_FALSE(outcomes[1].result);
    try {
        std::rethrow_exception(outcomes[1].error);
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut) << error.what();
    }
    // Removing the stalled outcome puts items 0 to 2 back at the positions expectEveryItem
    // compares them with.
    outcomes.erase(outcomes.begin() + 1);
    expectEveryItem(outcomes);
}

TEST_F(CurlTransportLoadTest, ALargeBatchCancelledWhileItsFirstRequestsHangEndsWhole) {
    CurlTransport transport(server.certificateFile());
    std::vector<HttpRequest> requests(40);
    for (auto& request : requests) {
        request.url = server.url("/stall");
        // Longer than the canceller's wait of at most 30 seconds, so the requests end by
        // cancellation and not by their own timeout.
        request.timeout = std::chrono::seconds(60);
    }
    // Waits until the server has seen a stalled request, so that the cancel hits a batch in
    // flight. It cancels after the deadline too, which lets sendAll return and the test fail
    // instead of hanging.
    std::thread canceller([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (stallsSeen.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        transport.cancel();
    });
    const auto outcomes = transport.sendAll(requests);
    canceller.join();
    // Requests still queued at the cancel get an outcome too, with the same cancelled error as
    // those in flight.
    ASSERT_EQ(outcomes.size(), requests.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(outcomes[i].result);
        ASSERT_TRUE(outcomes[i].error);
        try {
            std::rethrow_exception(outcomes[i].error);
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), TransportError::Kind::cancelled) << error.what();
        }
    }
    // Nothing was sent once the batch was cancelled: the host saw only its few connections' worth.
    EXPECT_LE(stallsSeen.load(), 4);
}

TEST_F(CurlTransportLoadTest, AConnectionIdleForTooLongIsNotReused) {
    struct Case {
        std::chrono::seconds maxIdle;
        int connections;
    };
    for (const Case& c : {Case{std::chrono::seconds(30), 1}, Case{std::chrono::seconds(1), 2}}) {
        SCOPED_TRACE(c.maxIdle.count());
        // A new server for each case starts the connection count from zero.
        LoopbackServer fresh([](httplib::Server& routes) {
            routes.Get("/", [](const httplib::Request&, httplib::Response& res) {
                res.set_content("{}", "application/json");
            });
        });
        CurlTransport::Options options;
        options.trustedCertificatesFile = fresh.certificateFile();
        options.maxIdleConnectionAge = c.maxIdle;
        CurlTransport transport(options);
        HttpRequest request;
        request.url = fresh.url("/");
        EXPECT_EQ(transport.send(request).response.statusCode, 200);
        // The pause of 2.2 seconds lies between the two limits: under 30 the second request reuses
        // the connection, over 1 it has to open another.
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        EXPECT_EQ(transport.send(request).response.statusCode, 200);
        EXPECT_EQ(fresh.connections(), c.connections);
    }
}

/// The same server behind nghttpx, which offers HTTP/2.
class CurlTransportHttp2Test : public CurlTransportLoadTest {
protected:
    // The server speaks plain HTTP because the proxy handles TLS; the transport trusts the proxy's
    // certificate. Deriving from the load fixture brings in its members but does not run its tests
    // again.
    CurlTransportHttp2Test() : CurlTransportLoadTest(LoopbackServer::Scheme::http) {}
};

TEST_F(CurlTransportHttp2Test, ConcurrentRequestsShareOneConnection) {
    if (!testing::Http2Front::available()) {
        GTEST_SKIP() << "nghttpx is not installed (Debian package nghttp2-proxy)";
    }
    const std::string backend = server.url("");
    // The proxy needs the backend's port, which is what follows the last colon of the URL; the
    // first colon belongs to the scheme.
    testing::Http2Front front(std::stoi(backend.substr(backend.rfind(':') + 1)));
    CurlTransport transport(front.certificateFile());
    expectEveryItem(transport.sendAll(items(front.url(""), 20)));
    std::vector<std::thread> callers;
    std::vector<std::vector<TransportOutcome>> outcomes(2);
    for (std::size_t t = 0; t < outcomes.size(); ++t) {
        callers.emplace_back([&, t] { outcomes[t] = transport.sendAll(items(front.url(""), 10)); });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    for (const auto& batch : outcomes) {
        expectEveryItem(batch);
    }
    // All 20 + 2 * 10 = 40 requests, from the batch and both threads, must share a single HTTP/2
    // connection.
    EXPECT_EQ(front.connections(), 1);
    EXPECT_EQ(front.http2Connections(), 1);
    // Measured at the backend, this shows that the requests overlapped on that connection instead
    // of queueing one after another.
    EXPECT_GE(mostAtOnce.load(), 2);
}

}  // namespace
}  // namespace fernhold
