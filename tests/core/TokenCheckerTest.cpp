/*
 * Checks a token checker against scripted HTTP replies, without a network. A check first reads a
 * page of servers and, if that succeeds, sends a write to a server that does not exist; the two
 * answers together decide the result. The fixture hands its current transport to the checker
 * through a factory and counts the calls. Further tests cover keeping the token out of error texts
 * and keeping the calling thread free.
 */
#include "corvane/core/TokenChecker.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "support/FakeTransport.h"
#include "support/Gate.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using fernhold::TokenCheck;
using fernhold::testing::FakeTransport;
using fernhold::testing::Gate;
using testing::resultOf;
using testing::spinUntil;

const std::string checkerToken = "tok-4f9a8b7c6d5e4f3a2b1c";

// The null next_page marks this as the last page.
const std::string checkerNoServers =
    R"({"servers":[],"meta":{"pagination":{"page":1,"per_page":50,"next_page":null}}})";

// The code is pasted in without escaping, so it must not contain quotes or backslashes.
std::string checkerError(const std::string& code) {
    return R"({"error":{"code":")" + code + R"(","message":"m"}})";
}

class TokenCheckerTest : public ::testing::Test {
protected:
    // The factory reads the transport member at call time, not at construction. That lets a test
    // replace the transport between checks.
    TokenChecker checker{[this] {
        ++made;
        return transport;
    }};
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::atomic<int> made = 0;
};

TEST_F(TokenCheckerTest, ReadsOnePageThenProbesAWriteThatCannotSucceed) {
    // Replies are queued in request order: 200 for the GET, 404 for the PUT. Not found means that
    // the write got past the permission check, hence writable.
    transport->enqueue(200, checkerNoServers);
    transport->enqueue(404, checkerError("not_found"));

    EXPECT_EQ(resultOf(checker.check(checkerToken)), TokenCheck::writable());

    const std::vector<fernhold::HttpRequest> requests = transport->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].url.starts_with("https://api.hetzner.cloud/v1/servers"))
        << requests[0].url;
    EXPECT_NE(requests[0].url.find("per_page=50"), std::string::npos) << requests[0].url;
    EXPECT_NE(
        std::find(requests[0].headers.begin(), requests[0].headers.end(),
                  std::pair<std::string, std::string>("Authorization", "Bearer " + checkerToken)),
        requests[0].headers.end());
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].url, "https://api.hetzner.cloud/v1/servers/9007199254740991");
    EXPECT_EQ(requests[1].body, "{}");

    // Every test builds a transport of its own.
    transport->enqueue(401, checkerError("unauthorized"));
    // One queued reply is enough here, because a 401 on the read already settles the result.
    EXPECT_EQ(resultOf(checker.check(checkerToken)), TokenCheck::invalid());
    // Two checks made three requests but called the factory twice, so the count goes by check and
    // not by request.
    EXPECT_EQ(made, 2);
}

TEST_F(TokenCheckerTest, TextsThatRepeatTheTokenHaveItBlankedOut) {
    struct Row {
        const char* name;
        FakeTransport::Reply read;
        FakeTransport::Reply probe;
    };
    // The token can come back by two routes: as the error code in a reply to the write, and in the
    // text of an exception thrown by the read. The second text holds it twice, so replacing just
    // the first occurrence would fail.
    const Row rows[] = {
        {"provider code",
         {200, checkerNoServers, {}, nullptr},
         {500, checkerError(checkerToken), {}, nullptr}},
        {"transport text",
         {0,
          "",
          {},
          [] {
              throw fernhold::TransportError(fernhold::TransportError::Kind::other,
                                             "refused " + checkerToken + " twice " + checkerToken);
          }},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        transport = std::make_shared<FakeTransport>();
        transport->enqueue(row.read);
        transport->enqueue(row.probe);
        const TokenCheck check = resultOf(checker.check(checkerToken));
        EXPECT_EQ(check.explanation().find(checkerToken), std::string::npos) << check.explanation();
        EXPECT_NE(check.explanation().find("•••"), std::string::npos) << check.explanation();
    }
}

TEST_F(TokenCheckerTest, TheMainThreadRunsWhileTheTransportWaits) {
    Gate gate;
    gate.close();
    transport->setHandler([&gate](const fernhold::HttpRequest&) {
        gate.pass();
        return FakeTransport::Reply{401, checkerError("unauthorized"), {}, nullptr};
    });
    QFuture<TokenCheck> check = checker.check(checkerToken);
    // One waiter at the gate proves that the request has reached the transport and is blocked
    // there.
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 1; }));

    bool fired = false;
    // A zero timer fires when this thread's event loop turns. If the check held up the thread, the
    // flag would stay false.
    QTimer::singleShot(0, [&fired] { fired = true; });
    ASSERT_TRUE(spinUntil([&] { return fired; }));
    EXPECT_FALSE(check.isFinished());

    gate.open();
    EXPECT_EQ(resultOf(check), TokenCheck::invalid());
}

}  // namespace
}  // namespace corvane
