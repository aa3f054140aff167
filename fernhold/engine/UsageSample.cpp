/*
 * Converts a usage reading to and from JSON and hashes it by the two fields that equality
 * compares.
 */
#include "fernhold/engine/UsageSample.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

void toJson(nlohmann::ordered_json& json, const UsageSample& value) {
    // The time goes out through referenceSeconds and comes back as an Instant, so both must keep
    // one unit and epoch.
    json = nlohmann::ordered_json{{"time", referenceSeconds(value.time)}, {"used", value.used}};
}

void fromJson(const JsonReader& reader, UsageSample& value) {
    value.time = reader.get<Instant>("time");
    value.used = reader.get<double>("used");
}

}  // namespace fernhold

std::size_t std::hash<fernhold::UsageSample>::operator()(
    const fernhold::UsageSample& value) const noexcept {
    return fernhold::hashing::hashFields(value.time, value.used);
}
