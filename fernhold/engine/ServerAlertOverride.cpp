/*
 * Converts a server's alert override to and from JSON and hashes it. The mode travels as its text,
 * matched against allModes when read, while the rules travel as an array of RuleConfig. The rules
 * are written and read in every mode, so custom rules outlive a spell in global or off mode.
 */
#include "fernhold/engine/ServerAlertOverride.h"

#include <string>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string_view rawValue(ServerAlertOverride::Mode mode) {
    switch (mode) {
        case ServerAlertOverride::Mode::global:
            return "global";
        case ServerAlertOverride::Mode::custom:
            return "custom";
        case ServerAlertOverride::Mode::off:
            return "off";
    }
    return "";
}

std::optional<ServerAlertOverride::Mode> parseServerAlertOverrideMode(std::string_view text) {
    for (auto mode : ServerAlertOverride::allModes) {
        if (rawValue(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
}

void toJson(nlohmann::ordered_json& json, ServerAlertOverride::Mode mode) {
    json = std::string(rawValue(mode));
}

void fromJson(const JsonReader& reader, ServerAlertOverride::Mode& mode) {
    mode = reader.enumeration(parseServerAlertOverrideMode, "override mode");
}

void toJson(nlohmann::ordered_json& json, const ServerAlertOverride& value) {
    // Replaces whatever the target held; the ordered type then keeps "mode" ahead of "rules".
    json = nlohmann::ordered_json::object();
    json["mode"] = toJson(value.mode);
    json["rules"] = toJson(value.rules);
}

void fromJson(const JsonReader& reader, ServerAlertOverride& value) {
    value.mode = reader.get<ServerAlertOverride::Mode>("mode");
    value.rules = reader.getArray<RuleConfig>("rules");
}

}  // namespace fernhold

std::size_t std::hash<fernhold::ServerAlertOverride>::operator()(
    const fernhold::ServerAlertOverride& value) const noexcept {
    // Covers the two fields that the defaulted equality compares, so equal overrides hash alike.
    return fernhold::hashing::hashFields(value.mode, value.rules);
}
