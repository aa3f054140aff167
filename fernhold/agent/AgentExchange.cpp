#include "fernhold/agent/AgentExchange.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "fernhold/agent/AgentExchangeSocket.h"
#include "fernhold/agent/AgentExchangeTls.h"
#include "fernhold/support/Utf8.h"

// The exchange's steps live here: the request is built and checked, then run resolves the host,
// connects, shakes hands, sends and reads (the socket in AgentExchangeSocket.cpp, the TLS session
// in AgentExchangeTls.cpp), and turns transport failures into AgentError. The answer is taken
// apart in AgentExchangeResponse.cpp.

namespace fernhold {

namespace {

using agentio::SteadyClock;
using agentio::TransportFailure;

/// A host can go into the Host line and to the resolver only when it is non-empty, well-formed
/// UTF-8 and free of control characters and white space.
bool isSendableHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    while (!host.empty()) {
        char32_t c;
        std::size_t length = decodeUtf8Front(host, c);
        if (length == 0 || isWhiteSpaceOrControl(c)) {
            return false;
        }
        host.remove_prefix(length);
    }
    return true;
}

AgentError agentErrorFor(const TransportFailure& failure, const AgentExchange::Pin& pin) {
    switch (failure.kind) {
        case TransportFailure::Kind::posix:
            if (failure.code == ETIMEDOUT) {
                return AgentError::timedOut();
            }
            if (failure.code == ECONNREFUSED) {
                return AgentError::refused();
            }
            return pin.mismatched() ? AgentError::certificateChanged() : AgentError::unreachable();
        case TransportFailure::Kind::nameResolution:
            return AgentError::invalidAddress();
        case TransportFailure::Kind::tls:
            return pin.mismatched() ? AgentError::certificateChanged() : AgentError::notAgent();
        case TransportFailure::Kind::other:
            break;
    }
    return pin.mismatched() ? AgentError::certificateChanged() : AgentError::unreachable();
}

std::string buildRequest(const AgentEndpoint& endpoint, const std::string& target,
                         const std::optional<std::string>& token) {
    std::string request = "GET " + target + " HTTP/1.0\r\n";
    request += "Host: " + endpoint.display() + "\r\n";
    request += "User-Agent: Corvane\r\n";
    request += "Accept: application/json\r\n";
    if (token) {
        request += "Authorization: Bearer " + *token + "\r\n";
    }
    request += "\r\n";
    return request;
}

bool hasControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

SteadyClock::time_point deadlineAfter(TimeInterval timeout) {
    // A time-out that is not a positive number expires at once; a day is plenty for any request.
    double seconds = timeout.count();
    if (!(seconds > 0)) {
        seconds = 0;
    }
    seconds = std::min(seconds, 86400.0);
    return SteadyClock::now() +
           std::chrono::ceil<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

bool AgentExchange::Pin::check(const std::string& fingerprint) {
    seen_ = fingerprint;
    if (!expected_) {
        mismatched_ = false;
        return true;
    }
    mismatched_ = *expected_ != fingerprint;
    return !mismatched_;
}

AgentExchange::AgentExchange(AgentEndpoint endpoint, std::string target,
                             std::optional<std::string> token, std::optional<std::string> pinned)
    : endpoint_(std::move(endpoint)),
      port_(static_cast<std::uint16_t>(std::clamp<std::int64_t>(endpoint_.port, 0, 65535))),
      token_(std::move(token)),
      request_(buildRequest(endpoint_, target, token_)),
      pin_(std::move(pinned)) {
    if (target.empty() || target.front() != '/' || hasControlOrSpace(target)) {
        throw std::invalid_argument("An agent request target is a path beginning with \"/\"");
    }
}

AgentExchange::Response AgentExchange::run(TimeInterval timeout, std::stop_token stop) {
    if (started_) {
        throw std::logic_error("An agent exchange runs once");
    }
    started_ = true;
    SteadyClock::time_point deadline = deadlineAfter(timeout);

    // Outside input that would change the request's head is never sent.
    if (!isSendableHost(endpoint_.host)) {
        throw AgentError::invalidAddress();
    }
    if (token_ && hasControlOrSpace(*token_)) {
        throw AgentError::wrongKey();
    }

    try {
        agentio::Waiter waiter(deadline, std::move(stop));
        waiter.check();
        std::shared_ptr<agentio::Lookup> lookup = agentio::resolve(endpoint_.host, port_, waiter);
        agentio::TlsConnection connection(agentio::connectToAny(lookup->addresses, waiter),
                                          endpoint_.host, pin_);
        connection.handshake(waiter);
        connection.writeAll(request_, waiter);

        std::vector<char> chunk(largestRead);
        for (;;) {
            std::size_t count;
            try {
                count = connection.read(chunk.data(), chunk.size(), waiter);
            } catch (const TransportFailure&) {
                if (buffer_.empty()) {
                    throw;
                }
                // An error after some bytes ends the response.
                break;
            }
            buffer_.append(chunk.data(), count);
            if (buffer_.size() > largestResponse) {
                throw AgentError::invalidResponse();
            }
            if (count == 0) {
                break;
            }
        }
    } catch (const TransportFailure& failure) {
        throw agentErrorFor(failure, pin_);
    }

    if (!pin_.seen()) {
        // A response without a certificate seen is never accepted.
        throw AgentError::notAgent();
    }
    return Response{std::move(buffer_), *pin_.seen()};
}

}  // namespace fernhold
