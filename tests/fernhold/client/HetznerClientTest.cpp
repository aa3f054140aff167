/*
 * Drives HetznerClient against a FakeTransport, where a test queues replies and afterwards reads
 * the requests that got through. The tests follow a request along its path: the write guard, the
 * rate-limit guard and the token check may each refuse it, then the URL and fields are built, and
 * the reply's status and rate-limit fields become a body, an error or a new reading. The client
 * asks the fixture for the time through a callback, so a test moves the clock by assigning to now.
 * The last tests cover the value types used on the way: RateLimit, HttpRequest, HetznerAPI and
 * HetznerError.
 */
#include "fernhold/client/HetznerClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenVerifier.h"
#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "support/FakeTransport.h"

namespace fernhold {
namespace {

using testing::FakeTransport;
using namespace std::chrono_literals;

// A distinctive text, so that finding it in an error or a description can only mean that the token
// leaked.
const std::string token = "s3cr3t-token-value";

// Gives each test a transport, a clock and a way to make clients. A client takes the transport
// that is current when client() is called, so a test that wants another one must replace it first.
struct ClientFixture : ::testing::Test {
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    Instant now = parseIso8601("2026-05-01T12:00:00Z").value();

    // The clock callback captures this and reads now at each call, so later changes to now reach
    // clients that already exist. In return, a client must not be used after the fixture is gone.
    std::unique_ptr<HetznerClient> client(HetznerAPI api = HetznerAPI::cloud,
                                          TokenAccess access = TokenAccess::readOnly) {
        return std::make_unique<HetznerClient>(api, token, access, transport,
                                               [this] { return now; });
    }

    // Catches HetznerError only; any other exception travels on to the test. If the request
    // succeeds, the test is marked as failed and an arbitrary error is returned, so that the
    // caller's comparison still has a value.
    HetznerError sendFailing(HetznerClient& c, std::string_view method, const std::string& path,
                             const Query& query = {}) {
        try {
            c.send(method, path, query);
        } catch (const HetznerError& error) {
            return error;
        }
        ADD_FAILURE() << "send succeeded for " << method << " " << path;
        return HetznerError::invalidResponse();
    }
};

TEST_F(ClientFixture, WriteGuardAdmitsOnlyReadsProbesAndPowerActions) {
    struct Case {
        HetznerAPI api;
        TokenAccess access;
        std::string method;
        std::string path;
        bool admitted;
    };
    // The path that WriteProbe::cloud() gives. A PUT to it passes with a read-only token and for
    // either API, while a PUT to "/servers/42" is refused even with a read-write one.
    const std::string probe = "/servers/9007199254740991";
    const std::string boxProbe = "/storage_boxes/9007199254740991";
    // A power action needs the cloud API, a read-write token, a numeric id and an action on the
    // list: "reboot" passes, "rebuild" does not. Methods are compared exactly, so "get" is refused
    // although "GET" passes.
    const Case cases[] = {
        {HetznerAPI::cloud, TokenAccess::readOnly, "GET", "/servers", true},
        {HetznerAPI::cloud, TokenAccess::readOnly, "POST", "/servers/42/actions/reboot", false},
        {HetznerAPI::hetzner, TokenAccess::readWrite, "POST", "/servers/42/actions/reboot", false},
        {HetznerAPI::cloud, TokenAccess::readWrite, "POST", "/servers/42/actions/reboot", true},
        {HetznerAPI::cloud, TokenAccess::readWrite, "POST", "/servers/42/actions/poweron", true},
        {HetznerAPI::cloud, TokenAccess::readWrite, "POST", "/servers/42/actions/rebuild", false},
        {HetznerAPI::cloud, TokenAccess::readWrite, "POST", "/servers/abc/actions/reboot", false},
        {HetznerAPI::cloud, TokenAccess::readOnly, "PUT", probe, true},
        {HetznerAPI::cloud, TokenAccess::readOnly, "PUT", boxProbe, true},
        {HetznerAPI::hetzner, TokenAccess::readWrite, "PUT", probe, true},
        {HetznerAPI::cloud, TokenAccess::readWrite, "PUT", "/servers/42", false},
        {HetznerAPI::cloud, TokenAccess::readWrite, "DELETE", "/servers/42", false},
        {HetznerAPI::cloud, TokenAccess::readWrite, "PATCH", "/servers/42", false},
        {HetznerAPI::cloud, TokenAccess::readWrite, "get", "/servers", false},
    };
    for (const auto& c : cases) {
        // A new transport for each case starts the request count at zero. It has to be set before
        // client() copies the pointer.
        transport = std::make_shared<FakeTransport>();
        auto sut = client(c.api, c.access);
        SCOPED_TRACE(c.method + " " + c.path);
        if (c.admitted) {
            // No reply is queued, so this relies on the fake answering with a success by itself.
            EXPECT_NO_THROW(sut->send(c.method, c.path));
            EXPECT_EQ(transport->requestCount(), 1u);
        } else {
            EXPECT_EQ(sendFailing(*sut, c.method, c.path), HetznerError::writeNotAllowed(c.path));
            // The refusal has to happen before the transport is touched, not after the answer.
            EXPECT_EQ(transport->requestCount(), 0u);
        }
    }
}

TEST_F(ClientFixture, BuildsTheExactRequest) {
    auto sut = client();
    // Parameters keep their order. The plus sign must become %2B because many servers read a bare
    // one as a space; the space itself becomes %20, and the colon stays as it is.
    sut->send("GET", "/servers/1/actions",
              {{"sort", "started:desc"}, {"status", "a+b"}, {"name", "x&y=z #"}, {"page", "1"}});
    auto request = transport->requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url,
              baseURL(HetznerAPI::cloud) +
                  "/servers/1/actions?sort=started:desc&status=a%2Bb&name=x%26y%3Dz%20%23&page=1");
    EXPECT_EQ(request.timeout, 60s);
    EXPECT_FALSE(request.body.has_value());
    // The comparison is exact, so a further field, such as a content type on a request without a
    // body, would fail it.
    HttpHeaders expected{{"Authorization", "Bearer " + token},
                         {"Accept", "application/json"},
                         {"User-Agent", "Corvane"}};
    EXPECT_EQ(request.headers, expected);

