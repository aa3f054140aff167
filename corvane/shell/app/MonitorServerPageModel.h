/*
 * Declares the adapter through which the server page reaches the monitor without depending on it
 * directly. Its const getters answer at once from current state, its QFuture calls start requests
 * or commands, and its two void calls change the settings or open their window. The page listens
 * to changed() and calls the getters again. The monitor and the actions are borrowed, while the
 * clock is shared.
 */
#pragma once

#include <memory>

#include "corvane/core/Clock.h"
#include "corvane/detail/ServerPageModel.h"

namespace corvane {

class AppActions;
class Monitor;
class ProjectPoller;

/// The server page's view of the application's monitor. It hears of the pieces it reads: the set
/// of pollers, each poller's polls, the price list, the projects, the settings, the agent store's
/// links, states and uptime records, and the application's uptime record.
class MonitorServerPageModel final : public ServerPageModel {
    Q_OBJECT

public:
    /// `actions` shows the settings window that openSettings() asks for.
    MonitorServerPageModel(Monitor& monitor, AppActions& actions,
                           std::shared_ptr<Clock> clock = SystemClock::shared(),
                           QObject* parent = nullptr);

    // Returned by value, so the page may keep it across later polls.
    std::optional<PolledServer> polled(const QUuid& project, std::int64_t server) const override;
    // Failure arrives in the Outcome, and the list and optional results of the next calls have no
    // place for an error.
    QFuture<Outcome<fernhold::ServerMetrics>> history(const QUuid& project, std::int64_t server,
                                                      std::chrono::seconds window) override;
    QFuture<std::vector<fernhold::ServerAction>> recentActions(const QUuid& project,
                                                               std::int64_t server) override;
    QFuture<FirewallNames> firewallNames(const QUuid& project) override;
    QFuture<std::optional<fernhold::ActionSearch>> powerHistory(const QUuid& project,
                                                                std::int64_t server) override;
    // The server comes before the project here, the reverse of the other calls that take both.
    QFuture<Outcome<Done>> power(fernhold::PowerAction action, std::int64_t server,
                                 const QUuid& project) override;

    std::optional<AgentLink> agentLink(const QUuid& project, std::int64_t server) const override;
    std::optional<AgentState> agentState(const QUuid& project, std::int64_t server) const override;
    std::optional<fernhold::AgentUptime> agentUptime(const QUuid& project,
                                                     std::int64_t server) const override;
    QFuture<std::optional<fernhold::AgentHistory>> agentHistory(const QUuid& project,
                                                                std::int64_t server,
                                                                fernhold::Instant since) override;
    // Takes no project, because the record is kept by server number.
    fernhold::UptimeHistory::Hours recordedHours(std::int64_t server) const override;
    fernhold::Instant now() const override;

    fernhold::AlertSettings alertSettings(const Project& project) const override;
    fernhold::ServerAlertOverride alertOverride(const QUuid& project,
                                                std::int64_t server) const override;
    std::optional<ServerEnvironment> environmentChoice(const QUuid& project,
                                                       std::int64_t server) const override;
    // An empty environment is a valid argument and matches the empty result of
    // environmentChoice().
    void setEnvironment(const std::optional<ServerEnvironment>& environment, const QUuid& project,
                        std::int64_t server) override;
    void openSettings(const SettingsPage& page) override;

    std::optional<fernhold::CostReport> costReport(const QUuid& project) const override;
    fernhold::CostEstimator costEstimator(const QUuid& project) const override;
    QString consoleBase() const override;
    QFuture<bool> openAddress(const QUrl& address) override;

private:
    // Held by reference, so the monitor must outlive this model; every getter but now() and
    // consoleBase() reads from it.
    Monitor& monitor_;
    // Also borrowed, and used only when openSettings() is called.
    AppActions& actions_;
    // Shared ownership keeps the clock alive for as long as the model needs it; it must not be
    // null.
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
