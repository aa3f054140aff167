#include "fernhold/engine/UsageSample.h"

#include "fernhold/engine/Hashing.h"

namespace fernhold {

void to_json(nlohmann::ordered_json& json, const UsageSample& value) {
    json = nlohmann::ordered_json{{"time", referenceSeconds(value.time)}, {"used", value.used}};
}

void fromJson(const JsonReader& reader, UsageSample& value) {
    value.time = reader.get<Instant>("time");
    value.used = reader.get<double>("used");
}

}  // namespace fernhold

std::size_t std::hash<fernhold::UsageSample>::operator()(
    const fernhold::UsageSample& value) const noexcept {
    std::size_t seed = 0;
    fernhold::hashCombine(seed, value.time.time_since_epoch().count());
    fernhold::hashCombine(seed, value.used);
    return seed;
}