    // An empty query must leave no question mark behind.
    sut->send("PUT", WriteProbe::cloud().path, {}, std::string("{}"));
    auto put = transport->requests().at(1);
    EXPECT_EQ(put.url, baseURL(HetznerAPI::cloud) + "/servers/9007199254740991");
    EXPECT_EQ(put.body, std::optional<std::string>("{}"));
    EXPECT_EQ(headerValue(put.headers, "Content-Type"),
              std::optional<std::string>("application/json"));
    // The three fields of a GET plus the content type that comes with a body.
    EXPECT_EQ(put.headers.size(), 4u);
}

TEST_F(ClientFixture, UsesTheBaseOfItsAPI) {
    auto sut = client(HetznerAPI::hetzner);
    sut->send("GET", "/storage_boxes");
    EXPECT_EQ(transport->requests().at(0).url,
              "https://" + host(HetznerAPI::hetzner) + "/v1/storage_boxes");
}

TEST_F(ClientFixture, RateLimitGuardRefusesUntilTheReset) {
    auto sut = client();
    // The reply says that nothing is left and that the limit resets 30 seconds from now.
    transport->enqueue(
        200, "{}",
        FakeTransport::rateLimitHeaders(
            "3600", "0", std::to_string(static_cast<long long>(secondsSince1970(now)) + 30)));
    sut->send("GET", "/servers");
    Instant reset = now + 30s;
    // The guard works from the reading the first reply left behind, so this request does not reach
    // the transport.
    EXPECT_EQ(sendFailing(*sut, "GET", "/servers"), HetznerError::rateLimited(reset));
    EXPECT_EQ(transport->requestCount(), 1u);
    now = reset;  // strictly before the reset is exhausted; at the reset it is not
    EXPECT_NO_THROW(sut->send("GET", "/servers"));
    EXPECT_EQ(transport->requestCount(), 2u);

    // A negative remainder counts as used up, just like zero.
    sut->setRateLimit(RateLimit{3600, -5, now + 10s});
    EXPECT_EQ(sendFailing(*sut, "GET", "/servers").kind(), HetznerError::Kind::rateLimited);
}

TEST_F(ClientFixture, ReadingsNeedAllThreeWellFormedFields) {
    struct Case {
        HttpHeaders headers;
        std::optional<RateLimit> reading;
    };
    // Has 50 requests left, so the rate-limit guard lets the request of each case through.
    RateLimit earlier{100, 50, now};
    // A quarter of a second after the fixture's now, to show that fractions of a second survive.
    Instant fractional = instantFromSecondsSince1970(1777636800.25);
    // Field names match in any case, and "+9" and "1e9" are accepted as numbers. One missing or
    // malformed field discards the whole reading: "36.5" is no count, " 10" has a leading blank,
    // the 20-digit limit overflows, and "inf" and "nan" are no instants. In these cases the
    // earlier reading stays.
    const Case cases[] = {
        {FakeTransport::rateLimitHeaders("3600", "3599", "1777636800.25"),
         RateLimit{3600, 3599, fractional}},
        {{{"ratelimit-limit", "10"}, {"RATELIMIT-REMAINING", "+9"}, {"RateLimit-Reset", "1e9"}},
         RateLimit{10, 9, instantFromSecondsSince1970(1e9)}},
        {{{"RateLimit-Limit", "3600"}, {"RateLimit-Remaining", "10"}}, earlier},
        {FakeTransport::rateLimitHeaders("36.5", "10", "1777636800"), earlier},
        {FakeTransport::rateLimitHeaders("abc", "10", "1777636800"), earlier},
        {FakeTransport::rateLimitHeaders("3600", " 10", "1777636800"), earlier},
        {FakeTransport::rateLimitHeaders("99999999999999999999", "10", "1777636800"), earlier},
        {FakeTransport::rateLimitHeaders("3600", "10", "soon"), earlier},
        {FakeTransport::rateLimitHeaders("3600", "0", "1e300"), earlier},
        {FakeTransport::rateLimitHeaders("3600", "0", "inf"), earlier},
        {FakeTransport::rateLimitHeaders("3600", "0", "nan"), earlier},
        // Only resets within the years 0000 to 9999 are instants an error can name.
        {FakeTransport::rateLimitHeaders("3600", "0", "253402300799.5"),
         RateLimit{3600, 0, instantFromSecondsSince1970(253402300799.5)}},
        {FakeTransport::rateLimitHeaders("3600", "0", "253402300800"), earlier},
        {FakeTransport::rateLimitHeaders("3600", "0", "1e15"), earlier},
        {FakeTransport::rateLimitHeaders("3600", "0", "2069410000000"), earlier},
        {FakeTransport::rateLimitHeaders("3600", "0", "-62167219200"),
         RateLimit{3600, 0, instantFromSecondsSince1970(-62167219200)}},
        {FakeTransport::rateLimitHeaders("3600", "0", "-62167219201"), earlier},
    };
    for (const auto& c : cases) {
        // A new client for each case, so that a reading accepted in one cannot pass for the result
        // of the next.
        auto sut = client();
        sut->setRateLimit(earlier);
        transport->enqueue(200, "{}", c.headers);
        sut->send("GET", "/servers");
        EXPECT_EQ(sut->rateLimit(), c.reading);
    }
}

TEST_F(ClientFixture, MapsStatusesToErrors) {
    struct Case {
        int status;
        std::string body;
        HetznerError expected;
    };
    // The API's own code and message are used only if both are there as strings. Otherwise the
    // code is made from the status, as in "http_502", and the message stays empty. A redirect
    // counts as an error as well.
    const Case cases[] = {
        {404, R"({"error":{"code":"not_found","message":"server not found","details":{}}})",
         HetznerError::api(404, "not_found", "server not found")},
        {401, "", HetznerError::api(401, "http_401", "")},
        {302, "<html>moved</html>", HetznerError::api(302, "http_302", "")},
        {502, "<html>Bad Gateway</html>", HetznerError::api(502, "http_502", "")},
        {403, R"({"error":{"code":"forbidden"}})", HetznerError::api(403, "http_403", "")},
        {500, R"({"error":{"code":7,"message":"x"}})", HetznerError::api(500, "http_500", "")},
    };
    for (const auto& c : cases) {
        auto sut = client();
        transport->enqueue(c.status, c.body);
        EXPECT_EQ(sendFailing(*sut, "GET", "/servers"), c.expected) << c.status << " " << c.body;
    }
    auto sut = client();
    // The client hands on the body of a success unread; parsing it is left to the caller.
    transport->enqueue(200, "not even json");
    EXPECT_EQ(sut->send("GET", "/servers").body, "not even json");
}

// Looks for the reset in the reply's own fields first, then in the stored reading, and names none
// if neither has one.
TEST_F(ClientFixture, TooManyRequestsCarriesTheBestKnownReset) {
    auto fresh = client();
    transport->enqueue(429, "");
    EXPECT_EQ(sendFailing(*fresh, "GET", "/servers"), HetznerError::rateLimited(std::nullopt));

    auto known = client();
    // With 100 requests left the guard stays out of the way, so the error must come from the
    // status 429.
    known->setRateLimit(RateLimit{3600, 100, now + 60s});
    transport->enqueue(429, "");
    EXPECT_EQ(sendFailing(*known, "GET", "/servers"), HetznerError::rateLimited(now + 60s));

    // This reset is 100 seconds after now, later than the stored one, so the result shows which of
    // the two was used.
    transport->enqueue(429, "", FakeTransport::rateLimitHeaders("3600", "0", "1777636900"));
    EXPECT_EQ(sendFailing(*known, "GET", "/servers"),
              HetznerError::rateLimited(instantFromSecondsSince1970(1777636900)));
    // The fields of a refusal are stored too, not just those of a success.
    EXPECT_EQ(known->rateLimit()->remaining, 0);

    // A reset beyond the year 9999 is no reading: the refusal names no time, and the client does
    // not hold back its next request because of it.
    auto far = client();
    transport->enqueue(429, "", FakeTransport::rateLimitHeaders("3600", "0", "253402300800"));
    EXPECT_EQ(sendFailing(*far, "GET", "/servers"), HetznerError::rateLimited(std::nullopt));
    EXPECT_EQ(far->rateLimit(), std::nullopt);
    transport->enqueue(200, "{}");
    // Had the unusable reset been stored with nothing remaining, the guard would refuse this
    // request.
    EXPECT_NO_THROW(far->send("GET", "/servers"));
}

TEST_F(ClientFixture, TransportFailuresPassThroughUnchanged) {
    auto sut = client();
    sut->setRateLimit(RateLimit{3600, 100, now});
    // The last member of the reply is run during the send, which lets the failure arise inside the
    // transport.
    transport->enqueue(FakeTransport::Reply{
        200, "", {}, [] { throw TransportError(TransportError::Kind::timedOut, "timed out"); }});
    try {
        sut->send("GET", "/servers");
        FAIL() << "expected a transport error";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut);
    }
    // A request without an answer brings no new reading and must not clear the old one.
    EXPECT_EQ(sut->rateLimit(), (RateLimit{3600, 100, now}));
}

