#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The thirteen alert rules. The order is significant: it is the order of the settings page and
/// of the default rules. The raw value of each kind is its case name.
enum class RuleKind {
    serverDown,
    sustainedCPU,
    storageBox,
    trafficQuota,
    diskIO,
    budget,
    unexpectedChange,
    diskSpace,
    memory,
    container,
    failedService,
    rebootRequired,
    agentUnreachable,
};

/// Every kind, in declaration order.
inline constexpr std::array<RuleKind, 13> allRuleKinds{
    RuleKind::serverDown,       RuleKind::sustainedCPU,  RuleKind::storageBox,
    RuleKind::trafficQuota,     RuleKind::diskIO,        RuleKind::budget,
    RuleKind::unexpectedChange, RuleKind::diskSpace,     RuleKind::memory,
    RuleKind::container,        RuleKind::failedService, RuleKind::rebootRequired,
    RuleKind::agentUnreachable};

/// The kinds judged from what a server's agent reports, in this order.
inline constexpr std::array<RuleKind, 6> agentKinds{
    RuleKind::diskSpace,     RuleKind::memory,         RuleKind::container,
    RuleKind::failedService, RuleKind::rebootRequired, RuleKind::agentUnreachable};

/// True exactly for the kinds in agentKinds.
bool needsAgent(RuleKind kind);

/// The case name ("serverDown", "sustainedCPU", ...): the kind's text form everywhere.
std::string_view rawValue(RuleKind kind);
/// Exactly the thirteen raw values, case-sensitive; any other text gives no kind.
std::optional<RuleKind> parseRuleKind(std::string_view text);

/// JSON form: the raw value text.
void toJson(nlohmann::ordered_json& json, RuleKind kind);
void fromJson(const JsonReader& reader, RuleKind& kind);

}  // namespace fernhold
