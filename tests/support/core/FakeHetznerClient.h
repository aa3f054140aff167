#pragma once

// A provider API client that answers from canned records, for tests and benchmarks of the core.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fernhold/client/HetznerClient.h"

namespace corvane::testing {

/// A server record with the fields the core reads; one core, type "cx22" in "fsn1".
fernhold::Server cannedServer(std::int64_t id, std::string name,
                              fernhold::ServerStatus status = fernhold::ServerStatus::running);

/// Metrics with one series, its points one minute apart ending at `end`.
fernhold::ServerMetrics cannedSeries(std::string_view name, const std::vector<double>& values,
                                     fernhold::Instant end);

/// A HetznerClient whose endpoints answer from records set by the test, with failures and waits
/// under the test's control. No request reaches a transport: one that would (an endpoint not
/// faked here) fails. Every call is recorded with its arguments and the thread it ran on. Safe to
/// use from any thread.
class FakeHetznerClient final : public fernhold::HetznerClient {
public:
    enum class Endpoint {
        servers,
        metrics,
        recentServerActions,
        recentVolumeActions,
        volumes,
        primaryIPs,
        floatingIPs,
        loadBalancers,
        firewalls,
        serverActions,  ///< actions(server, limit)
        actionSearch,   ///< actions(server, since, maxPages)
        pricing,
        power,
    };

    /// One call with the arguments that the endpoint takes; the others keep their defaults.
    struct Call {
        Endpoint endpoint = Endpoint::servers;
        std::int64_t server = 0;
        std::vector<fernhold::MetricType> types;
        fernhold::Instant start{};
        fernhold::Instant end{};
        std::optional<int> step;
        int pages = 0;  ///< maxPages, or the limit of actions(server, limit)
        fernhold::Instant since{};
        std::optional<fernhold::PowerAction> action;
        std::thread::id thread;
    };

    explicit FakeHetznerClient(fernhold::TokenAccess access = fernhold::TokenAccess::readOnly);
    ~FakeHetznerClient() override;

    // ---- Canned answers. An endpoint without one answers an empty list (or empty metrics).
    void setServers(std::vector<fernhold::Server> servers);
    /// The answer to every metrics read of the server, whatever the window.
    void setMetrics(std::int64_t server, fernhold::ServerMetrics metrics);
    /// Answers metrics reads instead of the per-server records.
    void setMetricsHandler(std::function<fernhold::ServerMetrics(const Call&)> handler);
    void setServerActions(std::vector<fernhold::ServerAction> actions);  ///< recentServerActions
    void setVolumeActions(std::vector<fernhold::ServerAction> actions);  ///< recentVolumeActions
    void setVolumes(std::vector<fernhold::Volume> volumes);
    void setPrimaryIPs(std::vector<fernhold::PrimaryIP> ips);
    void setFloatingIPs(std::vector<fernhold::FloatingIP> ips);
    void setLoadBalancers(std::vector<fernhold::LoadBalancer> balancers);
    void setFirewalls(std::vector<fernhold::Firewall> firewalls);
    /// The answer of actions(server, limit) before the limit is applied.
    void setActionsOf(std::int64_t server, std::vector<fernhold::ServerAction> actions);
    void setActionSearch(fernhold::ActionSearch search);
    void setPricing(fernhold::Pricing pricing);
    /// The rate-limit reading that every answer leaves behind, as the headers of a real answer do.
    void setAnswerRateLimit(std::optional<fernhold::RateLimit> reading);

    // ---- Failures and waits.
    /// Every later call of the endpoint throws the error, until succeed().
    void fail(Endpoint endpoint, std::exception_ptr error);
    template <class E>
    void fail(Endpoint endpoint, E error) {
        fail(endpoint, std::make_exception_ptr(std::move(error)));
    }
    /// Every later metrics read of this one server throws, until succeed(Endpoint::metrics).
    void failMetrics(std::int64_t server, std::exception_ptr error);
    void succeed(Endpoint endpoint);
    /// Calls of the endpoint wait (recorded, not yet answered) until release().
    void hold(Endpoint endpoint);
    void release(Endpoint endpoint);
    /// How many calls of the endpoint wait at a hold right now.
    int waiting(Endpoint endpoint) const;
    /// How many calls of any endpoint wait at a hold not yet released.
    int held() const;
    /// Every later call of the endpoint sleeps this long before it answers.
    void setDelay(Endpoint endpoint, std::chrono::microseconds delay);

    // ---- What was asked.
    std::vector<Call> calls() const;
    std::vector<Call> calls(Endpoint endpoint) const;
    int count(Endpoint endpoint) const;
    void clearCalls();

    // ---- The faked endpoints.
    std::vector<fernhold::Server> servers(int maxPages) override;
    fernhold::ServerMetrics metrics(std::int64_t server,
                                    const std::vector<fernhold::MetricType>& types,
                                    fernhold::Instant start, fernhold::Instant end,
                                    std::optional<int> step) override;
    /// One metrics() call per server, up to sixteen at once on threads of their own.
    std::vector<fernhold::MetricsRead> metricsOf(const std::vector<std::int64_t>& servers,
                                                 const std::vector<fernhold::MetricType>& types,
                                                 fernhold::Instant start, fernhold::Instant end,
                                                 std::optional<int> step) override;
    std::vector<fernhold::ServerAction> recentServerActions(int maxPages) override;
    std::vector<fernhold::ServerAction> recentVolumeActions() override;
    std::vector<fernhold::Volume> volumes() override;
    std::vector<fernhold::PrimaryIP> primaryIPs() override;
    std::vector<fernhold::FloatingIP> floatingIPs() override;
    std::vector<fernhold::LoadBalancer> loadBalancers() override;
    std::vector<fernhold::Firewall> firewalls() override;
    std::vector<fernhold::ServerAction> actions(std::int64_t server, int limit) override;
    fernhold::ActionSearch actions(std::int64_t server, fernhold::Instant since,
                                   int maxPages) override;
    fernhold::Pricing pricing() override;
    void power(fernhold::PowerAction action, std::int64_t server) override;

private:
    /// Records the call, waits at a hold, sleeps a delay, throws a failure, leaves the reading.
    void enter(Call call);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<fernhold::Server> servers_;
    std::map<std::int64_t, fernhold::ServerMetrics> metrics_;
    std::function<fernhold::ServerMetrics(const Call&)> metricsHandler_;
    std::vector<fernhold::ServerAction> serverActions_;
    std::vector<fernhold::ServerAction> volumeActions_;
    std::vector<fernhold::Volume> volumes_;
    std::vector<fernhold::PrimaryIP> primaryIPs_;
    std::vector<fernhold::FloatingIP> floatingIPs_;
    std::vector<fernhold::LoadBalancer> loadBalancers_;
    std::vector<fernhold::Firewall> firewalls_;
    std::map<std::int64_t, std::vector<fernhold::ServerAction>> actionsOf_;
    fernhold::ActionSearch actionSearch_;
    std::optional<fernhold::Pricing> pricing_;
    std::optional<std::optional<fernhold::RateLimit>> answerRateLimit_;
    std::map<Endpoint, std::exception_ptr> failures_;
    std::map<std::int64_t, std::exception_ptr> metricsFailures_;
    std::set<Endpoint> held_;
    std::map<Endpoint, int> waiting_;
    std::map<Endpoint, std::chrono::microseconds> delays_;
    std::vector<Call> calls_;
};

}  // namespace corvane::testing
