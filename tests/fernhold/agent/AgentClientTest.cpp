/*
 * Checks how AgentClient makes keys and proofs, pairs with an agent and reads its records. The key
 * tests need no connection; the others talk to a TestAgent over TLS. Pairing sends a nonce but not
 * the key, and accepts an answer whose proof binds key, nonce and certificate fingerprint
 * together. A data client is then built from the endpoint, the key and that fingerprint as its
 * pin, and sends the key as a bearer token. Failures are compared as AgentError kinds through
 * agentErrorOf, where nullopt means that the call succeeded.
 */
#include "fernhold/agent/AgentClient.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestAgent.h"

namespace fernhold {
namespace {

using testing::agentErrorOf;
using testing::headerOf;
using testing::queryValue;
using testing::TestAgent;
using testing::TestCertificate;

/// For pairings that must end by themselves: a TLS handshake on a machine busy with other work can
/// take seconds; only a fault runs into this.
constexpr TimeInterval pairingTimeout{120.0};
/// For a peer that never answers: the time-out is what ends the pairing.
constexpr TimeInterval silentPeerTimeout{1.0};

// ---- Keys and proofs ----

TEST(AgentClientKeys, NewTokensArePrefixedURLSafeEncodingsOf32RandomBytes) {
    // The substr(4) in the loop relies on this length.
    ASSERT_EQ(AgentClient::tokenPrefix.size(), 4u);
    // The length of "corvane-agent-proof" without a terminator. One NUL counted in would make it
    // 20 and change every proof.
    ASSERT_EQ(AgentClient::proofLabel.size(), 19u);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // 256 bits end in a character that carries 4 bits and two zero bits.
    const std::string lastCharacters = "AEIMQUYcgkosw048";
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string token = AgentClient::newToken();
        // 4 for the prefix and 43 for the body: 42 characters of 6 bits carry 252 of the 256 bits,
        // the last one carries the remaining 4, and no padding follows. Stopping here on a wrong
        // size also keeps substr and back() below valid.
        ASSERT_EQ(token.size(), 47u) << token;
        EXPECT_TRUE(token.starts_with(AgentClient::tokenPrefix)) << token;
        std::string body = token.substr(4);
        EXPECT_EQ(body.find_first_not_of(alphabet), std::string::npos) << token;
        EXPECT_NE(lastCharacters.find(body.back()), std::string::npos) << token;
        // The set drops duplicates, so a repeated key shows up as a size below 64.
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 64u) << "every key is new";
}

TEST(AgentClientKeys, ProofIsHMACSHA256OverLabelNonceAndFingerprint) {
    const std::string token = "cvk_AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const std::string nonce = "0011aabb";
    const std::string fingerprint =
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    // Computed outside this code base: HMAC-SHA256 keyed with the token over
    // "corvane-agent-proof" + nonce + "|" + fingerprint.
    const std::string expected = "7f4a2876f65df453cfbae0861281c634ed1b9733d8dcd47377e2c3351ab33380";
    EXPECT_EQ(AgentClient::proof(token, nonce, fingerprint), expected);
    // The same inputs again: a proof must not depend on state left by an earlier call.
    EXPECT_EQ(AgentClient::proof(token, nonce, fingerprint), expected);
    // The pairing tests build their right and wrong proofs with the TestAgent's own function, so
    // it is held to the same outside value. Otherwise both sides could agree on a wrong formula.
    EXPECT_EQ(TestAgent::proof(token, nonce, fingerprint), expected);

    std::string otherToken = token;
    otherToken.back() = 'B';
    std::string otherNonce = nonce;
    otherNonce[0] = '1';
    std::string otherFingerprint = fingerprint;
    otherFingerprint[63] = '4';
    // Each of the first three changes a single character of one input, which shows that all three
    // inputs enter the result. An empty key is still a valid HMAC key and gives a proof of the
    // normal form.
    for (const std::string& changed : {AgentClient::proof(otherToken, nonce, fingerprint),
                                       AgentClient::proof(token, otherNonce, fingerprint),
                                       AgentClient::proof(token, nonce, otherFingerprint),
                                       AgentClient::proof("", nonce, fingerprint)}) {
        EXPECT_NE(changed, expected);
        // SHA-256 gives 32 bytes, written as 64 lower-case hex digits.
        EXPECT_EQ(changed.size(), 64u);
        EXPECT_EQ(changed.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

// ---- Pairing against a real TLS agent ----

class AgentClientPairing : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so neither the key nor the agent's recorded
    // requests carry over.
    const std::string key = AgentClient::newToken();
    TestAgent agent;
};

TEST_F(AgentClientPairing, LearnsTheCertificateAndTheVersion) {
    agent.serveAsAgent(key, "0.1.2");
    AgentPairing pairing = AgentClient::pair(agent.endpoint(), key, pairingTimeout);
    EXPECT_EQ(pairing, (AgentPairing{agent.fingerprint(), "0.1.2"}));

    // A second pairing with the same key, so that there are two nonces to compare.
    AgentClient::pair(agent.endpoint(), key, pairingTimeout);
    std::vector<std::string> requests = agent.requests();
    // The checks below read the first two entries, so the test stops if a request is missing.
    ASSERT_EQ(requests.size(), 2u);
    std::vector<std::string> nonces;
    for (const std::string& target : agent.targets()) {
        ASSERT_TRUE(target.starts_with("/v1/hello?nonce=")) << target;
        // "/v1/hello?nonce=" is 16 characters long, so the rest of the target is the nonce: 64 hex
        // digits for 32 bytes.
        nonces.push_back(target.substr(16));
        EXPECT_EQ(nonces.back().size(), 64u);
        EXPECT_EQ(nonces.back().find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_NE(nonces[0], nonces[1]) << "every handshake has a fresh nonce";
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos)
        << "the key never travels during pairing";
}

TEST_F(AgentClientPairing, ChecksTheAnswerAndTheProof) {
    using Hello = std::function<std::string(const std::string& nonce)>;
    auto json = [](const std::string& agentName, const std::string& proof) {
        return nlohmann::json{{"agent", agentName}, {"version", "0.2.0"}, {"proof", proof}}.dump();
    };
    // Uses the fingerprint the agent really serves, so a case changes only the key or the nonce it
    // passes in.
    auto proofFor = [&](const std::string& usedKey, const std::string& nonce) {
        return TestAgent::proof(usedKey, nonce, agent.fingerprint());
    };
    auto upper = [](std::string text) {
        for (char& c : text) {
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast to unsigned char.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return text;
    };
    struct Case {
        const char* name;
        Hello answer;
        std::optional<AgentError::Kind> expected;  // nullopt: pairs
    };
    // The expected kinds follow one line: a complete hello whose proof does not match is wrongKey,
    // while an answer that is no proper hello is notAgent.
    const std::vector<Case> cases = {
        {"proof in upper case",
         [&](const std::string& n) {
             return TestAgent::response(200, json("corvane-agent", upper(proofFor(key, n))));
         },
         std::nullopt},
        {"chunked hello",
         [&](const std::string& n) {
             std::string body = json("corvane-agent", proofFor(key, n));
             // Two chunks and the closing empty one. Sizes are in hex, so "10" announces the first
             // 16 bytes; a body of 118 bytes leaves 102, announced as "66".
             std::string chunked = "10\r\n" + body.substr(0, 16) + "\r\n" +
                                   (std::stringstream() << std::hex << body.size() - 16).str() +
                                   "\r\n" + body.substr(16) + "\r\n0\r\n\r\n";
             return TestAgent::response(200, chunked, "Transfer-Encoding: chunked\r\n");
         },
         std::nullopt},
        {"another key",
         [&](const std::string& n) {
             return TestAgent::response(200, json("corvane-agent", proofFor(key + "x", n)));
         },
         AgentError::Kind::wrongKey},
        {"another nonce",
         [&](const std::string&) {
             return TestAgent::response(200, json("corvane-agent", proofFor(key, "00")));
         },
         AgentError::Kind::wrongKey},
        {"a proof over another certificate",
         [&](const std::string& n) {
             // Key and nonce are right, but the proof names a fingerprint other than the one seen
             // in the handshake. Pairing must not accept it, or the proof would say nothing about
             // the certificate being learned.
             return TestAgent::response(
                 200, json("corvane-agent", TestAgent::proof(key, n, std::string(64, 'a'))));
         },
         AgentError::Kind::wrongKey},
        {"another agent name",
         [&](const std::string& n) {
             // Only the capital C differs, so the name is compared exactly, unlike the hex digits
             // of the proof.
             return TestAgent::response(200, json("Corvane-agent", proofFor(key, n)));
         },
         AgentError::Kind::notAgent},
        {"status 404",
         [&](const std::string& n) {
             // The body alone would pair; the status is enough to refuse it.
             return TestAgent::response(404, json("corvane-agent", proofFor(key, n)));
         },
         AgentError::Kind::notAgent},
        {"no proof",
         [&](const std::string&) {
             // A missing proof is not a wrong one: the user should not be told that the key is at
             // fault.
             return TestAgent::response(200, R"({"agent":"corvane-agent","version":"0.2.0"})");
         },
         AgentError::Kind::notAgent},
        {"not JSON", [&](const std::string&) { return TestAgent::response(200, "<html>"); },
         AgentError::Kind::notAgent},
        {"not HTTP", [&](const std::string&) { return std::string("SSH-2.0-OpenSSH\r\n"); },
         AgentError::Kind::notAgent},
        {"malformed chunked body",
         [&](const std::string&) {
             // "zz" is no hex number, so the chunk size cannot be read.
             return TestAgent::response(200, "zz\r\n", "Transfer-Encoding: chunked\r\n");
         },
         AgentError::Kind::notAgent},
    };
    for (const Case& c : cases) {
        // Replaced on each pass before pairing, since it refers to the current case. The answer is
        // made per request because the nonce is known only then.
        agent.setHandler([&](const std::string& request) {
            // Skips "GET " and cuts at the next space, so "GET /v1/hello?nonce=ab ..." leaves
            // "/v1/hello?nonce=ab".
            std::string target = request.substr(4, request.find(' ', 4) - 4);
            return TestAgent::Reply{c.answer(queryValue(target, "nonce"))};
        });
        // Stays empty when pair throws, which the check below tests before reading it.
        std::optional<AgentPairing> pairing;
        auto error = agentErrorOf(
            [&] { pairing = AgentClient::pair(agent.endpoint(), key, pairingTimeout); });
        EXPECT_EQ(error, c.expected) << c.name;
        if (!c.expected && pairing) {
            EXPECT_EQ(*pairing, (AgentPairing{agent.fingerprint(), "0.2.0"})) << c.name;
        }
    }
}

TEST_F(AgentClientPairing, PassesTransportFailuresOn) {
    // An agent that speaks nothing newer than TLS 1.2 is reported as no agent, although it does
    // answer on the port.
    TestAgent old(TestAgent::Options{.onlyTLS12 = true});
    EXPECT_EQ(agentErrorOf([&] { AgentClient::pair(old.endpoint(), key, pairingTimeout); }),
              AgentError::Kind::notAgent);

    // The test waits for the whole time-out here, so it uses the short one.
    agent.setHandler([](const std::string&) { return TestAgent::Reply{.silent = true}; });
    EXPECT_EQ(agentErrorOf([&] { AgentClient::pair(agent.endpoint(), key, silentPeerTimeout); }),
              AgentError::Kind::timedOut);

    EXPECT_EQ(
        agentErrorOf([&] {
            // The top-level domain "invalid" is reserved and never resolves, so the name lookup
            // fails by design.
            AgentClient::pair(AgentEndpoint{"corvane-agent.invalid", 7311}, key, pairingTimeout);
        }),
        AgentError::Kind::invalidAddress);
}

// ---- Data requests ----

const std::string snapshotJson = R"({
  "version": "0.1.2", "time": 1765706400.5,
  "host": {"hostname": "web-1", "os": "Debian", "kernel": "6.1", "arch": "x86_64",
           "bootTime": 1765000000, "cores": 2, "load": [0.5, 0.25, 0.1]},
  "memory": {"total": 4096, "available": 1024, "swapTotal": 0, "swapFree": 0},
  "disks": [],
  "system": {"rebootRequired": true, "failedUnits": ["backup.service"]}
})";
// JSON object keys are strings, so the hour "1765706400" has to be turned into a number when it is
// read.
const std::string historyJson = R"({"coverageStart": 1765000000, "hours": {"1765706400": 42}})";
const std::string containerJson = R"({"step": 60, "samples": [{"t": 1765706400, "cpu": 1.5}]})";

class AgentClientData : public ::testing::Test {
protected:
    // Both members are declared further down but are already constructed when this body runs.
    AgentClientData() {
        agent.serveAsAgent(key, "0.1.2",
                           {{"/v1/snapshot", snapshotJson},
                            {"/v1/history", historyJson},
                            {"/v1/containers/history", containerJson}});
    }

    // Takes the agent's fingerprint at the time of the call, so a client made after a certificate
    // change pins the new one.
    AgentClient client() const { return AgentClient(agent.endpoint(), key, agent.fingerprint()); }

    const std::string key = AgentClient::newToken();
    TestAgent agent;
};

TEST_F(AgentClientData, ReadsTheAgentsRecordsWithTheKeyAndThePin) {
    AgentSnapshot snapshot = client().snapshot();
    EXPECT_EQ(snapshot.version, "0.1.2");
    // Half a second is exact in binary, so comparing for equality is sound, and it shows that the
    // fraction is kept.
    EXPECT_EQ(snapshot.time, instantFromSecondsSince1970(1765706400.5));
    EXPECT_EQ(snapshot.host.hostname, "web-1");
    EXPECT_EQ(snapshot.system.failedUnits, std::vector<std::string>{"backup.service"});

    AgentHistory history = client().history(instantFromSecondsSince1970(1765706400));
    EXPECT_EQ(history.hours, (std::map<std::int64_t, std::int64_t>{{1765706400, 42}}));

    ContainerHistory containers =
        client().containerHistory("web", instantFromSecondsSince1970(1765706400));
    ASSERT_EQ(containers.samples.size(), 1u);
    EXPECT_EQ(containers.samples[0].cpu, 1.5);

    // Unlike pairing, each data request carries the key.
    for (const std::string& request : agent.requests()) {
        EXPECT_EQ(headerOf(request, "Authorization"), "Bearer " + key);
    }
    // The time given is already the start of an hour, 490474 * 3600, so it appears unchanged in
    // both targets.
    EXPECT_EQ(agent.targets(),
              (std::vector<std::string>{"/v1/snapshot", "/v1/history?since=1765706400",
                                        "/v1/containers/history?name=web&since=1765706400"}));
}

TEST_F(AgentClientData, AsksForTheStartOfTheHourThatHoldsSince) {
    using std::chrono::microseconds;
    struct Case {
        Instant since;
        std::string expected;
    };
    // Whole hours are cut by division: 1765709999.9 s is 490474.99 hours and becomes 490474 * 3600
    // = 1765706400. One microsecond before that hour gives 490473 * 3600 = 1765702800. For -5400
    // s, -1.5 hours becomes -1, so -3600 and not -7200.
    const std::vector<Case> cases = {
        {Instant(microseconds(1765709999900000)), "1765706400"},  // 10:59:59.9
        {Instant(microseconds(1765706400000000)), "1765706400"},  // exactly 10:00
        {Instant(microseconds(1765706399999999)), "1765702800"},  // just before 10:00
        {Instant(microseconds(0)), "0"},
        {Instant(microseconds(-5400000000)), "-3600"},  // dropped toward zero before 1970
    };
    for (const Case& c : cases) {
        // The returned record does not matter here; the test looks only at the target the agent
        // received.
        client().history(c.since);
        EXPECT_EQ(queryValue(agent.targets().back(), "since"), c.expected);
    }
}

TEST_F(AgentClientData, PercentEncodesEveryContainerName) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Characters that would split the query are encoded: & and = separate fields, # starts a
    // fragment, and a raw + may be read as a space. The slash and the colon may stand in a query
    // and are kept. An encoded CR LF keeps a name from ending the request line and adding a
    // header.
    const std::vector<Case> cases = {
        {"web&db=1+x", "web%26db%3D1%2Bx"},
        {"my app", "my%20app"},
        {"stack/web", "stack/web"},
        {"a#b%c", "a%23b%25c"},
        {"café", "caf%C3%A9"},
        {"bad\xff", "bad%FF"},  // not UTF-8: still encoded byte by byte, never sent raw
        {"x HTTP/1.0\r\nHost: evil", "x%20HTTP/1.0%0D%0AHost:%20evil"},
    };
    Instant since = instantFromSecondsSince1970(1765706400);
    for (const Case& c : cases) {
        client().containerHistory(c.name, since);
        // The whole target is compared, so a name that spilled into the since field would show.
        EXPECT_EQ(agent.targets().back(),
                  "/v1/containers/history?name=" + c.expected + "&since=1765706400")
            << c.name;
    }
}

TEST_F(AgentClientData, MapsStatusesAndUndecodableAnswers) {
    struct Case {
        const char* name;
        std::string answer;
        AgentError::Kind expected;
    };
    // Only 401 speaks about the key. The 403 and 500 rows carry a valid snapshot, so the status
    // must decide before the body is read. "another record" is valid JSON without the snapshot's
    // fields, and "no head" lacks the blank line that ends the headers. An answer that is not HTTP
    // is invalidResponse here, where pairing reports notAgent.
    const std::vector<Case> cases = {
        {"401", TestAgent::response(401, ""), AgentError::Kind::wrongKey},
        {"403", TestAgent::response(403, snapshotJson), AgentError::Kind::invalidResponse},
        {"500", TestAgent::response(500, snapshotJson), AgentError::Kind::invalidResponse},
        {"not JSON", TestAgent::response(200, "<html>"), AgentError::Kind::invalidResponse},
        {"another record", TestAgent::response(200, historyJson),
         AgentError::Kind::invalidResponse},
        {"no head", "HTTP/1.0 200 OK\r\n", AgentError::Kind::invalidResponse},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", AgentError::Kind::invalidResponse},
    };
    for (const Case& c : cases) {
        // Takes the place of the answers set up by the fixture.
        agent.setHandler([&](const std::string&) { return TestAgent::Reply{c.answer}; });
        EXPECT_EQ(agentErrorOf([&] { client().snapshot(); }), c.expected) << c.name;
    }
}

TEST_F(AgentClientData, AnotherKeyOrAnotherCertificateReadsNothing) {
    // The pin is right and only the key differs, so the connection stands and the agent refuses
    // the request.
    AgentClient stale(agent.endpoint(), AgentClient::newToken(), agent.fingerprint());
    EXPECT_EQ(agentErrorOf([&] { stale.snapshot(); }), AgentError::Kind::wrongKey);

    // Must be made before the certificate is replaced; afterwards client() would pin the new one
    // and the reads would succeed.
    AgentClient pinned = client();
    agent.setCertificate(TestCertificate::generate("replaced"));
    EXPECT_EQ(agentErrorOf([&] { pinned.snapshot(); }), AgentError::Kind::certificateChanged);
    // A second read on the same client fails in the same way, so the pin is not given up after the
    // first mismatch.
    EXPECT_EQ(agentErrorOf([&] { pinned.history(instantFromSecondsSince1970(1765706400)); }),
              AgentError::Kind::certificateChanged);
}

}  // namespace
}  // namespace fernhold
