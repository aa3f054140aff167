#include "fernhold/engine/AlertSettings.h"

#include <algorithm>
#include <string>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {

namespace {

/// Reads the budget from a JSON number.
Decimal readBudget(const JsonReader& reader) {
    return reader.numberAsDecimal();
}

std::optional<Decimal> readOptionalBudget(const JsonReader& reader) {
    if (auto member = reader.optionalMember("budget")) {
        return readBudget(*member);
    }
    return std::nullopt;
}

/// Appends the default rule of every kind that the rules lack, in default order.
void appendMissingDefaults(std::vector<RuleConfig>& rules) {
    for (const auto& fallback : RuleConfig::defaults()) {
        bool present = std::any_of(rules.begin(), rules.end(), [&](const RuleConfig& rule) {
            return rule.kind == fallback.kind;
        });
        if (!present) {
            rules.push_back(fallback);
        }
    }
}

/// The tolerant reading of readStored, for either kind of JSON value; converting one into the
/// other would copy it recursively, which a deeply nested value must never go through.
template <typename Json>
AlertSettings readStoredSettings(const Json& value) {
    std::optional<JsonReader> stored;
    try {
        // Rules hold no dates; the reader's date form does not matter here. A value nested too
        // deeply fails already here.
        stored.emplace(value, DateStrategy::referenceSeconds);
    } catch (const DecodingError&) {
        return AlertSettings::defaults();
    }
    const JsonReader& reader = *stored;
    AlertSettings settings;
    try {
        auto rulesReader = reader.member("rules");
        rulesReader.expectArray();
        settings.clearAfter = reader.get<int>("clearAfter");
        for (const auto& rule : rulesReader.elements()) {
            try {
                settings.rules.push_back(rule.value<RuleConfig>());
            } catch (const DecodingError&) {
                // A rule this version cannot read (an unknown kind, say) is left out alone.
            }
        }
    } catch (const DecodingError&) {
        return AlertSettings::defaults();
    }
    try {
        settings.quietHours = reader.getOptional<QuietHours>("quietHours");
    } catch (const DecodingError&) {
        settings.quietHours = std::nullopt;
    }
    try {
        settings.budget = readOptionalBudget(reader);
    } catch (const DecodingError&) {
        settings.budget = std::nullopt;
    }
    appendMissingDefaults(settings.rules);
    return settings;
}

}  // namespace

AlertSettings AlertSettings::defaults() {
    return AlertSettings{RuleConfig::defaults(), std::nullopt, std::nullopt, 2, {}};
}

std::optional<RuleConfig> AlertSettings::rule(RuleKind kind) const {
    for (const auto& entry : rules) {
        if (entry.kind == kind && entry.enabled) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<RuleConfig> AlertSettings::rule(RuleKind kind,
                                              std::optional<std::int64_t> server) const {
    if (!server) {
        return rule(kind);
    }
    auto found = servers.find(*server);
    if (found == servers.end()) {
        return rule(kind);
    }
    const ServerAlertOverride& override = found->second;
    switch (override.mode) {
        case ServerAlertOverride::Mode::global:
            return rule(kind);
        case ServerAlertOverride::Mode::off:
            return std::nullopt;
        case ServerAlertOverride::Mode::custom:
            break;
    }
    for (const auto& entry : override.rules) {
        if (entry.kind == kind) {
            if (entry.enabled) {
                return entry;
            }
            return std::nullopt;
        }
    }
    return rule(kind);
}

AlertSettings AlertSettings::readStored(const nlohmann::json& value) {
    return readStoredSettings(value);
}

AlertSettings AlertSettings::readStored(const nlohmann::ordered_json& value) {
    return readStoredSettings(value);
}

void toJson(nlohmann::ordered_json& json, const AlertSettings& value) {
    json = nlohmann::ordered_json::object();
    json["rules"] = toJson(value.rules);
    if (value.quietHours) {
        json["quietHours"] = toJson(*value.quietHours);
    }
    if (value.budget) {
        json["budget"] = decimalNumber(*value.budget);
    }
    json["clearAfter"] = value.clearAfter;
}

void fromJson(const JsonReader& reader, AlertSettings& value) {
    value.rules = reader.getArray<RuleConfig>("rules");
    value.quietHours = reader.getOptional<QuietHours>("quietHours");
    value.budget = readOptionalBudget(reader);
    value.clearAfter = reader.get<int>("clearAfter");
    value.servers.clear();
}

}  // namespace fernhold
