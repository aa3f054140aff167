#include "fernhold/engine/Severity.h"

#include <string>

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
        if (rawValue(severity) == text) {
            return severity;
        }
    }
    return std::nullopt;
}

void to_json(nlohmann::ordered_json& json, Severity severity) {
    json = std::string(rawValue(severity));
}

void fromJson(const JsonReader& reader, Severity& severity) {
    auto text = reader.value<std::string>();
    auto parsed = parseSeverity(text);
    if (!parsed) {
        reader.fail("Cannot initialize Severity from invalid String value " + text);
    }
    severity = *parsed;
}

}  // namespace fernhold
