/*
 * Holds one server page's data and splits the model's single change signal into narrower ones. The
 * constructor binds the poller and records the model's answers as a baseline; modelChanged() later
 * reads them again, compares, stores and then emits. start() and stop() bracket the time on
 * screen. Loads capture counter values when they begin, and their callbacks compare these with the
 * present ones before storing anything: rangeEpoch_ and rangeTask_ guard the metrics and memory,
 * serverTask_ guards the actions, firewall names and power history.
 */
#include "corvane/detail/ServerPageState.h"

#include <utility>

#include "corvane/core/Outcome.h"
#include "corvane/core/ThenOn.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/PendingRefresh.h"

namespace corvane {

ServerPageState::ServerPageState(ServerPageModel& model, AppActions& actions, Project project,
                                 fernhold::Server server, MetricRange range, QObject* parent)
    : QObject(parent),
      model_(model),
      appActions_(actions),
      project_(std::move(project)),
      server_(std::move(server)),
      range_(range) {
    // Only a widget can be off screen. With another kind of parent, or none (qobject_cast gives
    // null for null), the state reads on every change.
    if (auto* view = qobject_cast<QWidget*>(parent)) {
        // The page reads while it is on screen, and once on showing after changes while hidden.
        refreshWhileShown(view, &model_, &ServerPageModel::changed, [this] { modelChanged(); });
    } else {
        connect(&model_, &ServerPageModel::changed, this, &ServerPageState::modelChanged);
    }
    // Takes the baseline for later comparisons. Nothing can be connected to this object's signals
    // yet, so no one is told of it; without the baseline the first modelChanged() would compare
    // against default values and report changes that never happened.
    followPoller();
    lastLink_ = model_.agentLink(project_.id, server_.id);
    lastAgentState_ = model_.agentState(project_.id, server_.id);
    lastAgentUptime_ = model_.agentUptime(project_.id, server_.id);
    lastRecordedHours_ = model_.recordedHours(server_.id);
    lastAlertSettings_ = model_.alertSettings(project_);
    lastOverride_ = model_.alertOverride(project_.id, server_.id);
    lastEnvironment_ = model_.environmentChoice(project_.id, server_.id);
    lastCostReport_ = model_.costReport(project_.id);
    lastEstimator_ = model_.costEstimator(project_.id);
}

ServerPageState::~ServerPageState() = default;

QString ServerPageState::serverKey() const {
    return QString::fromStdString(corvane::serverKey(project_.id, server_.id));
}

bool ServerPageState::canWrite() const {
    return access_.value_or(project_.access) == fernhold::TokenAccess::readWrite;
}

void ServerPageState::modelChanged() {
    // The poller goes first, so that listeners to the signals emitted further down already find
    // the new server() and volumes().
    followPoller();
    readAgent();
    const fernhold::UptimeHistory::Hours hours = model_.recordedHours(server_.id);
    if (hours != lastRecordedHours_) {
        lastRecordedHours_ = hours;
        Q_EMIT timelineChanged();
    }
    readSettings();
    readCosts();
}

void ServerPageState::readAgent() {
    std::optional<AgentLink> link = model_.agentLink(project_.id, server_.id);
    std::optional<AgentState> state = model_.agentState(project_.id, server_.id);
    std::optional<fernhold::AgentUptime> uptime = model_.agentUptime(project_.id, server_.id);
    // The stored copies serve this comparison alone: paired(), snapshot() and timeline() ask the
    // model itself.
    if (link == lastLink_ && state == lastAgentState_ && uptime == lastAgentUptime_) {
        return;
    }
    lastLink_ = std::move(link);
    lastAgentState_ = std::move(state);
    lastAgentUptime_ = std::move(uptime);
    Q_EMIT agentChanged();
    Q_EMIT timelineChanged();
}

void ServerPageState::readSettings() {
    fernhold::AlertSettings alerts = model_.alertSettings(project_);
    fernhold::ServerAlertOverride override = model_.alertOverride(project_.id, server_.id);
    std::optional<ServerEnvironment> environment =
        model_.environmentChoice(project_.id, server_.id);
    // One signal covers all three values, so a listener has to read again whichever of them it
    // shows.
    if (alerts == lastAlertSettings_ && override == lastOverride_ &&
        environment == lastEnvironment_) {
        return;
    }
    lastAlertSettings_ = std::move(alerts);
    lastOverride_ = std::move(override);
    lastEnvironment_ = environment;
    Q_EMIT settingsChanged();
}

void ServerPageState::readCosts() {
    std::optional<fernhold::CostReport> report = model_.costReport(project_.id);
    fernhold::CostEstimator estimator = model_.costEstimator(project_.id);
    // The facts grid works out a server's price from the report and the estimator together, so a
    // difference in either one has to be told, even when the other is equal.
    if (report == lastCostReport_ && estimator == lastEstimator_) {
        return;
    }
    lastCostReport_ = std::move(report);
    lastEstimator_ = std::move(estimator);
    Q_EMIT costsChanged();
}

// ---- The poller ----

void ServerPageState::followPoller() {
    std::optional<PolledServer> polled = model_.polled(project_.id, server_.id);
    const std::optional<std::uint64_t> current =
        polled ? std::optional(polled->poller) : std::nullopt;
    // poller_ starts out empty, so for a project without a poller the first call finds both sides
    // equal; everBound_ still sends it through bindPoller(). When poller 3 then appears, it counts
    // as a replacement and the loads start. Later calls rebind on any difference, such as 3 to
    // none or 3 to 4.
    if (current != poller_ || !everBound_) {
        bindPoller(std::move(polled));
    } else if (polled) {
        pollerChanged(std::move(*polled));
    }
}

void ServerPageState::bindPoller(std::optional<PolledServer> polled) {
    // Read before the flag is set: the first binding, made in the constructor, bumps no counter
    // and starts no load, since start() will do that.
    const bool replaced = everBound_;
    everBound_ = true;
    poller_ = polled ? std::optional(polled->poller) : std::nullopt;
    // The epoch is bumped here rather than rangeTask_, because poll loads carry task 0 and only a
    // new epoch keeps their answers out.
    if (replaced) {
        // Whatever the old poller still delivers is of no interest now.
        ++rangeEpoch_;
        ++serverTask_;
    }
    // poller_ is already empty at this point, so loadMetrics() and loadServer() return at once
    // until another poller is bound.
    if (!polled) {
        access_.reset();
        volumes_.clear();
        return;  // the panel leaves the page; until then it keeps what it has
    }
    access_ = polled->access;
    // Stored together with the data, so that the next change signal does not take this same poll
    // for a newly completed one.
    lastUpdated_ = polled->lastUpdated;
    volumes_ = std::move(polled->volumes);
    takeServer(std::move(polled->server));
    if (replaced) {
        Q_EMIT projectDataChanged();
        Q_EMIT powerStateChanged();  // a new token may allow more or less
        // The old poller's answers were shut out above, so a page on screen has to ask the new one
        // for everything again.
        if (running_) {
            start();
        }
    }
}

void ServerPageState::pollerChanged(PolledServer polled) {
    takeServer(std::move(polled.server));
    // The model's signal also fires for agents, settings and costs. An equal time means no poll
    // has completed since, so the volumes stay and no metrics are requested.
    if (polled.lastUpdated == lastUpdated_) {
        return;
    }
    lastUpdated_ = polled.lastUpdated;
    volumes_ = std::move(polled.volumes);
    Q_EMIT projectDataChanged();
    Q_EMIT timelineChanged();
    // Only the hour follows the polls; longer ranges keep what was loaded when they were chosen.
    if (running_ && range_ == MetricRange::hour) {
        // A poll load leaves rangeTask_ alone, so a load begun by start() or a range change and
        // still in flight can apply as well.
        loadMetrics(false);
    }
}

void ServerPageState::takeServer(std::optional<fernhold::Server> polled) {
    // Gone from the list: the panel returns to the list; the page keeps the last record meanwhile.
    if (polled && *polled != server_) {
        server_ = std::move(*polled);
        Q_EMIT serverChanged();
        Q_EMIT timelineChanged();
    }
}

// ---- Loads ----

void ServerPageState::start() {
    // bindPoller() also calls this while the page is already running. That is harmless to the
    // order of answers, because both loads take new task numbers.
    running_ = true;
    loadMetrics(true);
    loadServer();
}

void ServerPageState::stop() {
    running_ = false;
    // Raising the numbers without starting a load leaves the callbacks in flight with outdated
    // ones. rangeEpoch_ stays as it is, which is why poll loads still pass current().
    ++rangeTask_;
    ++serverTask_;
}

void ServerPageState::setRange(MetricRange range) {
    if (range == range_) {
        return;
    }
    range_ = range;
    // Bumped even while the page is not running: a poll load for the old range may still be in
    // flight, and its answer must not appear under the new range.
    ++rangeEpoch_;
    appActions_.setChartRange(range);
    Q_EMIT rangeChanged();
    if (running_) {
        loadMetrics(true);
    }
}

bool ServerPageState::current(std::uint64_t epoch, std::uint64_t task) const {
    // With rangeEpoch_ at 2 and rangeTask_ at 5, the pairs (2, 5) and (2, 0) pass; (2, 4) was
    // superseded, and (1, 0) belongs to an earlier range or poller.
    return epoch == rangeEpoch_ && (task == 0 || task == rangeTask_);
}

void ServerPageState::loadMetrics(bool rangeKeyed) {
    if (!poller_) {
        return;
    }
    const std::uint64_t epoch = rangeEpoch_;
    // Incrementing before reading makes the first range-keyed task 1, so it cannot be mistaken for
    // the 0 of a poll load.
    const std::uint64_t task = rangeKeyed ? ++rangeTask_ : 0;
    // Memory gets the same two numbers as the metrics, so one range change or restart outdates
    // both requests.
    loadMemory(epoch, task);
    thenOn(this, model_.history(project_.id, server_.id, window(range_)),
           [this, epoch, task](Outcome<fernhold::ServerMetrics> outcome) {
               if (!current(epoch, task)) {
                   return;
               }
               if (outcome.ok()) {
                   metrics_ = std::move(outcome).take();
                   failed_ = false;
               } else {
                   // Metrics from an earlier answer stay in place; only the flag tells that the
                   // latest load failed.
                   failed_ = true;
                   if (!metrics_) {
                       // An empty record lets the charts leave their loading state.
                       const fernhold::Instant now = model_.now();
                       metrics_ = fernhold::ServerMetrics{now, now, 0, {}};
                   }
               }
               Q_EMIT metricsChanged();
           });
}

void ServerPageState::loadMemory(std::uint64_t epoch, std::uint64_t task) {
    if (!paired()) {
        return;
    }
    // Worked out once and captured, so the answer is cut at the very bound the request carried,
    // however long it took to arrive.
    const fernhold::Instant since = model_.now() - window(range_);
    thenOn(this, model_.agentHistory(project_.id, server_.id, since),
           [this, epoch, task, since](std::optional<fernhold::AgentHistory> history) {
               if (!current(epoch, task) || !history) {
                   return;  // a failed read keeps the samples shown
               }
               std::vector<fernhold::MetricPoint> points;
               points.reserve(history->samples.size());
               for (const auto& sample : history->samples) {
                   if (sample.t >= since) {
                       // Samples hold a fraction and memory() gives percent: 0.42 becomes 42.
                       points.push_back({sample.t, sample.memory * 100});
                   }
               }
               memory_ = std::move(points);
               Q_EMIT memoryChanged();
           });
}

void ServerPageState::loadServer() {
    if (!poller_) {
        return;
    }
    // The three requests share one number, and the holding area is emptied so that answers of
    // different rounds never mix. The values already applied stay visible until their replacements
    // come.
    const std::uint64_t task = ++serverTask_;
    serverLoads_ = {};
    thenOn(this, model_.recentActions(project_.id, server_.id),
           [this, task](std::vector<fernhold::ServerAction> actions) {
               if (task == serverTask_) {
                   serverLoads_.actions = std::move(actions);
                   applyServerLoads();
               }
           });
    thenOn(this, model_.firewallNames(project_.id), [this, task](FirewallNames names) {
        if (task == serverTask_) {
            serverLoads_.firewalls = std::move(names);
            applyServerLoads();
        }
    });
    thenOn(this, model_.powerHistory(project_.id, server_.id),
           [this, task](std::optional<fernhold::ActionSearch> history) {
               if (task == serverTask_) {
                   serverLoads_.powerHistory = std::move(history);
                   applyServerLoads();
               }
           });
}

void ServerPageState::applyServerLoads() {
    ServerLoads& loads = serverLoads_;
    // `applied` is the stage reached, from 0 to 3, and every arriving answer runs through all the
    // steps. If the firewall names come first, the stage is 0 and they wait; when the actions
    // arrive, the same call applies both and ends at 2, leaving the power history for its own
    // answer.
    if (loads.applied == 0 && loads.actions) {
        actions_ = std::move(*loads.actions);
        actionsLoaded_ = true;
        loads.applied = 1;
        Q_EMIT actionsChanged();
    }
    if (loads.applied == 1 && loads.firewalls) {
        firewalls_ = std::move(*loads.firewalls);
        loads.applied = 2;
        Q_EMIT firewallsChanged();
    }
    // The outer optional tells that the answer has arrived, the inner one whether it holds a
    // history. A failed load therefore still completes the round, and it clears the history kept
    // before.
    if (loads.applied == 2 && loads.powerHistory) {
        powerHistory_ = std::move(*loads.powerHistory);
        loads.applied = 3;
        Q_EMIT powerHistoryChanged();
        Q_EMIT timelineChanged();
    }
}

// ---- Read from the core ----

fernhold::ServerAlertOverride ServerPageState::alertOverride() const {
    return model_.alertOverride(project_.id, server_.id);
}

std::optional<ServerEnvironment> ServerPageState::environmentChoice() const {
    return model_.environmentChoice(project_.id, server_.id);
}

std::optional<AgentLink> ServerPageState::agentLink() const {
    return model_.agentLink(project_.id, server_.id);
}

bool ServerPageState::paired() const {
    std::optional<AgentLink> link = agentLink();
    return link && link->isPaired();
}

std::optional<fernhold::AgentSnapshot> ServerPageState::snapshot() const {
    std::optional<AgentState> state = model_.agentState(project_.id, server_.id);
    if (!state) {
        return std::nullopt;
    }
    return state->snapshot;
}

std::vector<ServerTab> ServerPageState::tabsFor(
    const std::optional<fernhold::AgentSnapshot>& snapshot) {
    std::vector<ServerTab> tabs{ServerTab::overview};
    if (snapshot && snapshot->docker) {
        tabs.push_back(ServerTab::docker);
    }
    tabs.push_back(ServerTab::details);
    return tabs;
}

fernhold::UptimeTimeline ServerPageState::timeline() const {
    // Used while there is no power history. Completeness is passed as false along with it, so that
    // a missing history is not presented as a full one without any actions.
    static const std::vector<fernhold::ServerAction> none;
    return fernhold::UptimeTimeline(
        server_.created, server_.status, model_.recordedHours(server_.id),
        model_.agentUptime(project_.id, server_.id), powerHistory_ ? powerHistory_->actions : none,
        powerHistory_ ? powerHistory_->complete : false, model_.now());
}

// ---- Shared piece state ----

void ServerPageState::setHover(std::optional<fernhold::Instant> hover) {
    // Like the setters below, this stores and emits only on a difference, which also ends the loop
    // when a slot of the signal sets the same value again.
    if (hover_ != hover) {
        hover_ = hover;
        Q_EMIT hoverChanged();
    }
}

void ServerPageState::setCopied(std::optional<QString> copied) {
    if (copied_ != copied) {
        copied_ = std::move(copied);
        Q_EMIT copiedChanged();
    }
}

void ServerPageState::setShowsIP(bool shows) {
    if (showsIP_ != shows) {
        showsIP_ = shows;
        Q_EMIT showsIPChanged();
    }
}

void ServerPageState::setConfirming(std::optional<fernhold::PowerAction> action) {
    // The question, the sending flag and the message share powerStateChanged(), so a listener
    // reads all of them again whichever one moved.
    if (confirming_ != action) {
        confirming_ = action;
        Q_EMIT powerStateChanged();
    }
}

void ServerPageState::setPowering(bool powering) {
    if (powering_ != powering) {
        powering_ = powering;
        Q_EMIT powerStateChanged();
    }
}

void ServerPageState::setPowerMessage(std::optional<QString> message) {
    if (powerMessage_ != message) {
        powerMessage_ = std::move(message);
        Q_EMIT powerStateChanged();
    }
}

}  // namespace corvane
