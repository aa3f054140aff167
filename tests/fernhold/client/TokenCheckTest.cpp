/*
 * Checks how a token is judged from the answers to at most two requests. TokenVerifier::verify
 * reads one page of a list and, if that works, sends a PUT as a probe for write access; the
 * answers become a TokenCheck with an explanation, a message and an optional access level.
 * FakeTransport plays the provider: replies are queued in the order the steps will consume them,
 * before verify is called, and the recorded requests show how far the check went.
 */
#include "fernhold/client/TokenVerifier.h"

#include <gtest/gtest.h>

#include "support/FakeTransport.h"

namespace fernhold {
namespace {

using testing::FakeTransport;

// The answer that lets the read step pass, so that the reply queued after it reaches the probe.
const std::string emptyServerPage = R"({"servers": [], "meta": {"pagination": {"page": 1,
    "per_page": 50, "next_page": null}}})";

// Builds a reply that arrives normally: the fourth member, a function that can throw in place of
// an answer, stays empty.
FakeTransport::Reply reply(int status, std::string body = "") {
    return FakeTransport::Reply{status, std::move(body), {}, nullptr};
}

// Wraps code in the provider's error envelope. It is pasted in without escaping, so it must not
// contain quotes or backslashes.
FakeTransport::Reply apiError(int status, const std::string& code) {
    return reply(status, R"({"error": {"code": ")" + code + R"(", "message": "m"}})");
}

TEST(TokenCheckTest, VerifyClassifiesEachOutcome) {
    struct Case {
        const char* name;
        std::vector<FakeTransport::Reply> replies;
        TokenCheck expected;
        std::string explanation;
        // Tells which step decided: 1 when the read already settled the matter, 2 when the probe
        // was sent.
        std::size_t requests;
    };
    const std::string rateLimited =
        "Could not reach Hetzner: rate limit reached, try again in a minute. The token was not "
        "saved.";
    // The probe is judged by status and code together. A 404 proves write access only with
    // not_found, and a 403 means read-only only with token_readonly or forbidden, matched by case:
    // "Forbidden" is unexpected. A probe that succeeds also counts as writable. A 429 gives the
    // same failure in either step, and a 500 without an error code is reported as http_500.
    const std::vector<Case> cases = {
        {"read refused",
         {apiError(401, "unauthorized")},
         TokenCheck::invalid(),
         "Hetzner did not accept this token. Check that you copied all of it.",
         1},
        {"read rate limited",
         {reply(429)},
         TokenCheck::failed("rate limit reached, try again in a minute"),
         rateLimited,
         1},
        {"read server error",
         {reply(500)},
         TokenCheck::unexpected(500, "http_500"),
         "Could not check this token's permissions (HTTP 500, http_500). It was not saved.",
         1},
        {"probe not found",
         {reply(200, emptyServerPage), apiError(404, "not_found")},
         TokenCheck::writable(),
         "Read & write token.",
         2},
        {"probe read only",
         {reply(200, emptyServerPage), apiError(403, "token_readonly")},
         TokenCheck::readOnly(),
         "Read-only token.",
         2},
        {"probe forbidden",
         {reply(200, emptyServerPage), apiError(403, "forbidden")},
         TokenCheck::readOnly(),
         "Read-only token.",
         2},
        {"probe 404 other code",
         {reply(200, emptyServerPage), apiError(404, "gone")},
         TokenCheck::unexpected(404, "gone"),
         "Could not check this token's permissions (HTTP 404, gone). It was not saved.",
         2},
        {"probe 403 other code",
         {reply(200, emptyServerPage), apiError(403, "Forbidden")},
         TokenCheck::unexpected(403, "Forbidden"),
         "Could not check this token's permissions (HTTP 403, Forbidden). It was not saved.",
         2},
        {"probe succeeds",
         {reply(200, emptyServerPage), reply(200, "{}")},
         TokenCheck::writable(),
         "Read & write token.",
         2},
        {"probe rate limited",
         {reply(200, emptyServerPage), reply(429)},
         TokenCheck::failed("rate limit reached, try again in a minute"),
         rateLimited,
         2},
    };
    for (const auto& c : cases) {
        // A fresh transport for each case keeps unused replies and the request count from carrying
        // over.
        auto transport = std::make_shared<FakeTransport>();
        for (const auto& r : c.replies) {
            transport->enqueue(r);
        }
        // The client is limited to reading, since the token's access is not yet known; the probe's
        // PUT is sent all the same.
        auto client = std::make_shared<HetznerClient>(HetznerAPI::cloud, "token",
                                                      TokenAccess::readOnly, transport);
        TokenCheck check = TokenVerifier(client).verify();
        EXPECT_EQ(check, c.expected) << c.name;
        EXPECT_EQ(check.explanation(), c.explanation) << c.name;
        EXPECT_EQ(transport->requestCount(), c.requests) << c.name;
    }
}

