/*
 * Converts severities to and from their text, both plain and as JSON. Parsing compares the text
 * with rawValue for each entry of allSeverities, so the names are spelled only in the switch.
 */
#include "fernhold/engine/Severity.h"

#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string_view rawValue(Severity severity) {
    switch (severity) {
        case Severity::info:
            return "info";
        case Severity::warning:
            return "warning";
        case Severity::critical:
            return "critical";
    }
    return "";
}

std::optional<Severity> parseSeverity(std::string_view text) {
    for (Severity severity : allSeverities) {
        // Whole strings are compared: "warn" or "Warning" matches nothing and ends in nullopt.
        if (rawValue(severity) == text) {
            return severity;
        }
    }
    return std::nullopt;
}

void toJson(nlohmann::ordered_json& json, Severity severity) {
    json = std::string(rawValue(severity));
}

void fromJson(const JsonReader& reader, Severity& severity) {
    severity = reader.enumeration(parseSeverity, "severity");
}

}  // namespace fernhold