TEST_F(ClientFixture, TheTokenNeverAppearsInErrors) {
    auto sut = client();
    transport->enqueue(401,
                       R"({"error":{"code":"unauthorized","message":"unable to authenticate"}})");
    HetznerError error = sendFailing(*sut, "GET", "/servers");
    EXPECT_EQ(std::string(error.what()).find(token), std::string::npos);
    // Builds the request without sending it, since the description of a real request holds the
    // token's field.
    auto request = sut->makeRequest("GET", "/servers", {}, std::nullopt);
    EXPECT_EQ(request.redactedDescription().find(token), std::string::npos);
}

// Four threads send at once and are held inside the transport. The peak reaches four only if the
// client holds no lock while it waits for an answer.
TEST_F(ClientFixture, SeveralRequestsCanBeOutstandingOnOneClient) {
    auto sut = client();
    std::promise<void> release;
    // Shared, because four handlers wait on the same release.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    transport->setHandler([&](const HttpRequest&) {
        // Hides the fixture's clock: here now is the number of requests in flight, including this
        // one.
        int now = ++inFlight;
        int seen = peak.load();
        // Raises the peak to this thread's number unless it is already higher. A failed exchange
        // reloads seen: a thread with 3 that finds 4 stored leaves the loop, so the peak never
        // goes down.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        // Held until all four are in; bounded only for a client that lets one through at a
        // time, whose test then ends instead of hanging.
        gate.wait_for(120s);
        --inFlight;
        return FakeTransport::Reply{};
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] { sut->send("GET", "/servers"); });
    }
    // Bounded only for a client that serialises: however busy the machine, four threads start.
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    // Releasing the gate before all four are in could let early ones leave, and the peak would
    // stay below four.
    while (inFlight.load() < 4 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_NO_THROW(sut->rateLimit());  // the reading is not locked while requests wait
    release.set_value();
    // The handler and the threads refer to locals of this test, so they must be done before it
    // returns.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(peak.load(), 4);
}

