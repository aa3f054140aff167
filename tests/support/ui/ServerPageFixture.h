// A server page over real core objects: a poller over a fake provider client whose metrics reads
// the test lets through one by one, an agent store over a scripted agent client, an uptime store,
// a manual clock and the action hub.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/core/UptimeStore.h"
#include "corvane/detail/ServerPageModel.h"
#include "corvane/kit/AppActions.h"
#include "corvane/platform/IoPool.h"
#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/HetznerError.h"
#include "support/Waiting.h"
#include "support/core/AgentStoreWorld.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"
#include "support/ui/StandInDesktop.h"

namespace corvane::testing {

/// The page's model over stores the test owns; the test decides which poller a project has.
class StoresServerPageModel final : public ServerPageModel {
public:
    StoresServerPageModel(AgentStore& agents, UptimeStore& uptime, SettingsStore& settings,
                          AppActions& actions, std::shared_ptr<Clock> clock)
        : agents_(agents),
          uptime_(uptime),
          settings_(settings),
          actions_(actions),
          clock_(std::move(clock)) {
        connect(&agents_, &AgentStore::linksChanged, this, &ServerPageModel::changed);
        connect(&agents_, &AgentStore::statesChanged, this, &ServerPageModel::changed);
        connect(&agents_, &AgentStore::uptimeChanged, this, &ServerPageModel::changed);
        connect(&uptime_, &UptimeStore::changed, this, &ServerPageModel::changed);
        connect(&settings_, &SettingsStore::changed, this, &ServerPageModel::changed);
    }

    /// The project's poller from now on (none: null); each poller the project is given anew goes
    /// by a new number.
    void setPoller(const QUuid& project, ProjectPoller* poller) {
        Attached& attached = pollers_[project];
        if (attached.poller) {
            disconnect(attached.poller, nullptr, this, nullptr);
        }
        attached.poller = poller;
        attached.number = ++lastNumber_;
        if (poller != nullptr) {
            connect(poller, &ProjectPoller::changed, this, &ServerPageModel::changed);
        }
        Q_EMIT changed();
    }
    ProjectPoller* poller(const QUuid& project) const {
        auto it = pollers_.find(project);
        return it == pollers_.end() ? nullptr : it->second.poller.data();
    }

    std::optional<PolledServer> polled(const QUuid& project, std::int64_t server) const override {
        ++polledReads;
        ProjectPoller* from = poller(project);
        if (from == nullptr) {
            return std::nullopt;
        }
        return PolledServer::from(pollers_.at(project).number, from->access(), from->data(),
                                  server);
    }
    QFuture<Outcome<fernhold::ServerMetrics>> history(const QUuid& project, std::int64_t server,
                                                      std::chrono::seconds window) override {
        if (ProjectPoller* from = poller(project)) {
            return from->history(server, window);
        }
        return QtFuture::makeReadyFuture(Outcome<fernhold::ServerMetrics>(
            std::make_exception_ptr(fernhold::HetznerError::invalidResponse())));
    }
    QFuture<std::vector<fernhold::ServerAction>> recentActions(const QUuid& project,
                                                               std::int64_t server) override {
        if (ProjectPoller* from = poller(project)) {
            return from->recentActions(server);
        }
        return QtFuture::makeReadyFuture(std::vector<fernhold::ServerAction>{});
    }
    QFuture<FirewallNames> firewallNames(const QUuid& project) override {
        if (ProjectPoller* from = poller(project)) {
            return from->firewallNames();
        }
        return QtFuture::makeReadyFuture(FirewallNames{});
    }
    QFuture<std::optional<fernhold::ActionSearch>> powerHistory(const QUuid& project,
                                                                std::int64_t server) override {
        if (ProjectPoller* from = poller(project)) {
            return from->powerHistory(server);
        }
        return QtFuture::makeReadyFuture(std::optional<fernhold::ActionSearch>{});
    }
    /// Straight through the project's poller, as the monitor sends it (without its follow-ups).
    QFuture<Outcome<Done>> power(fernhold::PowerAction action, std::int64_t server,
                                 const QUuid& project) override {
        if (ProjectPoller* to = poller(project)) {
            return to->power(action, server);
        }
        return QtFuture::makeReadyFuture(
            Outcome<Done>(std::make_exception_ptr(fernhold::HetznerError::invalidResponse())));
    }

    std::optional<AgentLink> agentLink(const QUuid& project, std::int64_t server) const override {
        return agents_.link(project, server);
    }
    std::optional<AgentState> agentState(const QUuid& project, std::int64_t server) const override {
        return agents_.state(project, server);
    }
    std::optional<fernhold::AgentUptime> agentUptime(const QUuid& project,
                                                     std::int64_t server) const override {
        return agents_.uptime(project, server);
    }
    QFuture<std::optional<fernhold::AgentHistory>> agentHistory(const QUuid& project,
                                                                std::int64_t server,
                                                                fernhold::Instant since) override {
        return agents_.history(project, server, since);
    }
    fernhold::UptimeHistory::Hours recordedHours(std::int64_t server) const override {
        return uptime_.history().series(server);
    }
    fernhold::Instant now() const override { return clock_->now(); }

