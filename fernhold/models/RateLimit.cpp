#include "fernhold/models/RateLimit.h"

#include <cmath>

#include "fernhold/client/HTTPTransport.h"
#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/Parsing.h"

namespace fernhold {

std::optional<RateLimit> RateLimit::fromHeaders(const HttpResponse& response) {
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

double RateLimit::usedFraction() const {
    if (limit <= 0) {
        return 0;
    }
    return (static_cast<double>(limit) - static_cast<double>(remaining)) /
           static_cast<double>(limit);
}

void toJson(nlohmann::ordered_json& json, const RateLimit& value) {
    json = nlohmann::ordered_json{{"limit", value.limit},
                                  {"remaining", value.remaining},
                                  {"resetAt", referenceSeconds(value.resetAt)}};
}

void fromJson(const JsonReader& reader, RateLimit& value) {
    value.limit = reader.get<std::int64_t>("limit");
    value.remaining = reader.get<std::int64_t>("remaining");
    value.resetAt = reader.get<Instant>("resetAt");
}

}  // namespace fernhold
