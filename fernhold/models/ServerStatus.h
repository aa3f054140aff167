#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The provider's state of a server.
enum class ServerStatus {
    running,
    initializing,
    starting,
    stopping,
    off,
    deleting,
    migrating,
    rebuilding,
    unknown,
};

inline constexpr std::array<ServerStatus, 9> allServerStatuses{
    ServerStatus::running,   ServerStatus::initializing, ServerStatus::starting,
    ServerStatus::stopping,  ServerStatus::off,          ServerStatus::deleting,
    ServerStatus::migrating, ServerStatus::rebuilding,   ServerStatus::unknown};

/// The case name as text ("running", ..., "unknown").
std::string_view rawValue(ServerStatus status);
/// Exactly one of the nine raw texts, case-sensitive.
std::optional<ServerStatus> parseServerStatus(std::string_view text);

/// Reads a JSON text; a text that is no raw text gives unknown. A value that is not a text fails.
void fromJson(const JsonReader& reader, ServerStatus& value);
void toJson(nlohmann::ordered_json& json, const ServerStatus& value);

}  // namespace fernhold
