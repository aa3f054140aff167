/*
 * Computes how much of the request budget is used and converts the budget to and from JSON under
 * the same three keys.
 */
#include "fernhold/models/RateLimit.h"

#include <cmath>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

double RateLimit::usedFraction() const {
    if (limit <= 0) {
        return 0;
    }
    // Both operands become double before the subtraction, so no integer division truncates the
    // result. With limit 3600, remaining 900 gives 0.75 and remaining 4500 gives -0.25.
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
