/*
 * Fills a volume from a JSON object and hashes it over the same fields that its defaulted equality
 * compares.
 */
#include "fernhold/models/Volume.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

std::size_t Volume::hashValue() const {
    // The optional server and format are hashed with absence apart, so a detached volume does not
    // hash its server like id 0.
    return hashing::hashFields(id, name, created, server, location, size, status, format, labels);
}

void fromJson(const JsonReader& reader, Volume& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.created = reader.get<Instant>("created");
    value.server = reader.getOptional<std::int64_t>("server");
    value.location = reader.get<Location>("location");
    value.size = reader.get<double>("size");
    value.status = reader.get<std::string>("status");
    value.format = reader.getOptional<std::string>("format");
    value.labels = reader.getMap<std::string>("labels");
}

}  // namespace fernhold
