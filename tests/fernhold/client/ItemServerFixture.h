// A loopback server for the transport's tests of many requests at once.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fernhold/client/CurlTransport.h"
#include "support/LoopbackServer.h"

namespace fernhold::testing {

/// A server that answers "/item?n=N" with "item N" after a pause, noting how many requests it
/// has begun to answer and how many it answered at once, and "/stall" only when the test ends.
/// The first item waits for a second one, so that a client that sends side by side is seen to.
class ItemServerFixture : public ::testing::Test {
protected:
    explicit ItemServerFixture(LoopbackServer::Scheme scheme = LoopbackServer::Scheme::https)
        : server({scheme}, [this](httplib::Server& routes) {
              routes.Get("/item", [this](const httplib::Request& req, httplib::Response& res) {
                  ++itemsSeen;
                  {
                      // Until two have been answered at once, each waits for a second one to
                      // begin: bounded for a client that sends one at a time.
                      std::unique_lock lock(meeting);
                      const int now = ++inFlight;
                      if (now > mostAtOnce.load()) {
                          mostAtOnce = now;
                      }
                      met.notify_all();
                      met.wait_for(lock, std::chrono::minutes(1),
                                   [this] { return mostAtOnce >= 2; });
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(40));
                  --inFlight;
                  res.set_content("item " + req.get_param_value("n"), "text/plain");
              });
              routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
                  ++stallsSeen;
                  std::unique_lock lock(stallMutex);
                  stallChanged.wait(lock, [this] { return ended; });
                  res.set_content("late", "text/plain");
              });
          }) {}

    ~ItemServerFixture() override {
        {
            std::lock_guard lock(stallMutex);
            ended = true;
        }
        stallChanged.notify_all();
    }

    /// Requests for "/item?n=0" up to "/item?n=count-1" under `base`.
    static std::vector<HttpRequest> items(const std::string& base, int count) {
        std::vector<HttpRequest> requests(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            requests[static_cast<std::size_t>(i)].url = base + "/item?n=" + std::to_string(i);
        }
        return requests;
    }

    /// Each outcome is the answer to the item of its index.
    static void expectEveryItem(const std::vector<TransportOutcome>& outcomes) {
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            ASSERT_TRUE(outcomes[i].result) << "request " << i;
            EXPECT_EQ(outcomes[i].result->body, "item " + std::to_string(i));
        }
    }

    std::atomic<int> itemsSeen{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> stallsSeen{0};
    std::mutex meeting;
    std::condition_variable met;
    std::mutex stallMutex;
    std::condition_variable stallChanged;
    bool ended = false;
    LoopbackServer server;
};

}  // namespace fernhold::testing
