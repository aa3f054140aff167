/*
 * Reads a hello answer from JSON, with all three members fetched as required ones, and hashes the
 * same three fields that the defaulted equality compares.
 */
#include "fernhold/agent/AgentHello.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"

namespace fernhold {

void fromJson(const JsonReader& reader, AgentHello& value) {
    value.agent = reader.get<std::string>("agent");
    value.version = reader.get<std::string>("version");
    value.proof = reader.get<std::string>("proof");
}

}  // namespace fernhold

std::size_t std::hash<fernhold::AgentHello>::operator()(
    const fernhold::AgentHello& v) const noexcept {
    return fernhold::hashing::hashFields(v.agent, v.version, v.proof);
}