    fernhold::AlertSettings alertSettings(const Project& project) const override {
        return settings_.value().alertSettings(project.id, project.budget);
    }
    fernhold::ServerAlertOverride alertOverride(const QUuid& project,
                                                std::int64_t server) const override {
        return settings_.override(project, server);
    }
    std::optional<ServerEnvironment> environmentChoice(const QUuid& project,
                                                       std::int64_t server) const override {
        return settings_.environmentChoice(project, server);
    }
    void setEnvironment(const std::optional<ServerEnvironment>& environment, const QUuid& project,
                        std::int64_t server) override {
        settings_.setEnvironment(environment, project, server);
    }
    void openSettings(const SettingsPage& page) override {
        settings_.setRequestedPage(page);
        actions_.showSettings();
    }

    std::optional<fernhold::CostReport> costReport(const QUuid& project) const override {
        return project == costsProject_ ? costReport_ : std::nullopt;
    }
    fernhold::CostEstimator costEstimator(const QUuid&) const override { return estimator_; }
    /// The project's cost report and estimator from now on.
    void setCosts(const QUuid& project, std::optional<fernhold::CostReport> report,
                  fernhold::CostEstimator estimator) {
        costsProject_ = project;
        costReport_ = std::move(report);
        estimator_ = std::move(estimator);
        Q_EMIT changed();
    }
    QString consoleBase() const override { return QStringLiteral("https://console.example"); }

    QFuture<bool> openAddress(const QUrl& address) override { return desktop.open(address); }
    /// Where the page's addresses open.
    StandInDesktop desktop;

    /// How often the page asked for its server's polled record.
    mutable int polledReads = 0;

private:
    struct Attached {
        QPointer<ProjectPoller> poller;
        std::uint64_t number = 0;
    };

    AgentStore& agents_;
    UptimeStore& uptime_;
    SettingsStore& settings_;
    AppActions& actions_;
    std::shared_ptr<Clock> clock_;
    std::map<QUuid, Attached> pollers_;
    std::uint64_t lastNumber_ = 0;
    QUuid costsProject_;
    std::optional<fernhold::CostReport> costReport_;
    fernhold::CostEstimator estimator_{std::nullopt, fernhold::PriceKind::net, {}};
};

/// Answers the page's metrics reads in the order the test opens them: read n waits at gate n
/// while it is closed, then answers a "cpu" series whose one value is n (or fails when n is
/// among the failing). Reads beyond the gates pass at once. The script's state is shared with
/// the reads in flight, so that a read answered after the test ends touches nothing freed.
class MetricsScript {
public:
    static constexpr int gateCount = 8;

    explicit MetricsScript(FakeHetznerClient& client) : state_(std::make_shared<State>()) {
        client.setMetricsHandler([state = state_](const FakeHetznerClient::Call& call) {
            // A read counts as started only once its window is recorded: a test that sees it
            // started reads its window at once.
            int n = 0;
            {
                std::lock_guard lock(state->mutex);
                n = state->next;
                state->windows[n] =
                    std::chrono::duration_cast<std::chrono::seconds>(call.end - call.start);
                state->next = n + 1;
            }
            if (n < gateCount) {
                state->gates[static_cast<std::size_t>(n)].pass();
            }
            {
                std::lock_guard lock(state->mutex);
                if (state->failing.contains(n)) {
                    throw fernhold::TransportError(fernhold::TransportError::Kind::cannotConnect,
                                                   "offline");
                }
            }
            return cannedSeries("cpu", {static_cast<double>(n)}, call.end);
        });
    }
    ~MetricsScript() { openAll(); }

    /// Reads from n on wait until opened.
    void holdFrom(int first) {
        for (int n = first; n < gateCount; ++n) {
            state_->gates[static_cast<std::size_t>(n)].close();
        }
    }
    void open(int n) { state_->gates[static_cast<std::size_t>(n)].open(); }
    void openAll() {
        for (auto& gate : state_->gates) {
            gate.open();
        }
    }
    void fail(int n) {
        std::lock_guard lock(state_->mutex);
        state_->failing.insert(n);
    }
    /// How many reads wait at a gate still closed.
    int held() const {
        int reads = 0;
        for (const Gate& gate : state_->gates) {
            reads += gate.held();
        }
        return reads;
    }
    /// How many reads have begun.
    int started() const {
        std::lock_guard lock(state_->mutex);
        return state_->next;
    }
    /// The window read n asked for; -1 s before it began.
    std::chrono::seconds window(int n) const {
        std::lock_guard lock(state_->mutex);
        auto it = state_->windows.find(n);
        return it == state_->windows.end() ? std::chrono::seconds(-1) : it->second;
    }

