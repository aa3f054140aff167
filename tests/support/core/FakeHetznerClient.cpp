/*
 * Answers provider API calls from records held in memory. A faked endpoint describes its call,
 * passes it through enter(), which records it and applies the hold, delay, rate-limit reading and
 * failure set for that endpoint, and then takes the mutex again to copy out the answer. One mutex
 * guards all of this state, and it is free while a call waits or sleeps, so a test can change
 * records or failures under a held call. metricsOf() fans out into metrics() on its own threads,
 * and power() checks the token access before it enters.
 */
#include "support/core/FakeHetznerClient.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/HetznerAPI.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/client/PowerAction.h"

namespace corvane::testing {

namespace {

/// Stands behind the fake's base class; any request that gets this far fails.
class NoNetwork final : public fernhold::HTTPTransport {
public:
    fernhold::TransportResult send(const fernhold::HttpRequest&) override {
        throw fernhold::TransportError(fernhold::TransportError::Kind::other,
                                       "the fake client has no network");
    }
};

}  // namespace

using Endpoint = FakeHetznerClient::Endpoint;
using Call = FakeHetznerClient::Call;

namespace {

Call callOf(Endpoint endpoint, std::int64_t server = 0, int pages = 0) {
    Call call;
    call.endpoint = endpoint;
    call.server = server;
    call.pages = pages;
    return call;
}

}  // namespace

fernhold::Server cannedServer(std::int64_t id, std::string name, fernhold::ServerStatus status) {
    fernhold::Server server;
    server.id = id;
    server.name = std::move(name);
    server.status = status;
    server.serverType.name = "cx22";
    server.serverType.cores = 1;
    server.location.name = "fsn1";
    server.location.city = "Falkenstein";
    server.location.country = "DE";
    return server;
}

// With three values and an end of 12:00, the points fall at 11:58, 11:59 and 12:00, while start is
// 11:57: one whole step before the first point. The last value is the one at `end`.
fernhold::ServerMetrics cannedSeries(std::string_view name, const std::vector<double>& values,
                                     fernhold::Instant end) {
    fernhold::ServerMetrics metrics;
    const auto count = static_cast<int>(values.size());
    metrics.start = end - std::chrono::minutes(count);
    metrics.end = end;
    metrics.step = 60;
    // Creates the series even when there are no values; start then equals end and the series has
    // no points.
    auto& points = metrics.series[std::string(name)];
    for (int i = 0; i < count; ++i) {
        points.push_back(
            {end - std::chrono::minutes(count - 1 - i), values[static_cast<std::size_t>(i)]});
    }
    return metrics;
}

FakeHetznerClient::FakeHetznerClient(fernhold::TokenAccess access)
    : HetznerClient(fernhold::HetznerAPI::cloud, "fake-token", access,
                    std::make_shared<NoNetwork>()) {}

FakeHetznerClient::~FakeHetznerClient() = default;

// Like the other setters, this replaces the whole earlier answer. Endpoints read their records
// only after enter() returns, so a call held at this moment answers with the new ones.
void FakeHetznerClient::setServers(std::vector<fernhold::Server> servers) {
    std::lock_guard lock(mutex_);
    servers_ = std::move(servers);
}

void FakeHetznerClient::setMetrics(std::int64_t server, fernhold::ServerMetrics metrics) {
    std::lock_guard lock(mutex_);
    metrics_[server] = std::move(metrics);
}

// An empty handler brings the per-server records back, as metrics() tests whether one is set.
void FakeHetznerClient::setMetricsHandler(
    std::function<fernhold::ServerMetrics(const Call&)> handler) {
    std::lock_guard lock(mutex_);
    metricsHandler_ = std::move(handler);
}

void FakeHetznerClient::setServerActions(std::vector<fernhold::ServerAction> actions) {
    std::lock_guard lock(mutex_);
    serverActions_ = std::move(actions);
}

void FakeHetznerClient::setVolumeActions(std::vector<fernhold::ServerAction> actions) {
    std::lock_guard lock(mutex_);
    volumeActions_ = std::move(actions);
}

void FakeHetznerClient::setVolumes(std::vector<fernhold::Volume> volumes) {
    std::lock_guard lock(mutex_);
    volumes_ = std::move(volumes);
}

void FakeHetznerClient::setPrimaryIPs(std::vector<fernhold::PrimaryIP> ips) {
    std::lock_guard lock(mutex_);
    primaryIPs_ = std::move(ips);
}

void FakeHetznerClient::setFloatingIPs(std::vector<fernhold::FloatingIP> ips) {
    std::lock_guard lock(mutex_);
    floatingIPs_ = std::move(ips);
}

void FakeHetznerClient::setLoadBalancers(std::vector<fernhold::LoadBalancer> balancers) {
    std::lock_guard lock(mutex_);
    loadBalancers_ = std::move(balancers);
}

void FakeHetznerClient::setFirewalls(std::vector<fernhold::Firewall> firewalls) {
    std::lock_guard lock(mutex_);
    firewalls_ = std::move(firewalls);
}

void FakeHetznerClient::setActionsOf(std::int64_t server,
                                     std::vector<fernhold::ServerAction> actions) {
    std::lock_guard lock(mutex_);
    actionsOf_[server] = std::move(actions);
}

void FakeHetznerClient::setActionSearch(fernhold::ActionSearch search) {
    std::lock_guard lock(mutex_);
    actionSearch_ = std::move(search);
}

void FakeHetznerClient::setPricing(fernhold::Pricing pricing) {
    std::lock_guard lock(mutex_);
    pricing_ = std::move(pricing);
}

void FakeHetznerClient::setAnswerRateLimit(std::optional<fernhold::RateLimit> reading) {
    std::lock_guard lock(mutex_);
    // Fills the outer optional even when the reading is nullopt. From then on enter() passes that
    // nullopt to setRateLimit(), whereas before the first call here it leaves the client's reading
    // alone.
    answerRateLimit_ = reading;
}

// A second error for the same endpoint replaces the first. Calls already held are affected too,
// since enter() looks for failures after the wait.
void FakeHetznerClient::fail(Endpoint endpoint, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    failures_[endpoint] = std::move(error);
}

void FakeHetznerClient::failMetrics(std::int64_t server, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    metricsFailures_[server] = std::move(error);
}

void FakeHetznerClient::succeed(Endpoint endpoint) {
    std::lock_guard lock(mutex_);
    failures_.erase(endpoint);
    // Metrics failures live in two maps, one for the whole endpoint and one per server; both must
    // go or some servers would keep failing.
    if (endpoint == Endpoint::metrics) {
        metricsFailures_.clear();
    }
}

void FakeHetznerClient::hold(Endpoint endpoint) {
    std::lock_guard lock(mutex_);
    held_.insert(endpoint);
}

void FakeHetznerClient::release(Endpoint endpoint) {
    {
        std::lock_guard lock(mutex_);
        held_.erase(endpoint);
    }
    // Calls held at different endpoints share this one condition variable, so all are woken; those
    // whose endpoint is still held check the set and sleep again. Waking just one could pick the
    // wrong call.
    released_.notify_all();
}

// Still counts calls that were released but have not woken yet. After releasing two held calls
// this may briefly give 2, while held() already leaves them out.
int FakeHetznerClient::waiting(Endpoint endpoint) const {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(endpoint);
    return it == waiting_.end() ? 0 : it->second;
}

int FakeHetznerClient::held() const {
    std::lock_guard lock(mutex_);
    int calls = 0;
    for (const auto& [endpoint, count] : waiting_) {
        if (held_.count(endpoint) != 0) {
            calls += count;
        }
    }
    return calls;
}

void FakeHetznerClient::setDelay(Endpoint endpoint, std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    delays_[endpoint] = delay;
}

std::vector<FakeHetznerClient::Call> FakeHetznerClient::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<FakeHetznerClient::Call> FakeHetznerClient::calls(Endpoint endpoint) const {
    std::lock_guard lock(mutex_);
    std::vector<Call> result;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(result),
                 [&](const Call& call) { return call.endpoint == endpoint; });
    return result;
}

