#include "fernhold/client/HetznerClient.h"

#include <algorithm>

#include "fernhold/client/PowerAction.h"
#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/Parsing.h"
#include "fernhold/support/PercentEncoding.h"

namespace fernhold {

HetznerClient::HetznerClient(HetznerAPI api, std::string token, TokenAccess access,
                             std::shared_ptr<HTTPTransport> transport, Clock clock)
    : api_(api),
      access_(access),
      token_(std::move(token)),
      transport_(std::move(transport)),
      clock_(clock ? std::move(clock) : Clock(currentInstant)) {}

InvalidTokenError::InvalidTokenError()
    : std::invalid_argument("The API token contains white space or control characters") {}

bool isSendableToken(std::string_view token) {
    return std::none_of(token.begin(), token.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

std::optional<RateLimit> HetznerClient::rateLimit() const {
    std::lock_guard lock(mutex_);
    return rateLimit_;
}

void HetznerClient::setRateLimit(std::optional<RateLimit> reading) {
    std::lock_guard lock(mutex_);
    rateLimit_ = reading;
}

bool HetznerClient::admits(std::string_view method, const std::string& path) const {
    if (method == "GET") {
        return true;
    }
    if (method == "PUT") {
        return WriteProbe::allowedPaths().contains(path);
    }
    if (method == "POST") {
        return access_ == TokenAccess::readWrite && api_ == HetznerAPI::cloud &&
               allowsPowerActionPath(path);
    }
    return false;
}

namespace {

/// The error body of the provider: {"error": {"code": "...", "message": "..."}}.
std::optional<std::pair<std::string, std::string>> readErrorEnvelope(std::string_view body) {
    try {
        JsonReader error = JsonReader::parse(body).member("error");
        return std::make_pair(error.get<std::string>("code"), error.get<std::string>("message"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// The reading of an answer's "RateLimit-Limit", "RateLimit-Remaining" (strict integers) and
/// "RateLimit-Reset" (seconds since 1970, fractions kept); none unless all three are present and
/// parse.
std::optional<RateLimit> readRateLimit(const HttpResponse& response) {
    auto limitText = response.header("RateLimit-Limit");
    auto remainingText = response.header("RateLimit-Remaining");
    auto resetText = response.header("RateLimit-Reset");
    if (!limitText || !remainingText || !resetText) {
        return std::nullopt;
    }
    auto limit = parseInt64(*limitText);
    auto remaining = parseInt64(*remainingText);
    auto reset = parseDouble(*resetText);
    if (!limit || !remaining || !reset) {
        return std::nullopt;
    }
    // A reset no instant can hold is no reading: clamped, it would refuse requests for ages. Nor
    // is one past the year 9999, which no error or date text can name.
    auto resetAt = checkedInstantFromSecondsSince1970(*reset);
    if (!resetAt || !hasIso8601Text(*resetAt)) {
        return std::nullopt;
    }
    return RateLimit{*limit, *remaining, *resetAt};
}

}  // namespace

TransportResult HetznerClient::send(std::string_view method, const std::string& path,
                                    const Query& query, const std::optional<std::string>& body) {
    // A transport failure passes through and leaves the reading alone.
    return accept(transport_->send(prepare(method, path, query, body)));
}

HttpRequest HetznerClient::prepare(std::string_view method, const std::string& path,
                                   const Query& query, const std::optional<std::string>& body) {
    // A read-only client sends nothing that writes.
    if (!admits(method, path)) {
        throw HetznerError::writeNotAllowed(path);
    }
    // While the last reading says the limit is spent, nothing is sent until its reset.
    if (auto reading = rateLimit()) {
        if (reading->isExhausted(clock_())) {
            throw HetznerError::rateLimited(reading->resetAt);
        }
    }
    return makeRequest(method, path, query, body);
}

TransportResult HetznerClient::accept(TransportResult result) {
    // Every answer that carries a rate-limit reading replaces the stored one, in the order the
    // answers arrive.
    std::optional<Instant> resetAt;
    {
        std::lock_guard lock(mutex_);
        if (auto reading = readRateLimit(result.response)) {
            rateLimit_ = reading;
        }
        if (rateLimit_) {
            resetAt = rateLimit_->resetAt;
        }
    }
    // A 2xx answer is the result; 429 is the rate limit; any other status is an API error, with
    // the code and message of the error envelope when the body holds one.
    int status = result.response.statusCode;
    if (status >= 200 && status <= 299) {
        return result;
    }
    if (status == 429) {
        throw HetznerError::rateLimited(resetAt);
    }
    if (auto envelope = readErrorEnvelope(result.body)) {
        throw HetznerError::api(status, envelope->first, envelope->second);
    }
    throw HetznerError::api(status, "http_" + std::to_string(status), "");
}

std::vector<TransportOutcome> HetznerClient::sendTogether(
    const std::vector<HttpRequest>& requests) {
    return transport_->sendAll(requests);
}

HttpRequest HetznerClient::makeRequest(std::string_view method, const std::string& path,
                                       const Query& query,
                                       const std::optional<std::string>& body) const {
    // A token holding a line break or another control character would add header lines of its
    // own; such a token is never put into a request.
    if (!isSendableToken(token_)) {
        throw InvalidTokenError();
    }
    auto parts = splitURL(baseURL(api_));
    if (!parts) {
        throw HetznerError::hostNotAllowed(path);
    }
    std::string url = parts->scheme + "://" + parts->host;
    if (!parts->port.empty()) {
        url += ":" + parts->port;
    }
    url += parts->path + path;
    if (!query.empty()) {
        std::string encoded;
        for (const auto& [name, value] : query) {
            if (!encoded.empty()) {
                encoded.push_back('&');
            }
            // The encoder never leaves a "+" in place, so it always travels as "%2B".
            encoded += percentEncodeQueryComponent(name) + "=" + percentEncodeQueryComponent(value);
        }
        url += "?" + encoded;
    }
    // Only a URL that names one of the two API hosts over https goes out.
    auto built = splitURL(url);
    if (!built || built->scheme != "https" || !allowedHosts().contains(built->host)) {
        throw HetznerError::hostNotAllowed(built ? built->host : path);
    }

    HttpRequest request;
    request.method = std::string(method);
    request.url = std::move(url);
    request.timeout = std::chrono::seconds(60);
    request.headers = {{"Authorization", "Bearer " + token_},
                       {"Accept", "application/json"},
                       {"User-Agent", "Corvane"}};
    if (body) {
        request.body = body;
        request.headers.emplace_back("Content-Type", "application/json");
    }
    return request;
}

}  // namespace fernhold
