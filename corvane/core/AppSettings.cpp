#include "corvane/core/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QThread>

#include "corvane/platform/DefaultsStore.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

const char* const settingsKey = "settings";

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

SettingsStore::SettingsStore(std::shared_ptr<DefaultsStore> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
    if (auto stored = defaults_->value(settingsKey)) {
        if (auto read = AppSettings::read(*stored)) {
            saved_ = std::move(*read);
        }
    }
    value_ = saved_;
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

void SettingsStore::checkThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "SettingsStore", "used off the main thread");
}

void SettingsStore::commit(AppSettings next) {
    // An overlaid field keeps its saved value unless this change set it anew.
    AppSettings saved = next;
    if (overlay_.readout) {
        if (next.readout == value_.readout) {
            saved.readout = saved_.readout;
        } else {
            overlay_.readout.reset();
        }
    }
    if (overlay_.compactList) {
        if (next.compactList == value_.compactList) {
            saved.compactList = saved_.compactList;
        } else {
            overlay_.compactList.reset();
        }
    }
    bool differs = saved != saved_;
    saved_ = std::move(saved);
    value_ = overlay_.applied(saved_);
    if (differs) {
        defaults_->setValue(settingsKey, saved_.toJson());
    }
    Q_EMIT changed();
}

void SettingsStore::setOverlay(const SettingsOverlay& overlay) {
    checkThread();
    overlay_ = overlay;
    AppSettings next = overlay_.applied(saved_);
    if (next == value_) {
        return;
    }
    value_ = std::move(next);
    Q_EMIT changed();
}

void SettingsStore::restore() {
    setOverlay(SettingsOverlay{});
}

void SettingsStore::setValue(const AppSettings& value) {
    checkThread();
    if (value == value_) {
        return;
    }
    commit(value);
}

void SettingsStore::modify(const std::function<void(AppSettings&)>& change) {
    checkThread();
    AppSettings next = value_;
    change(next);
    commit(std::move(next));
}

void SettingsStore::setRequestedPage(const std::optional<SettingsPage>& page) {
    checkThread();
    if (page == requestedPage_) {
        return;
    }
    requestedPage_ = page;
    Q_EMIT requestedPageChanged();
}

fernhold::RuleConfig SettingsStore::rule(fernhold::RuleKind kind) const {
    for (const auto& entry : value_.alerts.rules) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    for (const auto& entry : fernhold::RuleConfig::defaults()) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    fernhold::RuleConfig fallback;
    fallback.kind = kind;
    return fallback;
}

void SettingsStore::update(fernhold::RuleKind kind,
                           const std::function<void(fernhold::RuleConfig&)>& change) {
    checkThread();
    const auto& rules = value_.alerts.rules;
    auto found = std::find_if(rules.begin(), rules.end(), [&](const fernhold::RuleConfig& entry) {
        return entry.kind == kind;
    });
    if (found == rules.end()) {
        return;
    }
    auto index = static_cast<std::size_t>(found - rules.begin());
    modify([&](AppSettings& settings) { change(settings.alerts.rules[index]); });
}

fernhold::ServerAlertOverride SettingsStore::override(const QUuid& project,
                                                      std::int64_t server) const {
    auto found = value_.serverAlerts.find(serverKey(project, server));
    if (found == value_.serverAlerts.end()) {
        return {};
    }
    return found->second;
}

void SettingsStore::setOverride(const fernhold::ServerAlertOverride& value, const QUuid& project,
                                std::int64_t server) {
    std::string key = serverKey(project, server);
    modify([&](AppSettings& settings) {
        if (value.mode == fernhold::ServerAlertOverride::Mode::global) {
            settings.serverAlerts.erase(key);
        } else {
            settings.serverAlerts.insert_or_assign(key, value);
        }
    });
}

std::optional<fernhold::Decimal> SettingsStore::price(const QUuid& project,
                                                      std::int64_t server) const {
    auto found = value_.serverPrices.find(serverKey(project, server));
    if (found == value_.serverPrices.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SettingsStore::setPrice(const std::optional<fernhold::Decimal>& price, const QUuid& project,
                             std::int64_t server) {
    std::string key = serverKey(project, server);
    modify([&](AppSettings& settings) {
        if (price && *price > fernhold::Decimal(0)) {
            settings.serverPrices.insert_or_assign(key, *price);
        } else {
            settings.serverPrices.erase(key);
        }
    });
}

std::optional<ServerEnvironment> SettingsStore::environmentChoice(const QUuid& project,
                                                                  std::int64_t server) const {
    auto found = value_.serverEnvironments.find(serverKey(project, server));
    if (found == value_.serverEnvironments.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SettingsStore::setEnvironment(const std::optional<ServerEnvironment>& environment,
                                   const QUuid& project, std::int64_t server) {
    std::string key = serverKey(project, server);
    modify([&](AppSettings& settings) {
        if (environment) {
            settings.serverEnvironments.insert_or_assign(key, *environment);
        } else {
            settings.serverEnvironments.erase(key);
        }
    });
}

void SettingsStore::adoptLegacyEnvironment(ServerEnvironment environment, const QUuid& project,
                                           const std::vector<fernhold::Server>& servers) {
    auto choices = value_.serverEnvironments;
    for (const auto& server : servers) {
        if (environmentFromLabels(server.labels)) {
            continue;
        }
        choices.try_emplace(serverKey(project, server.id), environment);
    }
    modify([&](AppSettings& settings) { settings.serverEnvironments = std::move(choices); });
}

}  // namespace corvane
