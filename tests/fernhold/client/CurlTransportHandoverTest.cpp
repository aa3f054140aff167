#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fernhold/client/CurlTransport.h"
#include "fernhold/client/ItemServerFixture.h"

namespace {

using fernhold::CurlTransport;
using fernhold::HttpRequest;
using fernhold::TransportError;

/// "/item" answers after a short while; "/stall" is answered only when the test ends.
class CurlTransportHandoverTest : public fernhold::testing::ItemServerFixture {};

// One thread drives the shared transfers while the others wait. When it has what it came for and
// leaves, a thread whose transfer still runs must take over, or that transfer is never driven on.
TEST_F(CurlTransportHandoverTest, ATransferThatOutlastsTheDrivingThreadStillEnds) {
    CurlTransport transport(server.certificateFile());
    const std::vector<HttpRequest> batchItems = items(server.url(""), 24);
    // The batch starts first, so that its thread drives while the stalled request joins it.
    auto batch = std::async(std::launch::async, [&] { return transport.sendAll(batchItems); });
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (itemsSeen.load() == 0 && std::chrono::steady_clock::now() < patience) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    HttpRequest stalled;
    stalled.url = server.url("/stall");
    stalled.timeout = std::chrono::seconds(1);
    auto late = std::async(std::launch::async, [&] { return transport.sendAll({stalled}); });

    ASSERT_EQ(batch.wait_until(patience), std::future_status::ready);
    const auto answers = batch.get();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ASSERT_TRUE(answers[i].result) << "item " << i;
        EXPECT_EQ(answers[i].result->body, "item " + std::to_string(i));
    }
    ASSERT_EQ(late.wait_until(patience), std::future_status::ready)
        << "the stalled request was left without a thread to drive it";
    const auto outcome = late.get();
    ASSERT_EQ(outcome.size(), 1u);
    ASSERT_TRUE(outcome[0].error);
    try {
        std::rethrow_exception(outcome[0].error);
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut) << error.what();
    }
}

}  // namespace
