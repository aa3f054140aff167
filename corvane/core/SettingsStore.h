#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QUuid>

#include "corvane/core/AppSettings.h"
#include "corvane/core/ServerEnvironment.h"
#include "corvane/core/SettingsPage.h"
#include "fernhold/engine/RuleConfig.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Decimal.h"

namespace corvane {

class DefaultsStore;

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
