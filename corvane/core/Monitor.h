#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "corvane/core/Blocking.h"
#include "corvane/core/Clock.h"
#include "corvane/core/Keychain.h"
#include "corvane/core/MonitorAggregates.h"
#include "corvane/core/PanelLock.h"
#include "corvane/core/ProjectAlert.h"
#include "corvane/core/ServerEnvironment.h"
#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/models/Pricing.h"
#include "fernhold/models/RateLimit.h"
#include "fernhold/support/Instant.h"

namespace fernhold {
class CostEstimator;
struct AlertEvent;
struct CostReport;
}  // namespace fernhold

namespace corvane {

class AgentConnector;
class AgentStore;
class DataFolder;
class DefaultsStore;
class DesktopNotifications;
class Notifier;
class OwnerAuth;
class ProjectPoller;
class ProjectStore;
class SecretStore;
class SettingsStore;
class SleepWatcher;
class UptimeStore;
struct Project;

/// The one object that turns the stored projects into running pollers and drives them: it keeps
/// one poller per project whose token is in the keyring, runs the poll loop, fetches the price
/// list for all projects, posts notifications for newly fired alerts, records uptime, performs
/// power actions with follow-up polls, follows the computer's sleep and wake, and holds the lock
/// of the panel. It also offers the values that combine the state of several projects for the
/// views; each is computed afresh on every read.
///
/// Lives on the main thread and never blocks it: keyring reads, requests and the password check
/// run on the I/O pool. Between two passes the loop's single-shot timer is the only timer armed.
class Monitor final : public QObject {
    Q_OBJECT

public:
    /// Makes the poller of a project from its token and access.
    using PollerFactory = std::function<std::shared_ptr<ProjectPoller>(
        const QUuid& project, const std::string& token, fernhold::TokenAccess access)>;
    /// Pollers over the provider's real API.
    static PollerFactory defaultPollerFactory();

    /// What the monitor stands on. The notifier, the uptime store and the agent store are made
    /// from these and owned by the monitor.
    struct Services {
        std::shared_ptr<DesktopNotifications> notifications;
        /// The application's folder: the uptime files.
        std::shared_ptr<DataFolder> folder;
        /// The user defaults: the agent links.
        std::shared_ptr<DefaultsStore> defaults;
        /// The keyring: the API tokens and agent keys.
        std::shared_ptr<SecretStore> secrets;
        std::shared_ptr<AgentConnector> agentConnector;
        std::shared_ptr<SleepWatcher> sleepWatcher;
        std::shared_ptr<OwnerAuth> ownerAuth;
        std::shared_ptr<Clock> clock = SystemClock::shared();
        PollerFactory makePoller = defaultPollerFactory();
    };

