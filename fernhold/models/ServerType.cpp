/*
 * Fills a server type from a JSON object and hashes it over the same fields that its defaulted
 * equality compares.
 */
#include "fernhold/models/ServerType.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

std::size_t ServerType::hashValue() const {
    // A new field joins == by itself but counts in the hash only once it is listed here.
    return hashing::hashFields(id, name, description, cores, memory, disk, cpuType, prices);
}

void fromJson(const JsonReader& reader, ServerType& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.description = reader.get<std::string>("description");
    value.cores = reader.get<double>("cores");
    value.memory = reader.get<double>("memory");
    value.disk = reader.get<double>("disk");
    value.prices = reader.getArray<LocationPrice>("prices");
    value.cpuType = reader.getOptional<std::string>("cpu_type");
}

}  // namespace fernhold
