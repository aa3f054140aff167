#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QUuid>

#include "corvane/core/MenuBarReadout.h"
#include "corvane/core/MetricRange.h"
#include "corvane/core/PanelShortcut.h"
#include "corvane/core/Project.h"
#include "corvane/core/ServerEnvironment.h"
#include "corvane/core/SettingsPage.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/RuleConfig.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/models/Price.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/JsonFwd.h"

namespace corvane {

class DefaultsStore;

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

/// Holds the application's settings, saves them to the user defaults whenever they really change,
/// and offers the per-server reads and edits. Main thread only.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    /// Reads "settings" from the defaults; an absent or unreadable document gives the defaults.
    explicit SettingsStore(std::shared_ptr<DefaultsStore> defaults, QObject* parent = nullptr);

    /// The settings in effect: the saved ones with the overlay applied.
    const AppSettings& value() const { return value_; }
    /// Replaces the settings as a whole: an equal record changes, notifies and saves nothing.
    void setValue(const AppSettings& value);
    /// Changes the settings in place as one change: observers are notified even when the result
    /// is equal; it is saved only when it differs.
    void modify(const std::function<void(AppSettings&)>& change);

    /// Lays values over the saved settings for this process only: they read back through value()
    /// and notify like any change, but nothing of them is ever saved, so the defaults keep the
    /// user's own values even when the process ends without a restore. A later change of an
    /// overlaid field through setValue/modify is the user's: it is saved and ends that field's
    /// overlay.
    void setOverlay(const SettingsOverlay& overlay);
    const SettingsOverlay& overlay() const { return overlay_; }
    /// Drops the overlay: value() shows the saved settings again.
    void restore();

    /// A settings page to show the next time the settings window shows its content. Never saved.
    const std::optional<SettingsPage>& requestedPage() const { return requestedPage_; }
    void setRequestedPage(const std::optional<SettingsPage>& page);

    /// The first stored global rule of the kind, enabled or not; else the kind's default rule.
    fernhold::RuleConfig rule(fernhold::RuleKind kind) const;
    /// Changes the first stored global rule of the kind in place; nothing when there is none.
    void update(fernhold::RuleKind kind, const std::function<void(fernhold::RuleConfig&)>& change);

    /// The server's stored override, else global mode without rules.
    fernhold::ServerAlertOverride override(const QUuid& project, std::int64_t server) const;
    /// Stores the override; one in global mode removes the entry, forgetting its rules.
    void setOverride(const fernhold::ServerAlertOverride& value, const QUuid& project,
                     std::int64_t server);

    std::optional<fernhold::Decimal> price(const QUuid& project, std::int64_t server) const;
    /// Stores a price above 0; none, 0 or less removes the entry.
    void setPrice(const std::optional<fernhold::Decimal>& price, const QUuid& project,
                  std::int64_t server);

    /// The stored choice; none means automatic.
    std::optional<ServerEnvironment> environmentChoice(const QUuid& project,
                                                       std::int64_t server) const;
    /// Stores the choice (ServerEnvironment::none included); none removes it.
    void setEnvironment(const std::optional<ServerEnvironment>& environment, const QUuid& project,
                        std::int64_t server);

    /// Moves a project's legacy environment to per-server choices: every server whose labels name
    /// no environment and that has no choice yet gets the environment.
    void adoptLegacyEnvironment(ServerEnvironment environment, const QUuid& project,
                                const std::vector<fernhold::Server>& servers);

Q_SIGNALS:
    /// The settings were changed (for an in-place change, possibly to an equal value).
    void changed();
    void requestedPageChanged();

private:
    void commit(AppSettings next);
    void checkThread() const;

    std::shared_ptr<DefaultsStore> defaults_;
    std::optional<SettingsPage> requestedPage_;
    SettingsOverlay overlay_;
    AppSettings saved_;  ///< what the defaults hold (or would hold after the next change)
    AppSettings value_;  ///< saved_ with the overlay applied
};

}  // namespace corvane
