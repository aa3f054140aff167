#include "corvane/core/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

/// The member under `key` when it is present and not null.
const Json* member(const Json& document, const char* key) {
    auto it = document.find(key);
    if (it == document.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

bool readBool(const Json& document, const char* key, bool fallback) {
    const Json* value = member(document, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

/// The raw text under `key` read by `parse`; the fallback when it is no text or names no case.
template <typename T, typename Parse>
T readRaw(const Json& document, const char* key, T fallback, Parse parse) {
    const Json* value = member(document, key);
    if (!value || !value->is_string()) {
        return fallback;
    }
    return parse(value->get_ref<const std::string&>()).value_or(fallback);
}

double readPollInterval(const Json& document) {
    const Json* value = member(document, "pollInterval");
    if (!value || !value->is_number() || !std::isfinite(value->get<double>())) {
        return AppSettings{}.pollInterval;
    }
    // A shorter pause would poll without rest and spend the whole request budget.
    return std::max(value->get<double>(), AppSettings::minimumPollInterval);
}

/// A stored override; an unreadable rule is left out alone. None when the entry has no readable
/// mode or no list of rules.
std::optional<fernhold::ServerAlertOverride> readOverride(const Json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    auto mode = entry.find("mode");
    auto rules = entry.find("rules");
    if (mode == entry.end() || !mode->is_string() || rules == entry.end() || !rules->is_array()) {
        return std::nullopt;
    }
    auto parsedMode = fernhold::parseServerAlertOverrideMode(mode->get_ref<const std::string&>());
    if (!parsedMode) {
        return std::nullopt;
    }
    fernhold::ServerAlertOverride out;
    out.mode = *parsedMode;
    for (const auto& rule : *rules) {
        try {
            out.rules.push_back(fernhold::JsonReader(rule).value<fernhold::RuleConfig>());
        } catch (const fernhold::DecodingError&) {
            // A rule this version cannot read (an unknown kind, say) is left out alone.
        }
    }
    return out;
}

std::optional<ServerEnvironment> readEnvironment(const Json& entry) {
    if (!entry.is_string()) {
        return std::nullopt;
    }
    return parseServerEnvironment(entry.get_ref<const std::string&>());
}

/// A stored price: a number above 0 within the range of an exact amount.
std::optional<fernhold::Decimal> readPrice(const Json& entry) {
    if (!entry.is_number()) {
        return std::nullopt;
    }
    try {
        if (auto price = fernhold::JsonReader(entry).numberAsDecimal();
            price > fernhold::Decimal(0)) {
            return price;
        }
    } catch (const fernhold::DecodingError&) {
        // Beyond the range of an exact amount: dropped like any unreadable entry.
    }
    return std::nullopt;
}

/// A per-server map read entry by entry: an entry that `readEntry` cannot read is dropped alone,
/// so one damaged entry does not cost the others on the next save.
template <typename T, typename ReadEntry>
std::map<std::string, T> readMap(const Json& document, const char* key, ReadEntry readEntry) {
    std::map<std::string, T> out;
    const Json* value = member(document, key);
    if (!value || !value->is_object()) {
        return out;
    }
    for (const auto& [entryKey, entry] : value->items()) {
        if (auto read = readEntry(entry)) {
            out.insert_or_assign(entryKey, std::move(*read));
        }
    }
    return out;
}

}  // namespace

std::optional<AppSettings> AppSettings::read(const Json& document) {
    if (!document.is_object()) {
        return std::nullopt;
    }
    AppSettings defaults;
    AppSettings out;
    out.pollInterval = readPollInterval(document);
    // Tolerant: an unreadable rule is dropped alone, and missing kinds get their default rules.
    if (const Json* alerts = member(document, "alerts")) {
        out.alerts = fernhold::AlertSettings::readStored(*alerts);
    }
    out.priceKind = readRaw(document, "priceKind", defaults.priceKind, fernhold::parsePriceKind);
    out.showsCosts = readBool(document, "showsCosts", defaults.showsCosts);
    out.lockWithTouchID = readBool(document, "lockWithTouchID", defaults.lockWithTouchID);
    out.readout = readRaw(document, "readout", defaults.readout, parseMenuBarReadout);
    out.chartRange = readRaw(document, "chartRange", defaults.chartRange, parseMetricRange);
    out.shortcut = readRaw(document, "shortcut", defaults.shortcut, parsePanelShortcut);
    out.compactList = readBool(document, "compactList", defaults.compactList);
    out.serverAlerts =
        readMap<fernhold::ServerAlertOverride>(document, "serverAlerts", readOverride);
    out.serverEnvironments =
        readMap<ServerEnvironment>(document, "serverEnvironments", readEnvironment);
    out.serverPrices = readMap<fernhold::Decimal>(document, "serverPrices", readPrice);
    return out;
}

Json AppSettings::toJson() const {
    Json json = Json::object();
    json["pollInterval"] = pollInterval;
    json["alerts"] = fernhold::toJson(alerts);
    json["priceKind"] = std::string(fernhold::rawValue(priceKind));
    json["showsCosts"] = showsCosts;
    json["lockWithTouchID"] = lockWithTouchID;
    Json overrides = Json::object();
    for (const auto& [key, value] : serverAlerts) {
        overrides[key] = fernhold::toJson(value);
    }
    json["serverAlerts"] = std::move(overrides);
    json["readout"] = std::string(rawValue(readout));
    json["chartRange"] = std::string(rawValue(chartRange));
    json["shortcut"] = std::string(rawValue(shortcut));
    json["compactList"] = compactList;
    Json environments = Json::object();
    for (const auto& [key, value] : serverEnvironments) {
        environments[key] = std::string(rawValue(value));
    }
    json["serverEnvironments"] = std::move(environments);
    Json prices = Json::object();
    for (const auto& [key, value] : serverPrices) {
        prices[key] = fernhold::decimalNumber(value);
    }
    json["serverPrices"] = std::move(prices);
    return json;
}

fernhold::AlertSettings AppSettings::alertSettings(
    const QUuid& project, const std::optional<fernhold::Decimal>& budget) const {
    fernhold::AlertSettings out = alerts;
    if (showsCosts) {
        out.budget = budget;
    } else {
        auto rule = std::find_if(out.rules.begin(), out.rules.end(), [](const auto& entry) {
            return entry.kind == fernhold::RuleKind::budget;
        });
        if (rule != out.rules.end()) {
            rule->enabled = false;
        }
        out.budget = std::nullopt;
    }
    for (auto& [server, override] : servers(serverAlerts, project)) {
        out.servers.insert_or_assign(server, std::move(override));
    }
    return out;
}

AppSettings SettingsOverlay::applied(AppSettings settings) const {
    if (readout) {
        settings.readout = *readout;
    }
    if (compactList) {
        settings.compactList = *compactList;
    }
    return settings;
}

}  // namespace corvane
