/*
 * Maps the address family to its text and back, for JSON in both directions.
 */
#include "fernhold/models/IPType.h"

#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string_view rawValue(IPType type) {
    // Anything but ipv6 yields "ipv4", so another enumerator would need its own branch here.
    return type == IPType::ipv6 ? "ipv6" : "ipv4";
}

std::optional<IPType> parseIPType(std::string_view text) {
    // Comparing against rawValue keeps both directions in step; only types listed in allIPTypes
    // can be parsed.
    for (IPType type : allIPTypes) {
        if (rawValue(type) == text) {
            return type;
        }
    }
    return std::nullopt;
}

void fromJson(const JsonReader& reader, IPType& value) {
    value = reader.enumeration(parseIPType, "address family");
}

void toJson(nlohmann::ordered_json& json, const IPType& value) {
    json = std::string(rawValue(value));
}

}  // namespace fernhold
