#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "fernhold/engine/Delivery.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The setting of one alert rule. What threshold and duration mean depends on the kind; a field
/// that a kind does not use is still stored.
struct RuleConfig {
    RuleKind kind = RuleKind::serverDown;
    bool enabled = false;
    double threshold = 0;
    /// Seconds.
    double duration = 0;
    /// A second limit, used only by the storage-box rule.
    std::optional<double> secondaryThreshold;
    Delivery delivery = Delivery::push;

    /// The rule's identity: its kind.
    RuleKind id() const { return kind; }

    /// One rule per kind, in allRuleKinds order; only diskIO is off, only storageBox has a
    /// secondary threshold. Built once.
    static const std::vector<RuleConfig>& defaults();

    friend bool operator==(const RuleConfig&, const RuleConfig&) = default;
};

/// {"kind", "enabled", "threshold", "duration", "secondaryThreshold" (only when present),
/// "delivery"}. Reading requires every key but "secondaryThreshold".
void toJson(nlohmann::ordered_json& json, const RuleConfig& value);
void fromJson(const JsonReader& reader, RuleConfig& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::RuleConfig> {
    std::size_t operator()(const fernhold::RuleConfig& value) const noexcept;
};