    /// The problem text of a project without a poller because its token is not in the keyring.
    static inline const QString missingTokenProblem = QStringLiteral(
        "The token for this project is missing from the keyring. Add the project again.");
    /// The texts of the timers' object names: the loop's, and each power action's follow-ups.
    static inline const QString loopTimerName = QStringLiteral("pollLoop");
    static inline const QString followUpTimerName = QStringLiteral("powerFollowUp");
    /// The longest a price list is kept before it is fetched again.
    static constexpr std::chrono::seconds pricingLifetime{86'400};
    /// The age below which opening the panel does not poll a project again.
    static constexpr std::chrono::seconds staleAfter{15};
    /// The delays between the polls that follow an accepted power action.
    static constexpr std::array<std::chrono::seconds, 3> followUpDelays{
        std::chrono::seconds(3), std::chrono::seconds(10), std::chrono::seconds(25)};

    /// Starts watching sleep and wake and the notifier's snooze action, sets the notifier up and
    /// builds the pollers of the stored projects. From then on it follows its stores by itself:
    /// a project added or removed, another access or a replaced token brings the pollers in line
    /// with the projects and restarts the loop; another poll interval restarts the loop. Other
    /// changes of the projects or the settings restart nothing.
    Monitor(ProjectStore& store, SettingsStore& settings, Services services,
            QObject* parent = nullptr);
    ~Monitor() override;

    ProjectStore& store() const { return store_; }
    SettingsStore& settings() const { return settings_; }
    Notifier& notifier() const { return *notifier_; }
    UptimeStore& uptime() const { return *uptime_; }
    AgentStore& agents() const { return *agents_; }

    // ---- Observed state (each piece announces its changes: the signals below, the stores'
    // and the lock's own) ----

    /// The project's poller, or null when it has none.
    ProjectPoller* poller(const QUuid& project) const;
    /// One poller per project that had a token, by project identity.
    const std::map<QUuid, std::shared_ptr<ProjectPoller>>& pollers() const { return pollers_; }
    /// The provider's price list, shared by all projects; none until fetched once.
    const std::optional<fernhold::Pricing>& pricing() const { return pricing_; }
    /// The panel's lock; its changes are the monitor's changes too.
    PanelLock& lock() const { return *lock_; }
    /// The panel is locked until unlock() succeeds. Memory only: every launch starts unlocked.
    bool locked() const { return lock_->locked(); }
    /// Why the last unlock could not check the password at all; none after any other answer.
    const std::optional<QString>& lockProblem() const { return lock_->problem(); }
    /// The computer is asleep: passes are skipped.
    bool asleep() const { return asleep_; }
    /// The project has no poller and the keyring has not answered for its token yet: it is
    /// loading, not missing. A keyring that waits for its unlock prompt keeps it so.
    bool awaitingToken(const QUuid& project) const;
    /// The keyring is being asked for tokens of projects without a fitting poller.
    bool readingTokens() const { return readingTokens_ || retryingTokens_; }
    /// A poll loop runs (there are pollers).
    bool looping() const { return looping_; }

    // ---- Operations ----

    /// Polls every project in view at once.
    void refreshNow();
    /// Polls each project in view whose last update is missing or at least 15 seconds old.
    void refreshIfStale();
    /// Sends a power action through the project's poller. Without a poller the outcome is the
    /// provider error "invalid response"; an error of the action is carried in the outcome and
    /// nothing follows. An accepted action restarts the loop about 3, 13 and 38 seconds later.
    QFuture<Outcome<Done>> power(fernhold::PowerAction action, std::int64_t server,
                                 const QUuid& project);
    /// Checks the owner's password off the main thread. An accepted password unlocks the panel;
    /// a refused one leaves it locked; when the password cannot be checked at all the panel stays
    /// locked and lockProblem() says why. The future finishes once the answer was applied.
    QFuture<UnlockAnswer> unlock(const QString& password);

    /// The environment whose tag a notification of the alert shows: for an alert of one of the
    /// project's servers, the user's choice for that server, else the server's labels; none
    /// otherwise.
    ServerEnvironment environment(const fernhold::FiringAlert& alert, const Project& project,
                                  const ProjectPoller& poller) const;

    // ---- Values for the views, computed on each read ----

    /// The earliest last update among the projects in view that have a poller.
    std::optional<fernhold::Instant> lastUpdated() const;
    /// The reading with the largest used share among the projects in view; the first one on a tie.
    std::optional<fernhold::RateLimit> rateLimit() const;
    /// The first problem among the projects in view: a missing poller or a poller's problem,
    /// prefixed with the project's name when more than one project is in view. A project whose
    /// token the keyring has not answered for yet has none.
    std::optional<QString> problem() const;
    /// The visible alerts of all projects, most severe first, then the latest first.
    std::vector<ProjectAlert> allAlerts() const;
    /// Snoozes the alert for a day on its project's poller, if it has one.
    void snooze(const ProjectAlert& alert);
    /// The newest CPU samples of all servers of all projects; none without any sample.
    std::optional<FleetCPU> fleetCPU() const;
    /// The short text beside the tray icon for the readout the settings ask for; may be empty.
    QString readoutText() const;
    /// The month's costs summed over all projects; none unless every project has a cost report.
    std::optional<ProjectsCost> allProjectsCost() const;
    /// The colour of the status dot over every poller that has reported; none before any has.
    std::optional<StatusDot> menuDot() const;
    /// The project's cost estimate for this month: none while costs are hidden, without a price
    /// list or a poller, or before the project's resources were read once.
    std::optional<fernhold::CostReport> costReport(const QUuid& project) const;
    /// The estimator of the project's costs, with its monthly server prices, in UTC months.
    fernhold::CostEstimator costEstimator(const QUuid& project) const;

Q_SIGNALS:
    /// The set of pollers changed, or which projects wait for their token or why the keyring
    /// could not give it.
    void pollersChanged();
    /// The project's poller changed its data() or problem(): once per poll, and after a snooze.
    void pollerChanged(const QUuid& project);
    /// A poller started or ended a poll: its isLoading() changed.
    void pollingChanged();
    /// The price list changed.
    void pricingChanged();

private:
    struct TokenRead;
    struct PassRun;

    void sleeping();
    void woke();
    /// Brings the pollers in line with the stored projects: drops those of removed projects,
    /// builds one for each project without a poller, with another access or asked for by
    /// reload(), from its token in the keyring (read off the main thread), then restarts the loop.
    /// A token that is absent, or a keyring that cannot be asked, leaves the project's entry as it
    /// was.
    void projectChanged();
    /// Rebuilds the project's poller from the keyring even when its access is unchanged.
    void reload(const QUuid& project);
    /// Stops the loop and, when there are pollers, starts it again with a pass at once.
    void restart();
    /// After a change of the stored projects: projectChanged() when a project came or went or its
    /// access changed since the last one.
    void followProjects();
    /// After a change of the settings: restart() when the poll interval changed.
    void followSettings();
    void applyTokens(std::uint64_t generation, std::set<QUuid> reloadsAsked,
                     std::vector<TokenRead> reads);
    void setPollers(std::map<QUuid, std::shared_ptr<ProjectPoller>> pollers);
    void cycle(std::uint64_t generation);
    void pollAll(std::function<void()> done);
    void pollProjects(fernhold::Instant now, std::function<void()> done);
    void poll(const Project& project, std::shared_ptr<ProjectPoller> poller, fernhold::Instant now,
              std::function<void()> done);
    void finishPoll(const Project& project, const std::shared_ptr<ProjectPoller>& poller,
                    const std::vector<fernhold::AlertEvent>& events);
    void retryUnreadableTokens();
    void startFollowUps();

    ProjectStore& store_;
    SettingsStore& settings_;
    Services services_;
    Keychain keychain_;
    std::unique_ptr<Notifier> notifier_;
    std::unique_ptr<UptimeStore> uptime_;
    std::unique_ptr<AgentStore> agents_;
    std::unique_ptr<PanelLock> lock_;

    std::map<QUuid, std::shared_ptr<ProjectPoller>> pollers_;
    std::optional<fernhold::Pricing> pricing_;
    std::optional<fernhold::Instant> pricingFetched_;
    /// Projects whose poller the next projectChanged() rebuilds.
    std::set<QUuid> reloads_;
    /// The projects and their access as the last projectChanged() took them.
    std::map<QUuid, fernhold::TokenAccess> followedProjects_;
    /// The poll interval as the settings last held it.
    double followedInterval_ = 0;
    /// Projects without a poller whose token could not be read because the keyring could not be
    /// asked, with the keyring's reason; read again at the next pass.
    std::map<QUuid, QString> unreadableTokens_;
    /// Projects for whose token the keyring has answered at least once.
    std::set<QUuid> tokenAnswered_;
    bool retryingTokens_ = false;
    bool readingTokens_ = false;
    bool asleep_ = false;

    /// The pollers whose poll is reading their agents, before the poller's own refresh starts.
    std::set<const ProjectPoller*> readingAgents_;
    /// Bumped by every projectChanged(): token reads of an earlier call are dropped.
    std::uint64_t tokenGeneration_ = 0;
    /// Bumped by every restart(): a pass of an earlier loop finishes but arms nothing.
    std::uint64_t loopGeneration_ = 0;
    /// The generation of the loop that armed the timer last: its expiry runs that loop's cycle,
    /// which a restart since has made stale.
    std::uint64_t armedGeneration_ = 0;
    bool looping_ = false;
    QTimer* loopTimer_;
};

}  // namespace corvane
