#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "fernhold/engine/QuietHours.h"
#include "fernhold/engine/RuleConfig.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// A project's alert preferences: the global rules, optional quiet hours, the monthly budget, how
/// many polls without the condition resolve a firing alert, and per-server overrides. Answers
/// which rule is in force for a kind, globally or on one server.
struct AlertSettings {
    /// The global rules, normally one per kind in allRuleKinds order.
    std::vector<RuleConfig> rules;
    /// Absent: no quiet hours.
    std::optional<QuietHours> quietHours;
    /// The monthly budget in the price list's currency; the budget rule needs it above zero.
    std::optional<Decimal> budget;
    /// Consecutive polls without the condition that resolve a firing alert; under 1 counts as 1.
    int clearAfter = 2;
    /// Overrides keyed by server number. Never written to JSON.
    std::map<std::int64_t, ServerAlertOverride> servers;

    /// The default rules, no quiet hours, no budget, clearAfter 2 and no overrides.
    static AlertSettings defaults();

    /// The first enabled global rule of the kind; disabled entries are passed over. Absent: the
    /// rule is off.
    std::optional<RuleConfig> rule(RuleKind kind) const;
    /// The rule of the kind in force on a server: the global rule without a server, without an
    /// override or in global mode; nothing in off mode; in custom mode the override's first rule
    /// of the kind whole (absent when that rule is disabled), or the global rule when the
    /// override lists no rule of the kind.
    std::optional<RuleConfig> rule(RuleKind kind, std::optional<std::int64_t> server) const;

    /// Reads alert settings kept in the application's settings record, tolerantly: a value that
    /// cannot be read as a whole (null for a missing key, not an object, "rules" missing or not a
    /// list, "clearAfter" missing or not an integer) gives the defaults. Otherwise a rule that
    /// cannot be read (an unknown kind or delivery, a missing key, a wrong type) is dropped alone,
    /// and unreadable quiet hours or budget are left absent, so the other rules and settings
    /// survive. Finally the default rule of every kind missing from the rules is appended, in
    /// default order.
    static AlertSettings readStored(const nlohmann::json& value);
    static AlertSettings readStored(const nlohmann::ordered_json& value);

    friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

/// {"rules", "quietHours" (only when present), "budget" (a JSON number, only when present),
/// "clearAfter"}; the overrides are never written and a read value has none. Reading is strict:
/// "rules" and "clearAfter" are required and any unreadable part fails the whole value.
void toJson(nlohmann::ordered_json& json, const AlertSettings& value);
void fromJson(const JsonReader& reader, AlertSettings& value);

}  // namespace fernhold