TEST(RateLimitTest, UsedFractionAndExhaustion) {
    Instant reset = parseIso8601("2026-05-01T12:00:00Z").value();
    // The used share is limit minus remaining, over the limit: (3600 - 900) / 3600 = 0.75. A limit
    // of zero or less gives 0 instead of a division. The share is not capped: (100 + 50) / 100 =
    // 1.5.
    EXPECT_DOUBLE_EQ((RateLimit{3600, 900, reset}.usedFraction()), 0.75);
    EXPECT_DOUBLE_EQ((RateLimit{0, 0, reset}.usedFraction()), 0.0);
    EXPECT_DOUBLE_EQ((RateLimit{-1, 5, reset}.usedFraction()), 0.0);
    EXPECT_DOUBLE_EQ((RateLimit{100, -50, reset}.usedFraction()), 1.5);
    // Exhausted needs both nothing left and a time before the reset, so the reset itself already
    // counts as free.
    EXPECT_TRUE((RateLimit{100, 0, reset}.isExhausted(reset - 1us)));
    EXPECT_FALSE((RateLimit{100, 0, reset}.isExhausted(reset)));
    EXPECT_FALSE((RateLimit{100, 1, reset}.isExhausted(reset - 1s)));
}

TEST(HttpRequestTest, RedactedDescriptionSortsFieldsAndHidesTheCredential) {
    HttpRequest request;
    // An empty method is described as GET.
    request.method = "";
    request.url = "https://example.test/v1/servers";
    // The sort goes by character code, which puts the lower-case "authorization" after
    // "User-Agent". That spelling also shows that the credential is hidden whatever the case of
    // the field's name.
    request.headers = {
        {"User-Agent", "Corvane"}, {"Accept", "application/json"}, {"authorization", "Bearer abc"}};
    EXPECT_EQ(request.redactedDescription(),
              "GET https://example.test/v1/servers\n"
              "Accept: application/json\n"
              "User-Agent: Corvane\n"
              "authorization: Bearer <redacted>");
}

