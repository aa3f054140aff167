/*
 * Exercises one HTTP exchange with an agent, from the request bytes over the TLS connection to the
 * parsed answer. The first tests need no network: they check the request text, the port clamp, the
 * certificate pin and the static parse and dechunk functions on literal data. The
 * AgentExchangeLive tests then run against a TestAgent on loopback, whose handler supplies the raw
 * reply and whose record of requests shows what was really sent. A run returns raw bytes and the
 * certificate's fingerprint, and parse is a separate step on those bytes. Failures are compared as
 * error kinds through agentErrorOf.
 */
#include "fernhold/agent/AgentExchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "fernhold/support/Hex.h"
#include "support/LoopbackServer.h"
#include "support/TestAgent.h"

namespace fernhold {
namespace {

using testing::agentErrorOf;
using testing::closedLoopbackPort;
using testing::TestAgent;
using testing::TestCertificate;

// For the test in which running out of time is the expected result, so it also sets how long that
// test takes.
constexpr TimeInterval shortTimeout{1.0};
/// For exchanges that must finish: 16 MiB through TLS on a machine busy with other work can take
/// many seconds; only a fault runs into this.
constexpr TimeInterval ampleTimeout{120.0};

/// Waits (bounded) until the condition holds. The bound only ends the wait for a fault: a busy
/// machine may take seconds for what is usually at once.
template <typename F>
bool eventually(F&& condition) {
    // The steady clock keeps the bound independent of changes to the system time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look after the deadline, so that a condition which came true during the final sleep
    // still counts.
    return condition();
}

// ---- The request ----

TEST(AgentExchangeRequest, IsBuiltByteForByte) {
    struct Case {
        const char* name;
        const char* host;
        std::int64_t port;
        std::string target;
        std::optional<std::string> token;
        std::string expected;
    };
    // An absent token and an empty one differ: nullopt leaves the Authorization line out, while ""
    // writes it with nothing after "Bearer ". The Host line shows the port as stored, so 70000
    // appears here although port() reports 65535 for the same endpoint.
    const std::vector<Case> cases = {
        {"with a token", "10.0.0.5", 7311, "/v1/snapshot", "cvk_key",
         "GET /v1/snapshot HTTP/1.0\r\nHost: 10.0.0.5:7311\r\nUser-Agent: Corvane\r\n"
         "Accept: application/json\r\nAuthorization: Bearer cvk_key\r\n\r\n"},
        {"without a token", "agent.example", 7311, "/v1/hello?nonce=00ff", std::nullopt,
         "GET /v1/hello?nonce=00ff HTTP/1.0\r\nHost: agent.example:7311\r\n"
         "User-Agent: Corvane\r\nAccept: application/json\r\n\r\n"},
        {"an empty token still gives the line", "h", 1, "/", "",
         "GET / HTTP/1.0\r\nHost: h:1\r\nUser-Agent: Corvane\r\nAccept: application/json\r\n"
         "Authorization: Bearer \r\n\r\n"},
        {"IPv6 host in brackets", "2001:db8::1", 7311, "/v1/snapshot", std::nullopt,
         "GET /v1/snapshot HTTP/1.0\r\nHost: [2001:db8::1]:7311\r\nUser-Agent: Corvane\r\n"
         "Accept: application/json\r\n\r\n"},
        {"port as stored, unclamped", "h", 70000, "/", std::nullopt,
         "GET / HTTP/1.0\r\nHost: h:70000\r\nUser-Agent: Corvane\r\nAccept: application/json\r\n"
         "\r\n"},
    };
    for (const Case& c : cases) {
        AgentExchange exchange(AgentEndpoint{c.host, c.port}, c.target, c.token, std::nullopt);
        EXPECT_EQ(exchange.request(), c.expected) << c.name;
    }
}

TEST(AgentExchangeRequest, ClampsThePortIntoRange) {
    struct Case {
        std::int64_t port;
        std::uint16_t expected;
    };
    // Values outside the range stop at its ends and do not wrap: 65536 gives 65535, where a plain
    // cast to 16 bits would give 0, and -5 gives 0.
    for (const Case& c : std::vector<Case>{
             {7311, 7311}, {-5, 0}, {0, 0}, {65535, 65535}, {65536, 65535}, {INT64_MAX, 65535}}) {
        AgentExchange exchange(AgentEndpoint{"h", c.port}, "/", std::nullopt, std::nullopt);
        EXPECT_EQ(exchange.port(), c.expected) << c.port;
    }
}

TEST(AgentExchangeRequest, RefusesATargetThatWouldBreakTheRequestLine) {
    // A target must begin with a slash and hold no space or line break, because a space ends the
    // target in the request line and CR LF ends the line itself. The constructor throws, so a bad
    // target is refused before any run.
    for (const char* target : {"", "v1/snapshot", "/v1/snapshot HTTP/1.1\r\nX: y", "/a b"}) {
        EXPECT_THROW(AgentExchange(AgentEndpoint{"h", 1}, target, std::nullopt, std::nullopt),
                     std::invalid_argument)
            << target;
    }
}

// ---- The pin ----

TEST(AgentExchangePin, RecordsEveryFingerprintAndAcceptsOnlyTheExpectedOne) {
    // With no expected fingerprint each check passes, and seen() keeps just the latest value: "bb"
    // replaces "aa".
    AgentExchange::Pin firstContact(std::nullopt);
    EXPECT_TRUE(firstContact.check("aa"));
    EXPECT_TRUE(firstContact.check("bb"));
    EXPECT_EQ(firstContact.seen(), "bb");
    EXPECT_FALSE(firstContact.mismatched());

    AgentExchange::Pin pinned(std::string("aa"));
    // The comparison is exact, so upper-case digits do not match a lower-case pin. The refused
    // fingerprint is recorded all the same, which lets a caller show what the peer presented.
    EXPECT_FALSE(pinned.check("AA"));
    EXPECT_TRUE(pinned.mismatched());
    EXPECT_EQ(pinned.seen(), "AA");
    EXPECT_TRUE(pinned.check("aa"));
    EXPECT_FALSE(pinned.mismatched()) << "every check rewrites the flag";
    EXPECT_EQ(pinned.seen(), "aa");
}

// ---- parse, dechunk, hex ----

TEST(AgentExchangeParse, ReadsStatusAndBody) {
    struct Case {
        const char* name;
        std::string data;
        std::optional<AgentExchange::Parsed> expected;  // nullopt: invalidResponse
    };
    // The status is the second piece of the first line once empty pieces between spaces are
    // dropped, so doubled spaces do no harm, and it may carry a sign. The head ends at the first
    // empty line and all that follows is the body; a Content-Length of 1 does not shorten
    // "abc\r\n\r\ndef". The body is dechunked when the coding, with spaces removed and case
    // ignored, is exactly "chunked". Otherwise the body keeps its chunk framing, as the cases with
    // a list and with a tab show.
    const std::vector<Case> cases = {
        {"plain", "HTTP/1.0 200 OK\r\nContent-Type: x\r\n\r\n{}", AgentExchange::Parsed{200, "{}"}},
        {"doubled spaces", "HTTP/1.1  200  OK\r\n\r\nbody", AgentExchange::Parsed{200, "body"}},
        {"no reason phrase", "HTTP/1.1 401\r\n\r\n", AgentExchange::Parsed{401, ""}},
        {"signed status", "HTTP/1.1 +204 x\r\n\r\n", AgentExchange::Parsed{204, ""}},
        {"version not examined", "HTTP/9 500 x\r\n\r\n", AgentExchange::Parsed{500, ""}},
        {"body keeps everything after the head",
         "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nabc\r\n\r\ndef",
         AgentExchange::Parsed{200, "abc\r\n\r\ndef"}},
        {"status not judged", "HTTP/1.0 999 ?\r\n\r\n", AgentExchange::Parsed{999, ""}},
        {"chunked, any case and spaces",
         "HTTP/1.1 200 OK\r\n Transfer - Encoding : ChUnKeD \r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         AgentExchange::Parsed{200, "hello"}},
        {"a list of codings is not chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         AgentExchange::Parsed{200, "5\r\nhello\r\n0\r\n\r\n"}},
        {"a tab after the colon is not chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding:\tchunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         AgentExchange::Parsed{200, "5\r\nhello\r\n0\r\n\r\n"}},
        {"the status line is never a header", "Transfer-Encoding: chunked\r\n\r\n", std::nullopt},
        {"20x", "HTTP/1.0 20x OK\r\n\r\n", std::nullopt},
        {"ICY", "ICY 200 OK\r\n\r\n", std::nullopt},
        {"lowercase protocol", "http/1.0 200 OK\r\n\r\n", std::nullopt},
        {"no empty line", "HTTP/1.0 200 OK\r\nContent-Type: x\r\n", std::nullopt},
        {"status only", "HTTP/1.0\r\n\r\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"status out of range", "HTTP/1.0 99999999999999999999 x\r\n\r\n", std::nullopt},
        {"bad chunked body fails the parse",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<AgentExchange::Parsed> parsed;
        // agentErrorOf gives nullopt when nothing was thrown, so one call serves both the good and
        // the failing cases.
        auto error = agentErrorOf([&] { parsed = AgentExchange::parse(c.data); });
        if (c.expected) {
            EXPECT_EQ(error, std::nullopt) << c.name;
            EXPECT_EQ(parsed, c.expected) << c.name;
        } else {
            EXPECT_EQ(error, AgentError::Kind::invalidResponse) << c.name;
        }
    }
}

TEST(AgentExchangeDechunk, DecodesChunkedBodies) {
    struct Case {
        const char* name;
        std::string data;
        std::optional<std::string> expected;  // nullopt: invalidResponse
    };
    // Each round reads a hexadecimal size line, takes that many bytes and skips two more, until a
    // size of zero ends the body: "3", "abc", "2", "de", "0" gives "abcde", and the trailer is
    // ignored. The two skipped bytes may be anything, as "XY" shows, but they must be there. At
    // the upper limit, 7ffffffffffffffd plus 2 is exactly the largest signed 64-bit number, so
    // that size is accepted and fails for want of data, while a size one higher would overflow the
    // sum.
    const std::vector<Case> cases = {
        {"extension ignored", "5;name=x\r\nhello\r\n0\r\n", "hello"},
        {"several chunks with trailer", "3\r\nabc\r\n2\r\nde\r\n0\r\nX: y\r\n\r\n", "abcde"},
        {"size between spaces", " a \r\n0123456789\r\n0\r\n", "0123456789"},
        {"size between tabs and no-break spaces",
         "\t\xc2\xa0"
         "A\xc2\xa0\r\n0123456789\r\n0\r\n",
         "0123456789"},
        {"upper-case digits and plus", "+1F\r\n" + std::string(31, 'x') + "\r\n0\r\n",
         std::string(31, 'x')},
        {"closing CR LF not examined", "2\r\nokXY0\r\n", "ok"},
        {"empty extension pieces dropped", ";;3;x\r\nabc\r\n0\r\n", "abc"},
        {"zero at once", "0\r\n", ""},
        {"minus zero is zero", "-0\r\n", ""},
        {"missing last size line", "5\r\nhello\r\n", std::nullopt},
        {"too few data bytes", "5\r\nhel", std::nullopt},
        {"data without the closing CR LF", "5\r\nhello", std::nullopt},
        {"negative size", "-5\r\nhello\r\n0\r\n", std::nullopt},
        {"not hexadecimal", "g\r\n", std::nullopt},
        {"empty size line", "\r\n", std::nullopt},
        {"only an extension", ";x\r\n", std::nullopt},
        {"inner space", "1 0\r\n", std::nullopt},
        {"no CR LF at all", "5", std::nullopt},
        {"size beyond range", "7fffffffffffffff\r\n", std::nullopt},
        {"size that leaves no room for CR LF", "7ffffffffffffffe\r\n", std::nullopt},
        {"largest size that fits, then too few bytes", "7ffffffffffffffd\r\nab", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::string> decoded;
        auto error = agentErrorOf([&] { decoded = AgentExchange::dechunk(c.data); });
        if (c.expected) {
            EXPECT_EQ(error, std::nullopt) << c.name;
            EXPECT_EQ(decoded, c.expected) << c.name;
        } else {
            EXPECT_EQ(error, AgentError::Kind::invalidResponse) << c.name;
        }
    }
}

TEST(AgentExchangeHex, WritesTwoLowercaseDigitsPerByte) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string expected;
    };
    // Each byte keeps its leading zero, so 00 0f a0 becomes "000fa0" and the text is twice as long
    // as the input.
    for (const Case& c : std::vector<Case>{{{}, ""},
                                           {{0x0a, 0xff}, "0aff"},
                                           {{0x00, 0x0f, 0xa0}, "000fa0"},
                                           {{0x12, 0x34, 0xab, 0xcd}, "1234abcd"}}) {
        EXPECT_EQ(hex(c.bytes), c.expected);
    }
}

// ---- Against a real TLS agent on loopback ----

class AgentExchangeLive : public ::testing::Test {
protected:
    // Builds a new exchange for each call, since one object can run only once. Without a pin the
    // run accepts whatever certificate the agent presents.
    AgentExchange::Response run(const AgentEndpoint& endpoint,
                                std::optional<std::string> pinned = std::nullopt,
                                TimeInterval timeout = ampleTimeout) {
        AgentExchange exchange(endpoint, "/v1/snapshot", std::string("cvk_key"), std::move(pinned));
        return exchange.run(timeout);
    }

    // GoogleTest creates a new fixture object for each test, so the handler, the certificate and
    // the recorded requests never carry over from one test to the next.
    TestAgent agent;
};

TEST_F(AgentExchangeLive, FirstContactAcceptsAnyCertificateAndAPinMustMatch) {
    agent.setHandler(
        [](const std::string&) { return TestAgent::Reply{TestAgent::response(200, "{}")}; });
    AgentExchange exchange(agent.endpoint(), "/v1/snapshot", std::string("cvk_key"), std::nullopt);
    AgentExchange::Response first = exchange.run(ampleTimeout);
    EXPECT_EQ(first.fingerprint, agent.fingerprint());
    EXPECT_EQ(first.bytes, TestAgent::response(200, "{}"));
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(agent.requests().size(), 1u);
    EXPECT_EQ(agent.requests()[0], exchange.request());

    // The fingerprint learned on first contact serves as the pin for the next run, which is how a
    // caller ties later exchanges to the same agent.
    EXPECT_EQ(run(agent.endpoint(), first.fingerprint).fingerprint, first.fingerprint);

    std::string other(64, '0');
    EXPECT_EQ(agentErrorOf([&] { run(agent.endpoint(), other); }),
              AgentError::Kind::certificateChanged);

    // The agent keeps its address but presents another certificate, so the pin from the first
    // contact no longer matches.
    agent.setCertificate(TestCertificate::generate("a new agent"));
    EXPECT_EQ(agentErrorOf([&] { run(agent.endpoint(), first.fingerprint); }),
              AgentError::Kind::certificateChanged);
    // The two requests are the first contact and the run with the matching pin. Both rejected runs
    // ended before the request, and with it the token, was sent.
    EXPECT_EQ(agent.requests().size(), 2u) << "a rejected certificate gets no request";
}

TEST_F(AgentExchangeLive, SendsTheHostOfAnIPv6AgentInBrackets) {
    TestAgent six(TestAgent::Options{.address = "::1"});
    six.setHandler(
        [](const std::string&) { return TestAgent::Reply{TestAgent::response(200, "")}; });
    run(six.endpoint());
    ASSERT_EQ(six.requests().size(), 1u);
    // The searched text starts and ends with CR LF, so it matches only a complete header line with
    // the full port.
    EXPECT_NE(six.requests()[0].find("\r\nHost: [::1]:" + std::to_string(six.port()) + "\r\n"),
              std::string::npos);
}

TEST_F(AgentExchangeLive, APeerWithoutTLS13IsNotAnAgent) {
    TestAgent old(TestAgent::Options{.onlyTLS12 = true});
    EXPECT_EQ(agentErrorOf([&] { run(old.endpoint()); }), AgentError::Kind::notAgent);
    // The pin here is the peer's own fingerprint, so a mismatch cannot be the cause: the missing
    // protocol version alone leads to notAgent.
    EXPECT_EQ(agentErrorOf([&] { run(old.endpoint(), old.fingerprint()); }),
              AgentError::Kind::notAgent);
    EXPECT_TRUE(old.requests().empty());
}

TEST_F(AgentExchangeLive, AcceptsAtMostTheLargestResponse) {
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
    // The limit counts the whole response including the head, so at the limit the body is smaller
    // than largestResponse by the length of the head. One byte more turns the answer into an error
    // and not into a shortened response.
    for (std::size_t total : {AgentExchange::largestResponse, AgentExchange::largestResponse + 1}) {
        agent.setHandler([&](const std::string&) {
            return TestAgent::Reply{head + std::string(total - head.size(), 'x')};
        });
        std::optional<AgentExchange::Response> response;
        auto error = agentErrorOf([&] { response = run(agent.endpoint()); });
        if (total == AgentExchange::largestResponse) {
            // Must stop the test on failure, because response is empty then and the next line
            // dereferences it.
            ASSERT_EQ(error, std::nullopt);
            EXPECT_EQ(response->bytes.size(), total);
            EXPECT_EQ(AgentExchange::parse(response->bytes).body.size(), total - head.size());
        } else {
            EXPECT_EQ(error, AgentError::Kind::invalidResponse);
        }
    }
}

TEST_F(AgentExchangeLive, EndOfStreamOrAnErrorAfterSomeBytesEndsTheResponse) {
    // A connection closed without a single byte is no error for run, which returns an empty
    // response; parse is what refuses it, as there is no status line.
    agent.setHandler([](const std::string&) { return TestAgent::Reply{""}; });
    AgentExchange::Response empty = run(agent.endpoint());
    EXPECT_EQ(empty.bytes, "");
    EXPECT_EQ(agentErrorOf([&] { AgentExchange::parse(empty.bytes); }),
              AgentError::Kind::invalidResponse);

    // Once some bytes have arrived, a reset ends the response like a normal close. The head is
    // complete here, so the cut-off JSON is left for whoever decodes the body to notice.
    agent.setHandler([](const std::string&) {
        return TestAgent::Reply{.bytes = "HTTP/1.0 200 OK\r\n\r\n{\"par", .reset = true};
    });
    EXPECT_EQ(run(agent.endpoint()).bytes, "HTTP/1.0 200 OK\r\n\r\n{\"par");
}

TEST_F(AgentExchangeLive, ASilentPeerTimesOutNoEarlierThanTheTimeOut) {
    agent.setHandler([](const std::string&) { return TestAgent::Reply{.silent = true}; });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(agentErrorOf([&] { run(agent.endpoint(), std::nullopt, shortTimeout); }),
              AgentError::Kind::timedOut);
    // Only the lower bound is checked, since a busy machine may report the time out late but never
    // early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, shortTimeout);
    // The agent may notice the close a little after run has thrown, so its count is polled.
    EXPECT_TRUE(eventually([&] { return agent.connectionsClosedByClient() == 1; }))
        << "the exchange closes its connection";
}

TEST_F(AgentExchangeLive, AStopRequestAbandonsTheExchange) {
    agent.setHandler([](const std::string&) { return TestAgent::Reply{.silent = true}; });
    std::stop_source stop;
    // Waits until the agent has the request, so that the stop arrives while the exchange is
    // waiting for an answer. If no request came, the wait would end at its bound and the stop
    // would still be sent, so the test cannot hang on this thread.
    std::thread stopper([&] {
        eventually([&] { return agent.requests().size() == 1; });
        stop.request_stop();
    });
    AgentExchange exchange(agent.endpoint(), "/v1/snapshot", std::nullopt, std::nullopt);
    EXPECT_THROW(exchange.run(ampleTimeout, stop.get_token()), AgentRequestCancelled);
    // A std::thread that is still joinable when destroyed terminates the program, so it is joined
    // before anything else can end the test.
    stopper.join();
    EXPECT_TRUE(eventually([&] { return agent.connectionsClosedByClient() == 1; }));

    std::stop_source already;
    // With a stop requested beforehand, run throws without sending anything: the count below stays
    // at the one request from the first exchange.
    already.request_stop();
    AgentExchange never(agent.endpoint(), "/v1/snapshot", std::nullopt, std::nullopt);
    EXPECT_THROW(never.run(ampleTimeout, already.get_token()), AgentRequestCancelled);
    EXPECT_EQ(agent.requests().size(), 1u);
}

TEST_F(AgentExchangeLive, MapsConnectionFailures) {
    EXPECT_EQ(agentErrorOf([&] {
                  run(AgentEndpoint{"127.0.0.1", closedLoopbackPort()}, std::nullopt, ampleTimeout);
              }),
              AgentError::Kind::refused);

    // The top-level domain "invalid" is reserved and never resolves, so the name lookup fails on
    // any machine. That is reported as invalidAddress, apart from a host that is found but refuses
    // the connection.
    EXPECT_EQ(agentErrorOf([&] {
                  run(AgentEndpoint{"no-such-agent.invalid", 7311}, std::nullopt, ampleTimeout);
              }),
              AgentError::Kind::invalidAddress);
}

TEST_F(AgentExchangeLive, NeverSendsAHostWithControlCharactersOrWhiteSpace) {
    agent.setHandler(
        [](const std::string&) { return TestAgent::Reply{TestAgent::response(200, "")}; });
    // The entry with a zero byte gives its length of 11 explicitly, nine characters of address
    // plus the zero and the x; without it the string would end at the zero and be a valid host.
    // The entries with \xc2\x85 and \xe2\x80\xa8 are white space outside ASCII, so a check of
    // single ASCII bytes would not be enough.
    const std::vector<std::string> hosts = {
        "127.0.0.1 \r\nX-Injected: 1",  // the resolver alone would accept this one
        "127.0.0.1\r\n",
        "127.0.0.1\t",
        " 127.0.0.1",
        std::string("127.0.0.1\0x", 11),
        "127.0.0.1\xc2\x85",      // next line
        "127.0.0.1\xe2\x80\xa8",  // line separator
        "127.0.0.1\xff",          // not UTF-8
        "",
    };
    for (const std::string& host : hosts) {
        EXPECT_EQ(agentErrorOf([&] {
                      run(AgentEndpoint{host, agent.port()});
                  }),
                  AgentError::Kind::invalidAddress)
            << host;
    }
    // The port in these cases is the agent's real one, so an empty record shows that the hosts
    // were refused before a request went out. The run with "localhost" then shows that the same
    // port does answer.
    EXPECT_TRUE(agent.requests().empty());
    EXPECT_NO_THROW(run(AgentEndpoint{"localhost", agent.port()}));
}

TEST_F(AgentExchangeLive, RefusesATokenThatWouldAddHeaderLines) {
    AgentExchange exchange(agent.endpoint(), "/v1/snapshot",
                           std::string("cvk_key\r\nX-Injected: 1"), std::nullopt);
    // The constructor takes the token as it is; run refuses it before sending and reports it as a
    // wrong key, not as a bad address or response.
    EXPECT_EQ(agentErrorOf([&] { exchange.run(ampleTimeout); }), AgentError::Kind::wrongKey);
    EXPECT_TRUE(agent.requests().empty());
}

TEST_F(AgentExchangeLive, DecodesAChunkedAnswer) {
    agent.setHandler([](const std::string&) {
        // The chunk sizes count bytes of JSON: {"a" is 4 long and :1} is 3, and joined they give
        // {"a":1}.
        return TestAgent::Reply{TestAgent::response(200, "4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n",
                                                    "Transfer-Encoding: chunked\r\n")};
    });
    // The bytes returned by run still contain the chunk framing, which parse removes.
    AgentExchange::Parsed parsed = AgentExchange::parse(run(agent.endpoint()).bytes);
    EXPECT_EQ(parsed, (AgentExchange::Parsed{200, "{\"a\":1}"}));
}

TEST_F(AgentExchangeLive, RunsOnce) {
    agent.setHandler(
        [](const std::string&) { return TestAgent::Reply{TestAgent::response(200, "")}; });
    AgentExchange exchange(agent.endpoint(), "/", std::nullopt, std::nullopt);
    exchange.run(ampleTimeout);
    // A second run is a mistake in the calling code, hence std::logic_error and not an AgentError.
    // To try again, build a new exchange.
    EXPECT_THROW(exchange.run(ampleTimeout), std::logic_error);
}

}  // namespace
}  // namespace fernhold
