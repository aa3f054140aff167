#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "fernhold/engine/RuleConfig.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// How one server's alert rules are chosen: by the global rules, by rules of its own for the
/// kinds it lists, or not at all.
struct ServerAlertOverride {
    enum class Mode {
        global,  ///< "global": the server follows the global rules
        custom,  ///< "custom": the server's own rules for the kinds they list
        off,     ///< "off": no per-server rule fires for the server
    };
    static constexpr std::array<Mode, 3> allModes{Mode::global, Mode::custom, Mode::off};

    /// The kinds a server may override, in the order of the override editor. Every alert
    /// identifier of these kinds ends in the server number.
    static constexpr std::array<RuleKind, 10> kinds{
        RuleKind::serverDown,      RuleKind::sustainedCPU,  RuleKind::trafficQuota,
        RuleKind::diskIO,          RuleKind::diskSpace,     RuleKind::memory,
        RuleKind::container,       RuleKind::failedService, RuleKind::rebootRequired,
        RuleKind::agentUnreachable};

    Mode mode = Mode::global;
    /// The server's own rules; used only in custom mode; may be empty or lack kinds.
    std::vector<RuleConfig> rules;

    friend bool operator==(const ServerAlertOverride&, const ServerAlertOverride&) = default;
};

/// "global", "custom", "off".
std::string_view rawValue(ServerAlertOverride::Mode mode);
/// Exactly the three raw values, case-sensitive.
std::optional<ServerAlertOverride::Mode> parseServerAlertOverrideMode(std::string_view text);

void toJson(nlohmann::ordered_json& json, ServerAlertOverride::Mode mode);
void fromJson(const JsonReader& reader, ServerAlertOverride::Mode& mode);

/// {"mode", "rules"}, both required.
void toJson(nlohmann::ordered_json& json, const ServerAlertOverride& value);
void fromJson(const JsonReader& reader, ServerAlertOverride& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::ServerAlertOverride> {
    std::size_t operator()(const fernhold::ServerAlertOverride& value) const noexcept;
};