TEST(HetznerAPITest, RawValuesHostsAndBases) {
    EXPECT_EQ(parseHetznerAPI("cloud"), HetznerAPI::cloud);
    EXPECT_EQ(parseHetznerAPI("hetzner"), HetznerAPI::hetzner);
    // The raw text must match exactly, including its case.
    EXPECT_EQ(parseHetznerAPI("Cloud"), std::nullopt);
    for (HetznerAPI api : allHetznerAPIs) {
        auto parts = splitURL(baseURL(api));
        // Asserted because the checks below dereference the parts.
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->scheme, "https");
        EXPECT_EQ(parts->path, "/v1");
        EXPECT_EQ(parts->host, host(api));
        EXPECT_TRUE(allowedHosts().contains(host(api)));
    }
    // Catches a host added to the allowed ones that belongs to no API, which the loop would not
    // notice.
    EXPECT_EQ(allowedHosts().size(), 2u);
}

TEST(HetznerAPITest, TravelsInJsonAsItsRawText) {
    for (HetznerAPI api : allHetznerAPIs) {
        nlohmann::ordered_json json = toJson(api);
        EXPECT_EQ(json, std::string(rawValue(api)));
        EXPECT_EQ(JsonReader(json).value<HetznerAPI>(), api);
    }
    // Wrong case, empty text, a number and null must each raise a decoding error instead of
    // yielding some default API.
    for (const char* text : {R"("Cloud")", R"("")", "1", "null"}) {
        EXPECT_THROW(JsonReader::parse(text).value<HetznerAPI>(), DecodingError) << text;
    }
}

