// A poll over the real client and transport, against a loopback stand-in for the provider: how
// many connections it takes.

#include <QObject>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "corvane/core/ProjectPoller.h"
#include "fernhold/client/CurlTransport.h"
#include "fernhold/engine/AlertSettings.h"
#include "support/LoopbackProvider.h"
#include "support/LoopbackServer.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using fernhold::testing::Http2Front;
using fernhold::testing::LoopbackProvider;
using fernhold::testing::LoopbackServer;
using fernhold::testing::RedirectedClient;

/// Polls a project of 20 servers twice through `base`, trusting `certificate`; both polls read
/// the server list and every running server's metrics.
void pollTwenty(const std::string& base, const std::string& certificate) {
    auto transport = std::make_shared<fernhold::CurlTransport>(certificate);
    auto client = std::make_shared<RedirectedClient>(base, "twenty", transport);
    auto clock = std::make_shared<testing::ManualClock>(
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
    ProjectPoller poller(QUuid::createUuid(), fernhold::TokenAccess::readOnly, client, nullptr,
                         clock);
    for (int poll = 0; poll < 2; ++poll) {
        PollContext context;
        context.now = clock->now();
        context.alertSettings = fernhold::AlertSettings::defaults();
        ASSERT_TRUE(testing::await(poller.refresh(context)));
        ASSERT_FALSE(poller.problem()) << poller.problem()->toStdString();
        EXPECT_EQ(poller.data().servers.size(), 20u);
        // Every seventh server is off and has no metrics read.
        EXPECT_EQ(poller.data().metrics.size(), 18u);
        clock->advance(std::chrono::seconds(60));
    }
}

TEST(PollerTransportTest, APollOverHTTP2UsesOneConnection) {
    if (!Http2Front::available()) {
        GTEST_SKIP() << "nghttpx is not installed (Debian package nghttp2-proxy)";
    }
    LoopbackProvider provider({{"twenty", 20}});
    LoopbackServer server({LoopbackServer::Scheme::http},
                          [&](httplib::Server& routes) { provider.install(routes); });
    const std::string backend = server.url("");
    Http2Front front(std::stoi(backend.substr(backend.rfind(':') + 1)));
    pollTwenty(front.url("/v1"), front.certificateFile());
    EXPECT_GE(provider.requests(), 2 * (1 + 18));
    EXPECT_EQ(front.connections(), 1);
    EXPECT_EQ(front.http2Connections(), 1);
}

TEST(PollerTransportTest, APollOverHTTP1UsesAtMostFourConnections) {
    LoopbackProvider provider({{"twenty", 20}});
    // Slow enough answers that the poll's requests pile up on the host, and its metrics are
    // seen side by side.
    provider.setDelay(std::chrono::milliseconds(20));
    provider.meetOnMetrics();
    LoopbackServer server([&](httplib::Server& routes) { provider.install(routes); });
    pollTwenty(server.url("/v1"), server.certificateFile());
    EXPECT_GE(provider.requests(), 2 * (1 + 18));
    EXPECT_LE(server.connections(), 4);
    EXPECT_LE(provider.mostAtOnce(), 4);
    EXPECT_GE(provider.mostAtOnce(), 2);
}

}  // namespace
}  // namespace corvane