TEST(TokenCheckTest, ReadStepSendsOnePageAndTheProbeFollows) {
    auto transport = std::make_shared<FakeTransport>();
    // The page announces a next page 2, but one page is enough to prove that the token can read,
    // so the second request must be the probe and not page 2.
    transport->enqueue(200, R"({"servers": [], "meta": {"pagination": {"page": 1, "per_page": 50,
        "next_page": 2}}})");
    transport->enqueue(apiError(404, "not_found"));
    auto client = std::make_shared<HetznerClient>(HetznerAPI::cloud, "token", TokenAccess::readOnly,
                                                  transport);
    EXPECT_EQ(TokenVerifier(client).verify(), TokenCheck::writable());
    auto requests = transport->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].url.ends_with("/servers?page=1&per_page=50"));
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_TRUE(requests[1].url.ends_with("/servers/9007199254740991"));

    auto boxes = std::make_shared<FakeTransport>();
    boxes->enqueue(200, R"({"storage_boxes": []})");
    boxes->enqueue(apiError(403, "forbidden"));
    // With the other API the same two steps use storage boxes in place of servers, for the list
    // and for the probe's path.
    auto boxClient =
        std::make_shared<HetznerClient>(HetznerAPI::hetzner, "token", TokenAccess::readOnly, boxes);
    EXPECT_EQ(TokenVerifier(boxClient).verify(), TokenCheck::readOnly());
    EXPECT_TRUE(boxes->requests()[0].url.ends_with("/storage_boxes?page=1&per_page=50"));
    EXPECT_TRUE(boxes->requests()[1].url.ends_with("/storage_boxes/9007199254740991"));
}

TEST(TokenCheckTest, FailuresCarryAReadableTextWithoutTheToken) {
    const std::string token = "very-secret-token";
    auto transport = std::make_shared<FakeTransport>();
    // The function in the last member throws instead of delivering the reply, so the status 200
    // never counts.
    transport->enqueue(FakeTransport::Reply{
        200, "", {}, [] {
            throw TransportError(TransportError::Kind::cannotConnect,
                                 "Failed to connect to api.hetzner.cloud port 443");
        }});
    auto client =
        std::make_shared<HetznerClient>(HetznerAPI::cloud, token, TokenAccess::readOnly, transport);
    TokenCheck offline = TokenVerifier(client).verify();
    // The transport error's own text becomes the message, and explanation() sets it into a full
    // sentence.
    EXPECT_EQ(offline, TokenCheck::failed("Failed to connect to api.hetzner.cloud port 443"));
    EXPECT_EQ(offline.explanation(),
              "Could not reach Hetzner: Failed to connect to api.hetzner.cloud port 443. The token "
              "was not saved.");

    // The id has to be a number, so the read step fails while decoding, although the status is
    // 200. The same transport and client serve again after the failed connection.
    transport->enqueue(200, R"({"servers": [{"id": "x"}]})");
    TokenCheck undecodable = TokenVerifier(client).verify();
    EXPECT_EQ(undecodable.kind(), TokenCheck::Kind::failed);
    // For a decoding error the message is the error's text form, its kind followed by the quoted
    // detail, which includes the path of the bad member.
    EXPECT_TRUE(undecodable.message().starts_with("decoding(\"")) << undecodable.message();
    EXPECT_NE(undecodable.message().find("servers[0].id"), std::string::npos);
    EXPECT_EQ(undecodable.explanation().find(token), std::string::npos);

    EXPECT_EQ(TokenVerifier::textForm(HetznerError::invalidResponse()), "invalidResponse");
    // A quote inside the detail gains a backslash, so a"b is shown as a\"b between the outer
    // quotes.
    EXPECT_EQ(TokenVerifier::textForm(HetznerError::hostNotAllowed("a\"b")),
              "hostNotAllowed(\"a\\\"b\")");
}

TEST(TokenCheckTest, AccessAndAcceptance) {
    struct Case {
        TokenCheck check;
        std::optional<TokenAccess> access;
    };
    // Only the two outcomes that prove something about the token carry an access level. Acceptance
    // must agree with that: isAccepted() is true exactly where access() has a value.
    const Case cases[] = {
        {TokenCheck::readOnly(), TokenAccess::readOnly},
        {TokenCheck::writable(), TokenAccess::readWrite},
        {TokenCheck::invalid(), std::nullopt},
        {TokenCheck::failed("x"), std::nullopt},
        {TokenCheck::unexpected(500, "x"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.check.access(), c.access) << c.check.explanation();
        EXPECT_EQ(c.check.isAccepted(), c.access.has_value()) << c.check.explanation();
    }
    // The code takes part in the comparison, so two unexpected results with the same status can
    // still differ.
    EXPECT_NE(TokenCheck::unexpected(500, "a"), TokenCheck::unexpected(500, "b"));
}

}  // namespace
}  // namespace fernhold
