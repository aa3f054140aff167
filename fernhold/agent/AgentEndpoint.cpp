/*
 * Formats an agent's address as text and converts it from and to JSON, without checking the port's
 * range.
 */
#include "fernhold/agent/AgentEndpoint.h"

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string AgentEndpoint::display() const {
    std::string port = std::to_string(this->port);
    // An IPv6 literal has colons of its own, so brackets mark where the port begins: "::1" becomes
    // "[::1]:7311".
    if (host.find(':') != std::string::npos) {
        return "[" + host + "]:" + port;
    }
    return host + ":" + port;
}

void fromJson(const JsonReader& reader, AgentEndpoint& value) {
    reader.expectObject();
    value.host = reader.get<std::string>("host");
    value.port = reader.get<std::int64_t>("port");
}

void toJson(nlohmann::ordered_json& json, const AgentEndpoint& value) {
    json = nlohmann::ordered_json::object();
    json["host"] = value.host;
    json["port"] = value.port;
}

}  // namespace fernhold
