#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QUuid>

#include "corvane/core/MenuBarReadout.h"
#include "corvane/core/MetricRange.h"
#include "corvane/core/PanelShortcut.h"
#include "corvane/core/Project.h"
#include "corvane/core/ServerEnvironment.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/RuleConfig.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/models/Price.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/JsonFwd.h"

namespace corvane {

/// Every user setting of the application, stored as one JSON document under "settings".
struct AppSettings {
    /// Seconds between two passes of the poll loop.
    double pollInterval = 60;
    /// The global alert rules, quiet hours and clearing count; never holds per-server overrides.
    fernhold::AlertSettings alerts = fernhold::AlertSettings::defaults();
    fernhold::PriceKind priceKind = fernhold::PriceKind::net;
    /// Costs are computed and shown; also gates the budget rule.
    bool showsCosts = true;
    /// The panel locks when the computer sleeps.
    bool lockWithTouchID = false;
    MenuBarReadout readout = MenuBarReadout::none;
    /// The range a server's charts open with.
    MetricRange chartRange = MetricRange::hour;
    PanelShortcut shortcut = PanelShortcut::controlOptionR;
    /// Compact rows in the server list.
    bool compactList = true;
    /// Per-server alert overrides by server key; no entry: the global rules.
    std::map<std::string, fernhold::ServerAlertOverride> serverAlerts;
    /// The user's environment choice by server key; no entry: automatic, from the labels.
    std::map<std::string, ServerEnvironment> serverEnvironments;
    /// The user's monthly price by server key, always above 0; replaces the list price.
    std::map<std::string, fernhold::Decimal> serverPrices;

    /// The poll intervals offered to the user, in seconds.
    static constexpr std::array<double, 4> intervals{30, 60, 120, 300};
    /// The shortest poll interval a stored record may ask for; shorter ones read as this.
    static constexpr double minimumPollInterval = 30;

    /// Reads a stored record key by key: a key that is missing or unreadable takes its default, an
    /// unreadable rule or map entry is dropped alone, and rule kinds missing from the stored rules
    /// get their default rules at the end. None when the document is not an object.
    static std::optional<AppSettings> read(const nlohmann::ordered_json& document);
    /// The stored form: all twelve keys in their fixed order.
    nlohmann::ordered_json toJson() const;

    /// The alert settings that apply to one project: the global ones with the project's budget
    /// while costs are shown (else the first budget rule off and no budget), and the project's
    /// per-server overrides.
    fernhold::AlertSettings alertSettings(const QUuid& project,
                                          const std::optional<fernhold::Decimal>& budget) const;

    /// The entries of a per-server map that belong to a project, by server number.
    template <typename T>
    static std::map<std::int64_t, T> servers(const std::map<std::string, T>& map,
                                             const QUuid& project) {
        std::map<std::int64_t, T> out;
        for (const auto& [key, value] : map) {
            if (auto number = serverNumber(key, project)) {
                out.insert_or_assign(*number, value);
            }
        }
        return out;
    }

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

/// Values that hold for the running process only. They show through `SettingsStore::value()` in
/// place of the saved ones and are never written to the defaults; a field without a value leaves
/// the saved one in place.
struct SettingsOverlay {
    std::optional<MenuBarReadout> readout;
    std::optional<bool> compactList;

    /// The settings with the overlaid fields replaced.
    AppSettings applied(AppSettings settings) const;

    friend bool operator==(const SettingsOverlay&, const SettingsOverlay&) = default;
};

}  // namespace corvane
