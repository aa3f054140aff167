#include "corvane/core/ProjectPoller.h"

#include <QCollator>

#include <malloc.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <set>
#include <type_traits>

#include "fernhold/client/CurlTransport.h"
#include "fernhold/client/HetznerAPI.h"
#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/Inventory.h"
#include "fernhold/engine/PollSnapshot.h"
#include "fernhold/engine/RuleEngine.h"
#include "fernhold/engine/RuleKind.h"
#include "fernhold/support/Calendar.h"

namespace corvane {

using fernhold::AlertEvent;
using fernhold::Instant;
using fernhold::ServerAction;
using fernhold::ServerMetrics;
using std::chrono::seconds;

using MetricsByServer = std::map<std::int64_t, ServerMetrics>;
using FirewallNames = std::map<std::int64_t, std::string>;

struct RefreshResult {
    /// The new state; null when the server list could not be read.
    std::shared_ptr<ProjectData> data;
    /// Why the server list could not be read.
    std::exception_ptr error;
    /// The client's reading after the failed read.
    std::optional<fernhold::RateLimit> rateLimit;
    std::vector<AlertEvent> events;
    /// Whether this poll read the firewall list (and so wrote `firewallNames` itself).
    bool firewallsRead = false;
};

namespace {

constexpr seconds metricsWindow{3'600};
constexpr int metricsStep = 60;
constexpr seconds actionsInterval{300};
constexpr seconds baselineInterval{3'600};
constexpr seconds baselineWindow{604'800};
constexpr seconds resourcesInterval{300};
constexpr seconds snoozeLength{86'400};
constexpr seconds powerHistoryWindow{2'678'400};
constexpr int powerHistoryPages = 10;
constexpr int recentActionsLimit = 10;

const std::vector<fernhold::MetricType> allTypes(fernhold::allMetricTypes.begin(),
                                                 fernhold::allMetricTypes.end());

template <class T>
std::optional<T> valueOrNothing(Outcome<T>&& outcome) {
    if (!outcome.ok()) {
        return std::nullopt;
    }
    return std::move(outcome).take();
}

/// True when the timestamp is absent or lies more than `interval` before now.
bool pollerIsDue(const std::optional<Instant>& since, Instant now, seconds interval) {
    return !since || now - *since > interval;
}

/// Stable order by name as a file browser sorts: case-insensitive, digit runs by value.
template <class T>
std::vector<T> sortedByName(std::vector<T> items) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const T& item : items) {
        keys.push_back(collator.sortKey(QString::fromStdString(item.name)));
    }
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order) {
        sorted.push_back(std::move(items[index]));
    }
    return sorted;
}

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n % 2 == 1) {
        return values[n / 2];
    }
    return (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::set<std::int64_t> notRunning(const std::vector<fernhold::Server>& servers) {
    std::set<std::int64_t> ids;
    for (const auto& server : servers) {
        if (server.status != fernhold::ServerStatus::running) {
            ids.insert(server.id);
        }
    }
    return ids;
}

FirewallNames namesOf(const std::vector<fernhold::Firewall>& firewalls) {
    FirewallNames names;
    for (const auto& firewall : firewalls) {
        names.emplace(firewall.id, firewall.name);  // the first of an id keeps its name
    }
    return names;
}

/// The state a poll starts from: everything but the metrics, which each poll replaces whole.
ProjectData carriedOver(const ProjectData& previous) {
    ProjectData work;
    work.lastUpdated = previous.lastUpdated;
    work.rateLimit = previous.rateLimit;
    work.alerts = previous.alerts;
    work.actions = previous.actions;
    work.actionsFetched = previous.actionsFetched;
    work.volumes = previous.volumes;
    work.detachedSince = previous.detachedSince;
    work.primaryIPs = previous.primaryIPs;
    work.floatingIPs = previous.floatingIPs;
    work.loadBalancers = previous.loadBalancers;
    work.resourcesFetched = previous.resourcesFetched;
    work.firewalls = previous.firewalls;
    work.firewallNames = previous.firewallNames;
    work.iopsBaseline = previous.iopsBaseline;
    work.baselineFetched = previous.baselineFetched;
    return work;
}

/// The value of a read started on the pool, once it is done, moved out of its future (which is
/// spent then). Waiting on a read that no thread has started yet runs it in the waiting thread, so
/// a poll that waits never starves the pool.
template <class T>
T awaited(QFuture<T>& read) {
    static_assert(std::is_nothrow_move_constructible_v<T>, "takeResult() would copy the value");
    read.waitForFinished();
    return read.takeResult();
}

/// One metrics read per running server, their requests sent together; a failed read leaves its
/// server out.
MetricsByServer fetchMetrics(const std::shared_ptr<fernhold::HetznerClient>& client,
                             const std::vector<fernhold::Server>& servers, Instant start,
                             Instant end, std::optional<int> step,
                             const std::vector<fernhold::MetricType>& types) {
    std::vector<std::int64_t> running;
    for (const auto& server : servers) {
        if (server.status == fernhold::ServerStatus::running) {
            running.push_back(server.id);
        }
    }
    MetricsByServer result;
    if (running.empty()) {
        return result;
    }
    for (auto& read : client->metricsOf(running, types, start, end, step)) {
        if (read.metrics) {
            result.insert_or_assign(read.server, std::move(*read.metrics));
        }
    }
    return result;
}

template <class T>
using Read = QFuture<Outcome<std::vector<T>>>;

/// The five resource lists, read at once.
struct ResourceReads {
    Read<fernhold::Volume> volumes;
    Read<fernhold::PrimaryIP> primaryIPs;
    Read<fernhold::FloatingIP> floatingIPs;
    Read<fernhold::LoadBalancer> loadBalancers;
    Read<fernhold::Firewall> firewalls;
};

ResourceReads startResourceReads(const std::shared_ptr<fernhold::HetznerClient>& client) {
    return {runBlocking([client] { return client->volumes(); }),
            runBlocking([client] { return client->primaryIPs(); }),
            runBlocking([client] { return client->floatingIPs(); }),
            runBlocking([client] { return client->loadBalancers(); }),
            runBlocking([client] { return client->firewalls(); })};
}

/// Takes the resource lists into the working state in a fixed order, each as it arrives; a failed
/// read leaves its field as it was. True when the firewall list was read.
bool applyResources(const std::shared_ptr<fernhold::HetznerClient>& client, ProjectData& work,
                    ResourceReads& reads, Instant now) {
    if (auto volumes = valueOrNothing(awaited(reads.volumes))) {
        work.volumes = sortedByName(std::move(*volumes));
        const bool unattached = std::any_of(work.volumes.begin(), work.volumes.end(),
                                            [](const auto& v) { return !v.server; });
        if (unattached) {
            try {
                std::map<std::int64_t, Instant> detached;
                for (const auto& action : client->recentVolumeActions()) {
                    if (action.command != "detach_volume") {
                        continue;
                    }
                    for (const auto& resource : action.resources) {
                        if (resource.type == "volume") {
                            detached.emplace(resource.id, action.started);  // newest first
                        }
                    }
                }
                work.detachedSince = std::move(detached);
            } catch (...) {
                // The detach times stay as they were.
            }
        }
    }
    if (auto ips = valueOrNothing(awaited(reads.primaryIPs))) {
        work.primaryIPs = std::move(*ips);
    }
    if (auto ips = valueOrNothing(awaited(reads.floatingIPs))) {
        work.floatingIPs = std::move(*ips);
    }
    if (auto balancers = valueOrNothing(awaited(reads.loadBalancers))) {
        work.loadBalancers = std::move(*balancers);
    }
    auto firewalls = valueOrNothing(awaited(reads.firewalls));
    if (firewalls) {
        work.firewalls = std::move(*firewalls);
        work.firewallNames = namesOf(work.firewalls);
    }
    work.resourcesFetched = now;
    return firewalls.has_value();
}

/// Which of the reads beside the server list and the metrics a poll makes.
struct PollDue {
    bool actions = false;
    bool baseline = false;
    bool resources = false;
};

/// The recent actions after a change of which servers run, or every five minutes; the week's
/// disk baseline hourly while the disk rule is on; the resource lists every five minutes.
PollDue dueReads(const ProjectData& previous, const ProjectData& work, const PollContext& context) {
    const Instant now = context.now;
    PollDue due;
    due.actions =
        (!previous.servers.empty() && notRunning(previous.servers) != notRunning(work.servers)) ||
        pollerIsDue(work.actionsFetched, now, actionsInterval);
    due.baseline = context.alertSettings.rule(fernhold::RuleKind::diskIO).has_value() &&
                   pollerIsDue(work.baselineFetched, now, baselineInterval);
    due.resources = pollerIsDue(work.resourcesFetched, now, resourcesInterval);
    return due;
}

/// The reads of a poll that run while it reads the metrics.
struct PollReads {
    std::optional<Read<ServerAction>> actions;
    std::optional<ResourceReads> resources;
    std::optional<QFuture<MetricsByServer>> baseline;
};

PollReads startDueReads(const std::shared_ptr<fernhold::HetznerClient>& client, const PollDue& due,
                        const std::vector<fernhold::Server>& servers, Instant now) {
    PollReads reads;
    if (due.actions) {
        reads.actions = runBlocking([client] { return client->recentServerActions(1); });
    }
    if (due.resources) {
        reads.resources = startResourceReads(client);
    }
    if (due.baseline) {
        reads.baseline = QtConcurrent::run(&ioPool(), [client, servers, now] {
            return fetchMetrics(client, servers, now - baselineWindow, now, std::nullopt,
                                {fernhold::MetricType::disk});
        });
    }
    return reads;
}

/// Takes the recent actions; a failed read keeps the previous ones.
void applyActions(ProjectData& work, Read<ServerAction>& read, Instant now) {
    if (auto actions = valueOrNothing(awaited(read))) {
        work.actions = std::move(*actions);
        work.actionsFetched = now;
    }
}

/// Each server's median total IOPS over the week.
void applyBaseline(ProjectData& work, QFuture<MetricsByServer>& read, Instant now) {
    std::map<std::int64_t, double> baselines;
    for (const auto& [id, series] : awaited(read)) {
        std::vector<double> values;
        for (const auto& point : series.totalIOPS()) {
            values.push_back(point.value);
        }
        if (auto value = median(std::move(values))) {
            baselines.emplace(id, *value);
        }
    }
    work.iopsBaseline = std::move(baselines);
    work.baselineFetched = now;
}

/// The month's forecast of the project's costs, without a price list none.
std::optional<fernhold::Decimal> forecastOf(const ProjectData& work, const PollContext& context) {
    if (!context.pricing) {
        return std::nullopt;
    }
    fernhold::CostEstimator estimator(context.pricing, context.priceKind, context.serverPrices,
                                      fernhold::Calendar::utc());
    fernhold::Inventory inventory{work.servers,     work.volumes,       work.primaryIPs,
                                  work.floatingIPs, work.loadBalancers, {}};
    return estimator.estimate(inventory, context.now).forecast();
}

/// Runs the rule engine over the poll's state and keeps its new alert state. The large fields
/// travel into the snapshot and back rather than being copied.
std::vector<AlertEvent> evaluateRules(ProjectData& work, fernhold::PollSnapshot& snapshot,
                                      PollContext& context, const fernhold::Calendar& calendar) {
    snapshot.time = context.now;
    snapshot.servers = std::move(work.servers);
    snapshot.metrics = std::move(work.metrics);
    snapshot.iopsBaseline = std::move(work.iopsBaseline);
    snapshot.actions = std::move(work.actions);
    snapshot.agents = std::move(context.agents);
    fernhold::RuleEngine engine(std::move(context.alertSettings), calendar);
    auto evaluation = engine.evaluate(snapshot, work.alerts);
    work.servers = std::move(snapshot.servers);
    work.metrics = std::move(snapshot.metrics);
    work.iopsBaseline = std::move(snapshot.iopsBaseline);
    work.actions = std::move(snapshot.actions);
    work.alerts = std::move(evaluation.state);
    return std::move(evaluation.events);
}

/// One whole poll. Runs as one task on the I/O pool: it reads the server list, starts every read
/// that is due at once, reads the metrics, takes the answers, and runs the rule engine.
RefreshResult refreshOnPool(const std::shared_ptr<fernhold::HetznerClient>& client,
                            std::shared_ptr<const ProjectData> previous, PollContext context,
                            const fernhold::Calendar& calendar) {
    RefreshResult result;
    std::vector<fernhold::Server> servers;
    try {
        servers = client->servers(fernhold::HetznerClient::allPages);
    } catch (...) {
        result.error = std::current_exception();
        result.rateLimit = client->rateLimit();
        return result;
    }

    const Instant now = context.now;
    auto work = std::make_shared<ProjectData>(carriedOver(*previous));
    ProjectData& w = *work;
    w.servers = sortedByName(std::move(servers));

    // Start everything that is due before waiting for anything.
    const PollDue due = dueReads(*previous, w, context);
    previous.reset();
    PollReads reads = startDueReads(client, due, w.servers, now);
    w.metrics = fetchMetrics(client, w.servers, now - metricsWindow, now, metricsStep, allTypes);
    if (reads.actions) {
        applyActions(w, *reads.actions, now);
    }
    if (reads.baseline) {
        applyBaseline(w, *reads.baseline, now);
    }

    fernhold::PollSnapshot snapshot;
    if (reads.resources) {
        result.firewallsRead = applyResources(client, w, *reads.resources, now);
        snapshot.costForecast = forecastOf(w, context);
        snapshot.volumes = w.volumes;
        snapshot.firewalls = w.firewalls;
    }
    result.events = evaluateRules(w, snapshot, context, calendar);
    w.lastUpdated = now;
    w.rateLimit = client->rateLimit();
    result.data = std::move(work);
    return result;
}

/// The one transport of every provider client of the process: all projects' requests share its
/// few connections to the API host (one over HTTP/2). It lives while a client uses it.
std::shared_ptr<fernhold::CurlTransport> providerTransport() {
    static std::mutex mutex;
    static std::weak_ptr<fernhold::CurlTransport> shared;
    std::lock_guard lock(mutex);
    auto transport = shared.lock();
    if (!transport) {
        transport = std::make_shared<fernhold::CurlTransport>();
        shared = transport;
    }
    return transport;
}

std::shared_ptr<fernhold::HetznerClient> makeClient(const std::string& token,
                                                    fernhold::TokenAccess access) {
    return std::make_shared<fernhold::HetznerClient>(fernhold::HetznerAPI::cloud, token, access,
                                                     providerTransport());
}

}  // namespace

ProjectPoller::ProjectPoller(QUuid projectID, const std::string& token,
                             fernhold::TokenAccess access, QObject* parent)
    : ProjectPoller(projectID, access, makeClient(token, fernhold::TokenAccess::readOnly),
                    access == fernhold::TokenAccess::readWrite
                        ? makeClient(token, fernhold::TokenAccess::readWrite)
                        : nullptr,
                    SystemClock::shared(), parent) {}

ProjectPoller::ProjectPoller(QUuid projectID, fernhold::TokenAccess access,
                             std::shared_ptr<fernhold::HetznerClient> client,
                             std::shared_ptr<fernhold::HetznerClient> controlClient,
                             std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent),
      projectID_(projectID),
      access_(access),
      client_(std::move(client)),
      controlClient_(std::move(controlClient)),
      clock_(std::move(clock)),
      data_(std::make_shared<ProjectData>()) {}

ProjectPoller::~ProjectPoller() = default;

ProjectData& ProjectPoller::mutableData() {
    if (data_.use_count() != 1) {
        data_ = std::make_shared<ProjectData>(*data_);
    }
    return *data_;
}

QFuture<std::vector<AlertEvent>> ProjectPoller::refresh(PollContext context) {
    if (isLoading_) {
        return QtFuture::makeReadyFuture(std::vector<AlertEvent>{});
    }
    isLoading_ = true;
    snoozesDuringRefresh_.clear();
    Q_EMIT loadingChanged();
    auto cycle = QtConcurrent::run(
        &ioPool(),
        [client = client_, previous = std::shared_ptr<const ProjectData>(data_),
         context = std::move(context), calendar = fernhold::Calendar::current()]() mutable {
            return refreshOnPool(client, std::move(previous), std::move(context), calendar);
        });
    return thenOn(this, cycle, [this](RefreshResult result) {
        auto events = std::move(result.events);
        finishRefresh(std::move(result));
        return events;
    });
}

void ProjectPoller::finishRefresh(RefreshResult&& result) {
    if (result.data) {
        ProjectData& fresh = *result.data;
        // What the user did while the poll ran wins over the state the poll started from.
        for (const auto& [id, until] : snoozesDuringRefresh_) {
            fresh.alerts.snooze(id, until);
        }
        if (!result.firewallsRead) {
            fresh.firewallNames = data_->firewallNames;
        }
        auto previous = std::exchange(data_, std::move(result.data));
        if (previous.use_count() == 1) {
            // Freeing a large project's old state is the bulk of the work left here: do it on
            // the pool.
            ioPool().start([previous = std::move(previous)]() mutable {
                previous.reset();
                // Hand the pages the old state held back to the system: between polls the
                // allocator would otherwise keep them all.
                malloc_trim(0);
            });
        }
        problem_.reset();
    } else {
        if (data_->rateLimit != result.rateLimit) {
            mutableData().rateLimit = result.rateLimit;
        }
        problem_ = describe(result.error);
    }
    snoozesDuringRefresh_.clear();
    isLoading_ = false;
    Q_EMIT loadingChanged();
    Q_EMIT changed();
}

void ProjectPoller::snooze(const std::string& alertID) {
    const Instant until = clock_->now() + snoozeLength;
    mutableData().alerts.snooze(alertID, until);
    if (isLoading_) {
        snoozesDuringRefresh_.emplace_back(alertID, until);
    }
    Q_EMIT changed();
}

std::vector<fernhold::FiringAlert> ProjectPoller::visibleAlerts() const {
    const Instant now = clock_->now();
    std::vector<fernhold::FiringAlert> visible;
    for (auto& alert : data_->alerts.firing()) {
        if (!data_->alerts.isSnoozed(alert.id, now)) {
            visible.push_back(std::move(alert));
        }
    }
    return visible;
}

QFuture<Outcome<Done>> ProjectPoller::power(fernhold::PowerAction action, std::int64_t server) {
    if (!controlClient_) {
        return QtFuture::makeReadyFuture(Outcome<Done>(std::make_exception_ptr(
            fernhold::HetznerError::writeNotAllowed(fernhold::path(action, server)))));
    }
    return runBlocking(
        [control = controlClient_, action, server] { control->power(action, server); });
}

int ProjectPoller::historyStep(seconds window) {
    return static_cast<int>(std::max<std::int64_t>(60, window.count() / 120));
}

QFuture<Outcome<ServerMetrics>> ProjectPoller::history(std::int64_t server, seconds window) {
    const Instant now = clock_->now();
    const int step = historyStep(window);
    return runBlocking([client = client_, server, now, window, step] {
        return client->metrics(server, allTypes, now - window, now, step);
    });
}

QFuture<std::optional<fernhold::ActionSearch>> ProjectPoller::powerHistory(std::int64_t server) {
    const Instant since = clock_->now() - powerHistoryWindow;
    return runBlocking([client = client_, server, since] {
               return client->actions(server, since, powerHistoryPages);
           })
        .then([](Outcome<fernhold::ActionSearch> read) { return valueOrNothing(std::move(read)); });
}

QFuture<std::vector<ServerAction>> ProjectPoller::recentActions(std::int64_t server) {
    auto read = runBlocking(
        [client = client_, server] { return client->actions(server, recentActionsLimit); });
    return thenOn(this, read, [this, server](Outcome<std::vector<ServerAction>> outcome) {
        if (outcome.ok()) {
            return std::move(outcome).take();
        }
        std::vector<ServerAction> polled;
        for (const auto& action : data_->actions) {
            if (action.targets(server)) {
                polled.push_back(action);
            }
        }
        return polled;
    });
}

QFuture<FirewallNames> ProjectPoller::firewallNames() {
    if (data_->firewallNames) {
        return QtFuture::makeReadyFuture(*data_->firewallNames);
    }
    auto read = runBlocking([client = client_] { return client->firewalls(); });
    return thenOn(this, read, [this](Outcome<std::vector<fernhold::Firewall>> outcome) {
        if (!outcome.ok()) {
            return FirewallNames{};
        }
        FirewallNames names = namesOf(outcome.value());
        if (data_->firewallNames != names) {
            mutableData().firewallNames = names;
            Q_EMIT changed();
        }
        return names;
    });
}

QString ProjectPoller::describe(const std::exception_ptr& error) {
    const QString unreachable =
        QStringLiteral("Could not reach Hetzner. Retrying at the next poll.");
    const QString tokenRejected = QStringLiteral(
        "Hetzner rejected the token. It may have been deleted in the Hetzner Console.");
    if (!error) {
        return unreachable;
    }
    try {
        std::rethrow_exception(error);
    } catch (const fernhold::HetznerError& e) {
        using Kind = fernhold::HetznerError::Kind;
        if (e.kind() == Kind::api) {
            const int status = e.status().value_or(0);
            if (status == 401) {
                return tokenRejected;
            }
            // Both values in one arg() call, so that a "%1" inside the code stays as it is.
            return QStringLiteral("Hetzner answered with an error (HTTP %1, %2).")
                .arg(QString::number(status), QString::fromStdString(e.code().value_or("")));
        }
        if (e.kind() == Kind::rateLimited) {
            QString when = QStringLiteral("a minute");
            if (auto reset = e.resetAt()) {
                when = localShortTime(*reset);
            }
            return QStringLiteral("Hetzner rate limit reached. Retrying after %1.").arg(when);
        }
        return unreachable;
    } catch (const fernhold::InvalidTokenError&) {
        // A stored token that could never be sent: the token is at fault, not the network.
        return tokenRejected;
    } catch (...) {
        return unreachable;
    }
}

}  // namespace corvane
