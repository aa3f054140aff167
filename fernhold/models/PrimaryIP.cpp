/*
 * Decodes a primary IP address from JSON and hashes it over the same fields its equality compares,
 * so equal records hash alike.
 */
#include "fernhold/models/PrimaryIP.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

std::size_t PrimaryIP::hashValue() const {
    return hashing::hashFields(id, name, ip, type, created, location, assigneeType, assigneeId);
}

void fromJson(const JsonReader& reader, PrimaryIP& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.ip = reader.get<std::string>("ip");
    value.type = reader.get<IPType>("type");
    value.created = reader.get<Instant>("created");
    value.location = reader.get<Location>("location");
    value.assigneeType = reader.get<std::string>("assignee_type");
    // Optional although assignee_type is required: without a number isUnassigned() is true even if
    // the type says "server".
    value.assigneeId = reader.getOptional<std::int64_t>("assignee_id");
}

}  // namespace fernhold
