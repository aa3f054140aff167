#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/AgentLink.h"
#include "corvane/core/MetricRange.h"
#include "corvane/core/Project.h"
#include "corvane/core/ServerEnvironment.h"
#include "corvane/core/ServerTab.h"
#include "corvane/detail/ServerPageModel.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/agent/AgentUptime.h"
#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/engine/UptimeHistory.h"
#include "fernhold/engine/UptimeTimeline.h"
#include "fernhold/models/ActionSearch.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/models/Volume.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class AppActions;

/// Everything one server page knows and loads, apart from its widgets: the server as the last
/// poll saw it, the chart range, the cloud metrics and the agent's memory samples of that range,
/// the server's recent actions, the project's firewall names and the server's power history, and
/// the small state its pieces share (hovered chart time, copied text, shown address, the power
/// question). Created with the page and dropped with it; nothing carries over to another page.
///
/// The state reads the core through the page's model: on each of its `changed()` it reads again
/// and emits only the signals of what differs. Loads run through the model (the project's poller,
/// the agent store), never block, and come back through thenOn bound to this object, so a page
/// that is gone applies nothing. Each kind of load
/// carries a generation: a restarted load drops the answers of the one before it.
/// - Metrics and memory: `start()` and every range change load the current range (a range-keyed
///   load; the next one supersedes it); on the 1-hour range every completed poll loads again (a
///   poll load, which runs to its end). An answer applies only while the page is still on the
///   range it was asked for; of two answers for the same range, the later one wins.
/// - Recent actions, firewall names, power history: `start()` asks all three at once and applies
///   them in that order, whatever order they arrive in.
///
/// Main thread only.
class ServerPageState final : public QObject {
    Q_OBJECT

public:
    /// Commands after which a server runs, and after which it is off (the facts' "since" dates).
    static constexpr std::array<std::string_view, 5> bootCommands{
        "create_server", "start_server", "reboot_server", "reset_server", "rebuild_server"};
    static constexpr std::array<std::string_view, 2> stopCommands{"stop_server", "shutdown_server"};

    using FirewallNames = ServerPageModel::FirewallNames;

    ServerPageState(ServerPageModel& model, AppActions& actions, Project project,
                    fernhold::Server server, MetricRange range, QObject* parent = nullptr);
    ~ServerPageState() override;

    ServerPageModel& model() const { return model_; }
    const Project& project() const { return project_; }
    /// The server as found by id in the poller's data of the last poll that held it.
    const fernhold::Server& server() const { return server_; }
    /// Which of the project's pollers the page follows (PolledServer::poller); none while the
    /// project has none.
    std::optional<std::uint64_t> poller() const { return poller_; }
    /// The project's volumes as the followed poller's last poll read them; empty without a poller.
    const std::vector<fernhold::Volume>& volumes() const { return volumes_; }
    /// The project's id in upper-case text, ":" and the server's number.
    QString serverKey() const;
    /// The project's token may send power actions: the current poller's access, or the
    /// project's while it has none.
    bool canWrite() const;

    // ---- Loading ----

    /// The page came on screen: loads the range's metrics and the server's actions, firewall
    /// names and power history, dropping the answers of loads begun before.
    void start();
    /// The page left the screen: the loads in flight will change nothing. Poll loads already
    /// begun still apply.
    void stop();
    bool isRunning() const { return running_; }

    MetricRange range() const { return range_; }
    /// A different range is kept in the action hub for the next page and loaded at once.
    void setRange(MetricRange range);

    // ---- Loaded state ----

    /// Chart data of the current range; absent until the first load ends.
    const std::optional<fernhold::ServerMetrics>& metrics() const { return metrics_; }
    /// The last metrics load failed.
    bool failed() const { return failed_; }
    /// The agent's memory use in percent over the range.
    const std::vector<fernhold::MetricPoint>& memory() const { return memory_; }
    /// The server's recent actions, newest first.
    const std::vector<fernhold::ServerAction>& actions() const { return actions_; }
    bool actionsLoaded() const { return actionsLoaded_; }
    const FirewallNames& firewalls() const { return firewalls_; }
    /// The provider's actions of the server over the last 31 days; absent until loaded and after
    /// a failed load.
    const std::optional<fernhold::ActionSearch>& powerHistory() const { return powerHistory_; }

    // ---- Read on demand from the core ----

    /// The server's alert override and environment choice, as the settings hold them now.
    fernhold::ServerAlertOverride alertOverride() const;
    std::optional<ServerEnvironment> environmentChoice() const;
    /// The server's agent link exists and carries a pinned fingerprint.
    bool paired() const;
    /// The agent's last good reading of the server.
    std::optional<fernhold::AgentSnapshot> snapshot() const;
    /// The uptime timeline at the model's time: the application's records, the agent's and the
    /// power history.
    fernhold::UptimeTimeline timeline() const;

    /// Overview, then Docker when the snapshot has a Docker section (an error alone counts), then
    /// Details.
    static std::vector<ServerTab> tabsFor(const std::optional<fernhold::AgentSnapshot>& snapshot);

    // ---- State the pieces share ----