TEST(HetznerErrorTest, EqualityAndDerivedValues) {
    EXPECT_EQ(HetznerError::api(404, "not_found", "m"), HetznerError::api(404, "not_found", "m"));
    // The message takes part in the comparison, so errors that differ in nothing else are unequal.
    EXPECT_NE(HetznerError::api(404, "not_found", "m"), HetznerError::api(404, "not_found", "n"));
    // The same text under another kind is a different error.
    EXPECT_NE(HetznerError::writeNotAllowed("/a"), HetznerError::hostNotAllowed("/a"));
    EXPECT_EQ(HetznerError::api(429, "c", "").status(), 429);
    EXPECT_EQ(HetznerError::api(429, "c", "").code(), "c");
    EXPECT_EQ(HetznerError::decoding("x").status(), std::nullopt);
    EXPECT_EQ(HetznerError::rateLimited(std::nullopt).code(), std::nullopt);
}

// An instant that the calendar text cannot hold is described by its seconds since 1970 instead.
// The last instant of the loop lies 164 cycles of 400 years, or 65600 years, after 2026. That is
// the year 67626, beyond the 32767 that std::chrono::year can hold, so a check on the converted
// year alone could be misled.
TEST(HetznerErrorTest, DescribingNeverThrows) {
    using namespace std::chrono;
    const Instant lastWritable = parseIso8601("9999-12-31T23:59:59Z").value();
    EXPECT_STREQ(HetznerError::rateLimited(lastWritable).what(),
                 "Rate limited until 9999-12-31T23:59:59Z");
    // The last one is as many 400-year cycles past 2026 as a calendar year cannot count.
    for (Instant reset : {lastWritable + 1s, Instant(sys_days(year(-1) / January / 1)),
                          Instant(microseconds(std::int64_t{1} << 62)),
                          Instant(sys_days(year(2026) / May / 1) + days(146097 * 164))}) {
        // An optional lets the error be built inside the assertion and still be used after it.
        std::optional<HetznerError> error;
        ASSERT_NO_THROW(error.emplace(HetznerError::rateLimited(reset)));
        // The error keeps the exact instant even where its text has to fall back to seconds.
        EXPECT_EQ(error->resetAt(), reset);
        const std::string text = error->what();
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(text.rfind("Rate limited until ", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(" s after 1970")) << text;
    }
}

TEST_F(ClientFixture, TokenWithWhiteSpaceOrControlCharactersIsNeverSent) {
    // A line break would end the header field and begin another one. The text with a zero byte is
    // given its length of 7, because without it the string would stop at "abc", which is a
    // sendable token.
    const std::string refused[] = {
        "abc\r\nX-Injected: 1",     "abc\n",   "abc def", "abc\tdef",
        std::string("abc\0def", 7), "abc\x7f",
    };
    for (const auto& bad : refused) {
        // Writes control characters as escapes, so a failure shows which token it was.
        SCOPED_TRACE(::testing::PrintToString(bad));
        // Creating the client does not throw; the refusal comes once a request is built.
        HetznerClient c(HetznerAPI::cloud, bad, TokenAccess::readWrite, transport,
                        [this] { return now; });
        EXPECT_FALSE(isSendableToken(bad));
        EXPECT_THROW(c.makeRequest("GET", "/servers", {}, std::nullopt), InvalidTokenError);
        EXPECT_THROW(c.send("GET", "/servers"), InvalidTokenError);
        // The typed calls must refuse the token as well, not just send().
        EXPECT_THROW(c.servers(), InvalidTokenError);
        EXPECT_THROW(c.power(PowerAction::reboot, 42), InvalidTokenError);
        // The token check explains it as a token that is not accepted.
        EXPECT_EQ(TokenVerifier(std::make_shared<HetznerClient>(HetznerAPI::cloud, bad,
                                                                TokenAccess::readWrite, transport))
                      .verify()
                      .kind(),
                  TokenCheck::Kind::invalid);
    }
    // Checked after the loop, so it covers every refused token and each way of sending it.
    EXPECT_EQ(transport->requestCount(), 0u);

    // Printable tokens of any form are sent as they are.
    EXPECT_TRUE(isSendableToken(token));
    transport->enqueue(200, R"({"servers": []})");
    // Made without a clock, unlike the fixture's clients. The token mixes letters, digits and
    // punctuation to show that these pass unchanged.
    HetznerClient good(HetznerAPI::cloud, "A-z_0.9~+/=", TokenAccess::readOnly, transport);
    good.send("GET", "/servers");
    // Asserted because the next line reads the first request by index.
    ASSERT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(headerValue(transport->requests()[0].headers, "Authorization"), "Bearer A-z_0.9~+/=");
}

}  // namespace
}  // namespace fernhold