    /// The read a metrics record came from.
    static int tag(const fernhold::ServerMetrics& metrics) {
        auto points = metrics.points("cpu");
        return points.empty() ? -1 : static_cast<int>(points.front().value);
    }

private:
    struct State {
        std::array<Gate, gateCount> gates;
        std::mutex mutex;
        int next = 0;  ///< reads begun, each with its window recorded
        std::set<int> failing;
        std::map<int, std::chrono::seconds> windows;
    };
    std::shared_ptr<State> state_;
};

/// One project with one server, its poller after a first poll, and the stores around it.
/// The server is off, so that the poller's own polls read no metrics of it: every metrics read
/// is the page's.
struct ServerPageWorld : AgentStoreWorld {
    static constexpr std::int64_t serverID = 42;

    UptimeStore uptime{folder};
    SettingsStore settings{defaults};
    AppActions actions;
    StoresServerPageModel model{agents, uptime, settings, actions, clock};
    Project project = agentWorldProject();
    fernhold::Server server = cannedServer(serverID, "web-1", fernhold::ServerStatus::off);
    std::shared_ptr<FakeHetznerClient> client = std::make_shared<FakeHetznerClient>();
    MetricsScript metrics{*client};
    std::shared_ptr<ProjectPoller> poller = makePoller(client);

    ServerPageWorld() { model.setPoller(project.id, poller.get()); }

    std::shared_ptr<ProjectPoller> makePoller(const std::shared_ptr<FakeHetznerClient>& over) {
        over->setServers({server});
        std::shared_ptr<fernhold::HetznerClient> control;
        if (project.access == fernhold::TokenAccess::readWrite) {
            control = std::make_shared<FakeHetznerClient>(fernhold::TokenAccess::readWrite);
        }
        auto made =
            std::make_shared<ProjectPoller>(project.id, project.access, over, control, clock);
        // Without a firewall list from the poll, the page's firewall names are a read of their own.
        over->fail(FakeHetznerClient::Endpoint::firewalls,
                   fernhold::TransportError(fernhold::TransportError::Kind::timedOut, "timed out"));
        pollOnce(*made);
        over->succeed(FakeHetznerClient::Endpoint::firewalls);
        return made;
    }

    /// One completed poll a minute after the last.
    void pollOnce(ProjectPoller& which) {
        clock->advance(std::chrono::minutes(1));
        PollContext context;
        context.now = clock->now();
        EXPECT_TRUE(await(which.refresh(context)));
    }
    void poll() { pollOnce(*poller); }
    /// A new token with this access: the project gets a new poller over the same client.
    void setAccess(fernhold::TokenAccess access) {
        project.access = access;
        std::shared_ptr<ProjectPoller> old = poller;
        poller = makePoller(client);
        model.setPoller(project.id, poller.get());
    }
    /// The provider's record of the server changes; a poll brings it.
    void update(fernhold::Server changed) {
        server = std::move(changed);
        client->setServers({server});
        poll();
    }

    /// The calls of the page's reads that the fakes hold back now: each keeps an I/O thread busy.
    int held() const {
        return client->held() + metrics.held() + agent->pairGate.held() +
               agent->snapshotGate.held() + agent->historyGate.held() +
               agent->containerHistoryGate.held();
    }

    /// Pairs the server's agent through the scripted client.
    void pair() {
        ASSERT_TRUE(await(agents.prepare(project.id, serverID, AgentAddress::publicIPv4,
                                         QStringLiteral("203.0.113.7"), 7311)));
        ASSERT_TRUE(await(agents.tryPair(project.id, serverID)));
        ASSERT_TRUE(agents.link(project.id, serverID)->isPaired());
    }
};

/// Waits until every task left on the I/O pool is a read `world` holds back and everything posted
/// to this thread has been delivered: by then each answer let through has been applied, and one
/// expected to change nothing has had its chance to. False when that took longer than `timeout`.
inline bool settle(const ServerPageWorld& world, std::chrono::milliseconds timeout = patience) {
    QDeadlineTimer deadline(timeout);
    detail::DeliveryCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const auto onlyHeld = [&] { return ioPool().activeThreadCount() <= world.held(); };
    bool idle = false;
    while (!idle && !deadline.hasExpired()) {
        if (!spinUntil(onlyHeld,
                       std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)))) {
            break;
        }
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        idle = counter.delivered == 0 && onlyHeld();
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return idle;
}

}  // namespace corvane::testing