    /// The chart time under the pointer, shared by all charts.
    const std::optional<fernhold::Instant>& hover() const { return hover_; }
    void setHover(std::optional<fernhold::Instant> hover);
    /// The quick action whose text was just copied.
    const std::optional<QString>& copied() const { return copied_; }
    void setCopied(std::optional<QString> copied);
    /// The facts show the server's address.
    bool showsIP() const { return showsIP_; }
    void setShowsIP(bool shows);
    /// The power action waiting for confirmation.
    const std::optional<fernhold::PowerAction>& confirming() const { return confirming_; }
    void setConfirming(std::optional<fernhold::PowerAction> action);
    /// A power action is being sent.
    bool powering() const { return powering_; }
    void setPowering(bool powering);
    /// The outcome of the last power action.
    const std::optional<QString>& powerMessage() const { return powerMessage_; }
    void setPowerMessage(std::optional<QString> message);

Q_SIGNALS:
    /// A poll brought a different record of the server.
    void serverChanged();
    /// A completed poll, or another poller, brought the project's data anew (its volumes among
    /// it).
    void projectDataChanged();
    /// The server's alert override, its environment choice or the project's alert settings
    /// changed.
    void settingsChanged();
    /// The project's cost report or estimator changed.
    void costsChanged();
    void rangeChanged();
    /// `metrics()` or `failed()` changed.
    void metricsChanged();
    void memoryChanged();
    /// `actions()` and `actionsLoaded()` changed.
    void actionsChanged();
    void firewallsChanged();
    void powerHistoryChanged();
    /// The agent's link or state changed: paired, snapshot and tabs may read differently.
    void agentChanged();
    /// An input of the uptime timeline may have changed: a poll, the power history, the
    /// application's or the agent's uptime record.
    void timelineChanged();
    void hoverChanged();
    void copiedChanged();
    void showsIPChanged();
    /// `confirming()`, `powering()`, `powerMessage()` or `canWrite()` changed.
    void powerStateChanged();

private:
    std::optional<AgentLink> agentLink() const;
    /// The answers of one round of server-keyed loads, held until they can apply in order.
    struct ServerLoads {
        std::optional<std::vector<fernhold::ServerAction>> actions;
        std::optional<FirewallNames> firewalls;
        std::optional<std::optional<fernhold::ActionSearch>> powerHistory;
        /// How many of the three have been applied.
        int applied = 0;
    };

    /// Reads the model again and tells what differs.
    void modelChanged();
    /// Follows the project's poller: another one restarts the loads, a completed poll of the same
    /// one brings the server and the project's data anew.
    void followPoller();
    void bindPoller(std::optional<PolledServer> polled);
    void pollerChanged(PolledServer polled);
    void takeServer(std::optional<fernhold::Server> polled);
    void readAgent();
    void readSettings();
    void readCosts();
    /// `rangeKeyed`: started by start() or a range change, superseded by the next such load;
    /// otherwise started by a poll.
    void loadMetrics(bool rangeKeyed);
    void loadMemory(std::uint64_t epoch, std::uint64_t task);
    bool current(std::uint64_t epoch, std::uint64_t task) const;
    void loadServer();
    void applyServerLoads();

    ServerPageModel& model_;
    AppActions& appActions_;
    const Project project_;
    fernhold::Server server_;
    std::optional<std::uint64_t> poller_;
    /// The followed poller's token access.
    std::optional<fernhold::TokenAccess> access_;
    std::vector<fernhold::Volume> volumes_;
    /// The poller was looked up once: a different one later restarts the loads.
    bool everBound_ = false;
    /// The poller's last update seen; a different one is a completed poll.
    std::optional<fernhold::Instant> lastUpdated_;

    // What the model answered last, to tell what a change of it changed.
    std::optional<AgentLink> lastLink_;
    std::optional<AgentState> lastAgentState_;
    std::optional<fernhold::AgentUptime> lastAgentUptime_;
    fernhold::UptimeHistory::Hours lastRecordedHours_;
    fernhold::AlertSettings lastAlertSettings_;
    fernhold::ServerAlertOverride lastOverride_;
    std::optional<ServerEnvironment> lastEnvironment_;
    std::optional<fernhold::CostReport> lastCostReport_;
    std::optional<fernhold::CostEstimator> lastEstimator_;
    bool running_ = false;

    MetricRange range_;
    /// Bumped by every range change and every change of poller: metrics and memory of an
    /// earlier one never apply.
    std::uint64_t rangeEpoch_ = 0;
    /// Bumped by every range-keyed load and by stop(); 0 marks a poll load.
    std::uint64_t rangeTask_ = 0;
    /// Bumped by every round of server-keyed loads and by stop().
    std::uint64_t serverTask_ = 0;
    ServerLoads serverLoads_;

    std::optional<fernhold::ServerMetrics> metrics_;
    bool failed_ = false;
    std::vector<fernhold::MetricPoint> memory_;
    std::vector<fernhold::ServerAction> actions_;
    bool actionsLoaded_ = false;
    FirewallNames firewalls_;
    std::optional<fernhold::ActionSearch> powerHistory_;

    std::optional<fernhold::Instant> hover_;
    std::optional<QString> copied_;
    bool showsIP_ = false;
    std::optional<fernhold::PowerAction> confirming_;
    bool powering_ = false;
    std::optional<QString> powerMessage_;
};

}  // namespace corvane
