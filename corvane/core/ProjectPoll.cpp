#include "corvane/core/ProjectPoll.h"

#include <QCollator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include "corvane/core/ProjectPollReads.h"
#include "fernhold/client/HetznerClient.h"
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

namespace {

constexpr seconds metricsWindow{3'600};
constexpr int metricsStep = 60;
constexpr seconds baselineInterval{3'600};
constexpr seconds baselineWindow{604'800};

const std::vector<fernhold::MetricType> allTypes(fernhold::allMetricTypes.begin(),
                                                 fernhold::allMetricTypes.end());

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

/// The state a poll starts from: everything but the server list and the metrics, which each poll
/// replaces whole. The binding names every field of ProjectData in declaration order, so a field
/// added there stops the build until it is named here too, and carried over.
ProjectData carriedOver(const ProjectData& previous) {
    const auto& [servers, metrics, lastUpdated, rateLimit, alerts, actions, actionsFetched, volumes,
                 detachedSince, primaryIPs, floatingIPs, loadBalancers, resourcesFetched, firewalls,
                 firewallNames, iopsBaseline, baselineFetched] = previous;
    ProjectData work;
    work.lastUpdated = lastUpdated;
    work.rateLimit = rateLimit;
    work.alerts = alerts;
    work.actions = actions;
    work.actionsFetched = actionsFetched;
    work.volumes = volumes;
    work.detachedSince = detachedSince;
    work.primaryIPs = primaryIPs;
    work.floatingIPs = floatingIPs;
    work.loadBalancers = loadBalancers;
    work.resourcesFetched = resourcesFetched;
    work.firewalls = firewalls;
    work.firewallNames = firewallNames;
    work.iopsBaseline = iopsBaseline;
    work.baselineFetched = baselineFetched;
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

/// How a poll reads one resource list (`read`) and takes a successful answer into the working
/// state (`take`); one for each entry of `resourceLists`.
template <ResourceList list>
struct ListRead;

template <>
struct ListRead<ResourceList::volumes> {
    static std::vector<fernhold::Volume> read(fernhold::HetznerClient& client) {
        return client.volumes();
    }
    /// Sorts the volumes; with one attached to no server, also reads when each was detached.
    static void take(std::vector<fernhold::Volume> volumes, ProjectData& work,
                     fernhold::HetznerClient& client) {
        work.volumes = sortedByName(std::move(volumes));
        const bool unattached = std::any_of(work.volumes.begin(), work.volumes.end(),
                                            [](const auto& v) { return !v.server; });
        if (!unattached) {
            return;
        }
        // The one read beside the lists, made only while a volume is attached to no server.
        try {
            std::map<std::int64_t, Instant> detached;
            for (const auto& action : client.recentVolumeActions()) {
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
};

/// A list the poll keeps as it comes, in a field of its own.
template <class T, std::vector<T> (fernhold::HetznerClient::*reads)(),
          std::vector<T> ProjectData::*field>
struct KeptList {
    static std::vector<T> read(fernhold::HetznerClient& client) { return (client.*reads)(); }
    static void take(std::vector<T> items, ProjectData& work, fernhold::HetznerClient&) {
        work.*field = std::move(items);
    }
};

template <>
struct ListRead<ResourceList::primaryIPs>
    : KeptList<fernhold::PrimaryIP, &fernhold::HetznerClient::primaryIPs,
               &ProjectData::primaryIPs> {};

template <>
struct ListRead<ResourceList::floatingIPs>
    : KeptList<fernhold::FloatingIP, &fernhold::HetznerClient::floatingIPs,
               &ProjectData::floatingIPs> {};

template <>
struct ListRead<ResourceList::loadBalancers>
    : KeptList<fernhold::LoadBalancer, &fernhold::HetznerClient::loadBalancers,
               &ProjectData::loadBalancers> {};

template <>
struct ListRead<ResourceList::firewalls> {
    static std::vector<fernhold::Firewall> read(fernhold::HetznerClient& client) {
        return client.firewalls();
    }
    static void take(std::vector<fernhold::Firewall> firewalls, ProjectData& work,
                     fernhold::HetznerClient&) {
        work.firewalls = std::move(firewalls);
        work.firewallNames = firewallNamesOf(work.firewalls);
    }
};

template <std::size_t I>
using ListReadAt = ListRead<resourceLists[I]>;

using ListIndices = std::make_index_sequence<resourceLists.size()>;

template <class Indices>
struct ResourceReadsOf;

template <std::size_t... I>
struct ResourceReadsOf<std::index_sequence<I...>> {
    using type = std::tuple<QFuture<
        Outcome<decltype(ListReadAt<I>::read(std::declval<fernhold::HetznerClient&>()))>>...>;
};

/// The resource lists' reads, one for each entry of `resourceLists`, in its order.
using ResourceReads = ResourceReadsOf<ListIndices>::type;

template <std::size_t... I>
ResourceReads startResourceReads(const std::shared_ptr<fernhold::HetznerClient>& client,
                                 std::index_sequence<I...>) {
    return {runBlocking([client] { return ListReadAt<I>::read(*client); })...};
}

/// Takes one list into the working state once it arrives; a failed read leaves its field as it
/// was. True when it was read.
template <std::size_t I>
bool applyList(fernhold::HetznerClient& client, ProjectData& work, ResourceReads& reads) {
    auto items = valueOrNothing(awaited(std::get<I>(reads)));
    if (items) {
        ListReadAt<I>::take(std::move(*items), work, client);
    }
    return items.has_value();
}

/// Takes the resource lists into the working state in the order of `resourceLists`, each as it
/// arrives. True when the firewall list was read.
template <std::size_t... I>
bool applyResources(fernhold::HetznerClient& client, ProjectData& work, ResourceReads& reads,
                    Instant now, std::index_sequence<I...>) {
    bool firewallsRead = false;
    (
        [&] {
            const bool read = applyList<I>(client, work, reads);
            if constexpr (resourceLists[I] == ResourceList::firewalls) {
                firewallsRead = read;
            }
        }(),
        ...);
    work.resourcesFetched = now;
    return firewallsRead;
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
        reads.resources = startResourceReads(client, ListIndices{});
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

}  // namespace

std::map<std::int64_t, std::string> firewallNamesOf(
    const std::vector<fernhold::Firewall>& firewalls) {
    std::map<std::int64_t, std::string> names;
    for (const auto& firewall : firewalls) {
        names.emplace(firewall.id, firewall.name);  // the first of an id keeps its name
    }
    return names;
}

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
        result.firewallsRead = applyResources(*client, w, *reads.resources, now, ListIndices{});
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

}  // namespace corvane
