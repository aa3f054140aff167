/*
 * Reads a floating IP from JSON and hashes it over the fields that equality compares, so a changed
 * assignment makes a different value even under the same id.
 */
#include "fernhold/models/FloatingIP.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

std::size_t FloatingIP::hashValue() const {
    return hashing::hashFields(id, name, ip, type, created, server, homeLocation);
}

void fromJson(const JsonReader& reader, FloatingIP& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.ip = reader.get<std::string>("ip");
    value.type = reader.get<IPType>("type");
    value.created = reader.get<Instant>("created");
    // Holds just the server's number, not a nested record.
    value.server = reader.getOptional<std::int64_t>("server");
    value.homeLocation = reader.get<Location>("home_location");
}

}  // namespace fernhold
