/*
 * Makes pairing keys, checks that an agent holds one, and fetches data from a paired agent.
 * Pairing sends a random nonce and compares the agent's answer with an HMAC computed here over
 * that nonce and the fingerprint of the certificate seen. The fingerprint it returns is what a
 * client is later built with, next to the same key. The three data calls differ only in path and
 * answer type and share get, which sends key and fingerprint with each request and turns the
 * status and body into a record or an AgentError.
 */
#include "fernhold/agent/AgentClient.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "fernhold/agent/AgentExchange.h"
#include "fernhold/agent/AgentHello.h"
#include "fernhold/agent/AgentHistory.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/agent/ContainerHistory.h"
#include "fernhold/support/Hex.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/PercentEncoding.h"

namespace fernhold {

namespace {

/// 32 bytes from the system's cryptographic random source.
std::array<std::uint8_t, 32> randomKey() {
    std::array<std::uint8_t, 32> bytes{};
    // RAND_bytes reports success only with 1; any other result throws, so the zeroed array never
    // passes for a key or nonce.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("The system's random source failed");
    }
    return bytes;
}

/// Reads a JSON answer of the agent, dates as seconds since 1970.
template <typename Answer>
std::optional<Answer> decodeAnswer(const std::string& body) {
    // Only DecodingError becomes an empty result. The caller picks the error: pair throws
    // notAgent, get throws invalidResponse.
    try {
        return JsonReader::parse(body, DateStrategy::secondsSince1970).value<Answer>();
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

/// The start of the hour that holds `since`, in whole seconds since 1970: the fraction of a
/// second dropped toward zero, then the part of an hour dropped toward zero.
std::string hourText(Instant since) {
    // The count is in microseconds: 7,384,900,000 gives 7384 seconds, and the integer division by
    // 3600 gives 2, so the text is "7200".
    std::int64_t seconds = since.time_since_epoch().count() / 1'000'000;
    return std::to_string(seconds / 3600 * 3600);
}

}  // namespace

std::string AgentClient::newToken() {
    std::array<std::uint8_t, 32> key = randomKey();
    // 32 bytes make 44 Base64 characters, the last one "=".
    std::array<unsigned char, 45> encoded{};
    // EVP_EncodeBlock also writes a closing zero byte, hence the 45 places; the length it returns
    // is 44, without that byte.
    int length = EVP_EncodeBlock(encoded.data(), key.data(), static_cast<int>(key.size()));
    std::string token(tokenPrefix);
    for (int i = 0; i < length; ++i) {
        char c = static_cast<char>(encoded[static_cast<std::size_t>(i)]);
        if (c == '+') {
            token.push_back('-');
        } else if (c == '/') {
            token.push_back('_');
        } else if (c != '=') {
            token.push_back(c);
        }
    }
    return token;
}

std::string AgentClient::proof(std::string_view token, std::string_view nonce,
                               std::string_view fingerprint) {
    std::string message(proofLabel);
    message += nonce;
    message += '|';
    message += fingerprint;
    static const unsigned char noKey = 0;
    // An empty view may hold a null pointer. The static byte gives the call a valid address, while
    // the key size stays 0 and the byte is never read.
    const void* key = token.empty() ? &noKey : static_cast<const void*>(token.data());
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    std::size_t length = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, token.size(),
                  reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                  mac.data(), mac.size(), &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 is not available");
    }
    return hex(std::span<const std::uint8_t>(mac.data(), length));
}

AgentPairing AgentClient::pair(const AgentEndpoint& endpoint, const std::string& token,
                               TimeInterval timeout, std::stop_token stop) {
    std::array<std::uint8_t, 32> nonceBytes = randomKey();
    std::string nonce = hex(nonceBytes);
    // The two empty values stand where get passes key and fingerprint: no certificate is pinned
    // yet, and the key stays out of a request to a peer that has not proved it holds it.
    AgentExchange exchange(endpoint, "/v1/hello?nonce=" + nonce, std::nullopt, std::nullopt);
    AgentExchange::Response response = exchange.run(timeout, std::move(stop));

    AgentExchange::Parsed parsed;
    // Only parse failures are renamed to notAgent; what run throws above passes through unchanged.
    try {
        parsed = AgentExchange::parse(response.bytes);
    } catch (const AgentError&) {
        throw AgentError::notAgent();
    }
    if (parsed.status != 200) {
        throw AgentError::notAgent();
    }
    std::optional<AgentHello> hello = decodeAnswer<AgentHello>(parsed.body);
    if (!hello || hello->agent != agentName) {
        throw AgentError::notAgent();
    }

    // The proof must cover the certificate this client saw, not one the agent names.
    std::string expected = proof(token, nonce, response.fingerprint);
    std::string stated = hello->proof;
    // The expected proof is in lowercase, so an agent that writes its digits in uppercase still
    // matches.
    for (char& c : stated) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Sizes come first because CRYPTO_memcmp reads expected.size() bytes from both sides. Its
    // running time does not tell where they differ.
    if (stated.size() != expected.size() ||
        CRYPTO_memcmp(stated.data(), expected.data(), expected.size()) != 0) {
        throw AgentError::wrongKey();
    }
    return AgentPairing{response.fingerprint, hello->version};
}

template <typename Answer>
Answer AgentClient::get(const std::string& target, std::stop_token stop) const {
    AgentExchange exchange(endpoint_, target, token_, fingerprint_);
    AgentExchange::Response response = exchange.run(dataTimeout, std::move(stop));
    AgentExchange::Parsed parsed = AgentExchange::parse(response.bytes);
    // A 401 is told apart from other statuses so that a rejected key does not look like a
    // malformed answer.
    if (parsed.status == 401) {
        throw AgentError::wrongKey();
    }
    if (parsed.status != 200) {
        throw AgentError::invalidResponse();
    }
    std::optional<Answer> answer = decodeAnswer<Answer>(parsed.body);
    if (!answer) {
        throw AgentError::invalidResponse();
    }
    return std::move(*answer);
}

AgentSnapshot AgentClient::snapshot(std::stop_token stop) const {
    return get<AgentSnapshot>("/v1/snapshot", std::move(stop));
}

AgentHistory AgentClient::history(Instant since, std::stop_token stop) const {
    return get<AgentHistory>("/v1/history?since=" + hourText(since), std::move(stop));
}

ContainerHistory AgentClient::containerHistory(std::string_view name, Instant since,
                                               std::stop_token stop) const {
    // The name comes from the agent: every byte outside the safe query characters is
    // percent-encoded, so no name can reach the request line as it stands.
    return get<ContainerHistory>(
        "/v1/containers/history?name=" + percentEncodeQueryComponent(name) +
            "&since=" + hourText(since),
        std::move(stop));
}

}  // namespace fernhold
