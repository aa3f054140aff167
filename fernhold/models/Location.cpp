/*
 * Reads a location from JSON and hashes it over the fields that equality compares.
 */
#include "fernhold/models/Location.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

std::size_t Location::hashValue() const {
    return hashing::hashFields(id, name, description, city, country);
}

// All five fields are required, including the description; none is read through getOptional.
void fromJson(const JsonReader& reader, Location& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.description = reader.get<std::string>("description");
    value.city = reader.get<std::string>("city");
    value.country = reader.get<std::string>("country");
}

}  // namespace fernhold
