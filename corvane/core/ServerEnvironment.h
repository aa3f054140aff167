#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

/// The environment a server runs in, stored as its raw text.
enum class ServerEnvironment { none, production, staging, development };

inline constexpr std::array<ServerEnvironment, 4> allServerEnvironments = {
    ServerEnvironment::none, ServerEnvironment::production, ServerEnvironment::staging,
    ServerEnvironment::development};

std::string_view rawValue(ServerEnvironment environment);
std::optional<ServerEnvironment> parseServerEnvironment(std::string_view text);

/// "None", "Production", "Staging", "Development".
std::string_view name(ServerEnvironment environment);
/// "PROD", "STAGING", "DEV"; empty for none.
std::string_view tag(ServerEnvironment environment);

/// The environment that a server's labels name: the first label whose key is "env" or
/// "environment" (any case) decides; never none.
std::optional<ServerEnvironment> environmentFromLabels(
    const std::map<std::string, std::string>& labels);

/// The environment shown for a server: the user's explicit choice when there is one (none
/// included), else the one its labels name, else none.
ServerEnvironment shownEnvironment(const std::map<std::string, std::string>& labels,
                                   std::optional<ServerEnvironment> choice);

}  // namespace corvane
