/*
 * Maps server statuses to and from text. The spellings are listed once, in rawValue;
 * parseServerStatus searches them in reverse, and the JSON decoder falls back to unknown where
 * that search finds nothing.
 */
#include "fernhold/models/ServerStatus.h"

#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

std::string_view rawValue(ServerStatus status) {
    switch (status) {
        case ServerStatus::running:
            return "running";
        case ServerStatus::initializing:
            return "initializing";
        case ServerStatus::starting:
            return "starting";
        case ServerStatus::stopping:
            return "stopping";
        case ServerStatus::off:
            return "off";
        case ServerStatus::deleting:
            return "deleting";
        case ServerStatus::migrating:
            return "migrating";
        case ServerStatus::rebuilding:
            return "rebuilding";
        case ServerStatus::unknown:
            return "unknown";
    }
    return "unknown";
}

// Finds only statuses listed in allServerStatuses, so a new one needs an entry there as well as a
// case above.
std::optional<ServerStatus> parseServerStatus(std::string_view text) {
    for (ServerStatus status : allServerStatuses) {
        if (rawValue(status) == text) {
            return status;
        }
    }
    return std::nullopt;
}

void fromJson(const JsonReader& reader, ServerStatus& value) {
    // Unlike PriceKind, unrecognised text is accepted, but the text itself is lost: "paused"
    // becomes unknown, and toJson then writes "unknown".
    value = parseServerStatus(reader.value<std::string>()).value_or(ServerStatus::unknown);
}

void toJson(nlohmann::ordered_json& json, const ServerStatus& value) {
    json = std::string(rawValue(value));
}

}  // namespace fernhold
