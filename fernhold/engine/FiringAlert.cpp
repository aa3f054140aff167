#include "fernhold/engine/FiringAlert.h"

#include "fernhold/engine/Hashing.h"

namespace fernhold {

void to_json(nlohmann::ordered_json& json, const FiringAlert& value) {
    json = nlohmann::ordered_json::object();
    json["id"] = value.id;
    json["kind"] = value.kind;
    json["severity"] = value.severity;
    json["title"] = value.title;
    json["since"] = referenceSeconds(value.since);
}

void fromJson(const JsonReader& reader, FiringAlert& value) {
    value.id = reader.get<std::string>("id");
    value.kind = reader.get<RuleKind>("kind");
    value.severity = reader.get<Severity>("severity");
    value.title = reader.get<std::string>("title");
    value.since = reader.get<Instant>("since");
}

}  // namespace fernhold

std::size_t std::hash<fernhold::FiringAlert>::operator()(
    const fernhold::FiringAlert& value) const noexcept {
    std::size_t seed = 0;
    fernhold::hashCombine(seed, value.id);
    fernhold::hashCombine(seed, value.kind);
    fernhold::hashCombine(seed, value.severity);
    fernhold::hashCombine(seed, value.title);
    fernhold::hashCombine(seed, value.since.time_since_epoch().count());
    return seed;
}