int FakeHetznerClient::count(Endpoint endpoint) const {
    // No lock here: calls(endpoint) takes the mutex, which cannot be locked twice by one thread.
    return static_cast<int>(calls(endpoint).size());
}

// Forgets the records only; held calls go on waiting and are still counted by waiting() and
// held().
void FakeHetznerClient::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// Must be called without mutex_ held, as it locks it itself. The order matters: the call is
// recorded before it can wait, so a test sees it while held, and delay, reading and failure are
// looked up after the wait, so what a test sets during a hold applies to the held call.
void FakeHetznerClient::enter(Call call) {
    call.thread = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    // Both are read before the call is moved into the list, as they are needed below.
    const Endpoint endpoint = call.endpoint;
    const std::int64_t server = call.server;
    calls_.push_back(std::move(call));
    if (held_.count(endpoint) != 0) {
        ++waiting_[endpoint];
        released_.wait(lock, [&] { return held_.count(endpoint) == 0; });
        --waiting_[endpoint];
    }
    if (auto delay = delays_.find(endpoint); delay != delays_.end()) {
        // Copied because setDelay() may change the entry once the lock is off. Sleeping without
        // the lock lets other calls and the test carry on.
        auto length = delay->second;
        lock.unlock();
        std::this_thread::sleep_for(length);
        lock.lock();
    }
    // Comes before the failure check, so a call that throws leaves its reading behind as well.
    if (answerRateLimit_) {
        setRateLimit(*answerRateLimit_);
    }
    std::exception_ptr error;
    // A failure of the whole endpoint wins over one for a single server, which is looked up only
    // when the endpoint has none. Without either, the error stays null and the call returns
    // normally.
    if (auto failure = failures_.find(endpoint); failure != failures_.end()) {
        error = failure->second;
    } else if (endpoint == Endpoint::metrics) {
        if (auto perServer = metricsFailures_.find(server); perServer != metricsFailures_.end()) {
            error = perServer->second;
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

std::vector<fernhold::Server> FakeHetznerClient::servers(int maxPages) {
    // maxPages is only recorded; the full list comes back however small it is.
    enter(callOf(Endpoint::servers, 0, maxPages));
    std::lock_guard lock(mutex_);
    return servers_;
}

fernhold::ServerMetrics FakeHetznerClient::metrics(std::int64_t server,
                                                   const std::vector<fernhold::MetricType>& types,
                                                   fernhold::Instant start, fernhold::Instant end,
                                                   std::optional<int> step) {
    Call call = callOf(Endpoint::metrics, server);
    call.types = types;
    call.start = start;
    call.end = end;
    call.step = step;
    // Passes a copy, since the handler needs the call below. The thread id is set on the recorded
    // copy only, so the handler sees the default one.
    enter(call);
    std::function<fernhold::ServerMetrics(const Call&)> handler;
    {
        std::lock_guard lock(mutex_);
        if (!metricsHandler_) {
            // A server without a record gives empty metrics, not an error. The window, types and
            // step do not filter the record.
            auto it = metrics_.find(server);
            return it == metrics_.end() ? fernhold::ServerMetrics{} : it->second;
        }
        // Copied out so that it runs without the lock: several reads can be in the handler at
        // once, and it may call this client itself.
        handler = metricsHandler_;
    }
    return handler(call);
}

std::vector<fernhold::MetricsRead> FakeHetznerClient::metricsOf(
    const std::vector<std::int64_t>& servers, const std::vector<fernhold::MetricType>& types,
    fernhold::Instant start, fernhold::Instant end, std::optional<int> step) {
    // In flight together, as the real client's requests are (a test may hold several at once),
    // on a few threads that take the servers in turn.
    std::vector<fernhold::MetricsRead> reads(servers.size());
    // Hands out indices: each thread takes the next unclaimed server and writes only to that slot
    // of the already sized `reads`, so the slots need no lock and the results keep the order of
    // `servers`. With three servers the indices 0, 1 and 2 are worked on, and a thread that draws
    // 3 or more stops.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < servers.size(); i = next++) {
            fernhold::MetricsRead& read = reads[i];
            read.server = servers[i];
            // An exception leaving a thread's function would end the process, so it is kept in the
            // slot of its server and the other reads go on.
            try {
                read.metrics = metrics(servers[i], types, start, end, step);
            } catch (...) {
                read.error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    // Three servers start three threads and forty start sixteen; an empty list starts none and
    // gives an empty result.
    for (std::size_t t = 0; t < std::min<std::size_t>(servers.size(), 16); ++t) {
        threads.emplace_back(work);
    }
    // The threads use locals of this function by reference, so they must end before it returns. A
    // held metrics endpoint therefore blocks here until it is released.
    for (auto& thread : threads) {
        thread.join();
    }
    return reads;
}

std::vector<fernhold::ServerAction> FakeHetznerClient::recentServerActions(int maxPages) {
    enter(callOf(Endpoint::recentServerActions, 0, maxPages));
    std::lock_guard lock(mutex_);
    return serverActions_;
}

std::vector<fernhold::ServerAction> FakeHetznerClient::recentVolumeActions() {
    enter(callOf(Endpoint::recentVolumeActions));
    std::lock_guard lock(mutex_);
    return volumeActions_;
}

std::vector<fernhold::Volume> FakeHetznerClient::volumes() {
    enter(callOf(Endpoint::volumes));
    std::lock_guard lock(mutex_);
    return volumes_;
}

std::vector<fernhold::PrimaryIP> FakeHetznerClient::primaryIPs() {
    enter(callOf(Endpoint::primaryIPs));
    std::lock_guard lock(mutex_);
    return primaryIPs_;
}

std::vector<fernhold::FloatingIP> FakeHetznerClient::floatingIPs() {
    enter(callOf(Endpoint::floatingIPs));
    std::lock_guard lock(mutex_);
    return floatingIPs_;
}

std::vector<fernhold::LoadBalancer> FakeHetznerClient::loadBalancers() {
    enter(callOf(Endpoint::loadBalancers));
    std::lock_guard lock(mutex_);
    return loadBalancers_;
}

std::vector<fernhold::Firewall> FakeHetznerClient::firewalls() {
    enter(callOf(Endpoint::firewalls));
    std::lock_guard lock(mutex_);
    return firewalls_;
}

std::vector<fernhold::ServerAction> FakeHetznerClient::actions(std::int64_t server, int limit) {
    enter(callOf(Endpoint::serverActions, server, limit));
    std::lock_guard lock(mutex_);
    auto it = actionsOf_.find(server);
    if (it == actionsOf_.end()) {
        return {};
    }
    const auto& all = it->second;
    // A negative limit counts as 0. Of five actions, a limit of 3 keeps the first three in the
    // order they were set, 9 keeps all five and -1 none.
    const auto kept =
        std::min<std::size_t>(all.size(), static_cast<std::size_t>(std::max(0, limit)));
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept)};
}

fernhold::ActionSearch FakeHetznerClient::actions(std::int64_t server, fernhold::Instant since,
                                                  int maxPages) {
    // Server, start time and page limit are recorded but do not shape the answer: every server
    // gets the same search result.
    Call call = callOf(Endpoint::actionSearch, server, maxPages);
    call.since = since;
    enter(std::move(call));
    std::lock_guard lock(mutex_);
    return actionSearch_;
}

fernhold::Pricing FakeHetznerClient::pricing() {
    enter(callOf(Endpoint::pricing));
    std::lock_guard lock(mutex_);
    // Unlike the list endpoints, this one has no empty answer and throws until a price list is
    // set. The call has been recorded by then.
    if (!pricing_) {
        throw fernhold::HetznerError::decoding("no price list in the fake");
    }
    return *pricing_;
}

void FakeHetznerClient::power(fernhold::PowerAction action, std::int64_t server) {
    // The real client's write guard refuses before anything is sent.
    if (access() != fernhold::TokenAccess::readWrite) {
        throw fernhold::HetznerError::writeNotAllowed(fernhold::path(action, server));
    }
    Call call = callOf(Endpoint::power, server);
    call.action = action;
    enter(std::move(call));
}

}  // namespace corvane::testing
