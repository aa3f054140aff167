/*
 * Writes a firing alert as a JSON object, reads it back and hashes it. The key names are repeated
 * in the writer and the reader, so a rename must touch both.
 */
#include "fernhold/engine/FiringAlert.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

void toJson(nlohmann::ordered_json& json, const FiringAlert& value) {
    json = nlohmann::ordered_json::object();
    json["id"] = value.id;
    json["kind"] = toJson(value.kind);
    json["severity"] = toJson(value.severity);
    json["title"] = value.title;
    // Stored as a number of seconds; the reader turns it back into an Instant.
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
    // Covers the same five fields as the defaulted equality, so equal alerts hash alike.
    return fernhold::hashing::hashFields(value.id, value.kind, value.severity, value.title,
                                         value.since);
}
