/*
 * Times one cost estimate over a fixed fleet built in memory. inventory() supplies the resources
 * and pricing() the price list, both through small helpers that turn literals into Decimal prices
 * and locations. The benchmark prepares these and the estimator once, before timing starts, then
 * estimates the same input in every iteration. Place names such as fsn1 and type names such as
 * cx22 are spelled out on both sides, so a rename has to be made in both.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "fernhold/engine/CostEstimator.h"

namespace {

using namespace fernhold;

// Amounts come as text so that a value like 0.000952 never passes through a binary double. The
// parse result is unwrapped unchecked, so pass well-formed literals.
Decimal dec(const char* text) {
    return Decimal::parse(text).value();
}

// Only the name differs between two results; the number, city and country stay the same even for
// nbg1.
Location location(const char* name) {
    return Location{1, name, name, "Falkenstein", "DE"};
}

// Leaves the hourly price empty, unlike hourly() below, which fills both.
LocationPrice monthly(const char* place, const char* net, const char* gross) {
    return LocationPrice{place, std::nullopt, Price{dec(net), dec(gross)}, std::nullopt};
}

LocationPrice hourly(const char* place, const char* netHour, const char* grossHour, const char* net,
                     const char* gross) {
    return LocationPrice{place, Price{dec(netHour), dec(grossHour)}, Price{dec(net), dec(gross)},
                         std::nullopt};
}

Pricing pricing() {
    Pricing out;
    out.currency = "EUR";
    // The gross amounts below are typed in, not derived from this rate: 3.79 net times 1.19 is
    // 4.5101. Change the rate and the amounts together.
    out.vatRate = dec("19");
    out.primaryIps = {{IPType::ipv4,
                       {hourly("fsn1", "0.0008", "0.000952", "0.5", "0.595"),
                        hourly("nbg1", "0.0008", "0.000952", "0.5", "0.595")}},
                      {IPType::ipv6, {monthly("fsn1", "0", "0")}}};
    out.floatingIps = {{IPType::ipv4, {monthly("fsn1", "3", "3.57"), monthly("nbg1", "3", "3.57")}},
                       {IPType::ipv6, {monthly("fsn1", "3", "3.57")}}};
    out.volumePerGBMonth = Price{dec("0.044"), dec("0.05236")};
    out.serverBackupPercentage = dec("20");
    out.serverTypes = {{1, "cx22", {monthly("fsn1", "3.79", "4.5101")}},
                       {2, "cpx31", {monthly("fsn1", "13.60", "16.184")}}};
    out.loadBalancerTypes = {{1, "lb11", {monthly("fsn1", "5.39", "6.4141")}}};
    return out;
}

/// 1000 servers, a quarter stopped, half with backups, every one with a volume and two primary
/// addresses, every tenth with a floating address; ten load balancers.
Inventory inventory(Instant now) {
    Inventory out;
    const std::vector<LocationPrice> typePrices{
        hourly("nbg1", "0.0065", "0.0077", "3.79", "4.5101"),
        hourly("fsn1", "0.0065", "0.0077", "3.79", "4.5101")};
    for (std::int64_t i = 0; i < 1000; ++i) {
        // Each server is 13 hours younger than the one before, starting from 400 days at i = 0, so
        // the ages differ across the fleet.
        const Instant created = now - std::chrono::hours(24 * 400 - i * 13);
        Server server;
        server.id = 1000 + i;
        server.name = "server-" + std::to_string(i);
        server.status = i % 4 == 0 ? ServerStatus::off : ServerStatus::running;
        server.created = created;
        // Every third server carries no prices of its own, and pricing() lists cpx31 for fsn1
        // alone. Server 3, a cpx31 in nbg1, thus has a price in neither place.
        server.serverType = {22,
                             i % 3 == 0 ? "cpx31" : "cx22",
                             "Shared vCPU",
                             2,
                             4,
                             40,
                             std::nullopt,
                             i % 3 == 0 ? std::vector<LocationPrice>{} : typePrices};
        // Parity decides both the place and the backups, so the servers with a backup window are
        // exactly those in fsn1.
        server.location = location(i % 2 == 0 ? "fsn1" : "nbg1");
        if (i % 2 == 0) {
            server.backupWindow = "22-02";
        }
        out.servers.push_back(server);

        Volume volume;
        volume.id = 5000 + i;
        volume.name = "volume-" + std::to_string(i);
        volume.created = created;
        // One volume in five stays unattached.
        if (i % 5 != 0) {
            volume.server = server.id;
        }
        volume.location = server.location;
        volume.size = 10.0 + static_cast<double>(i % 50);
        volume.status = "available";
        out.volumes.push_back(volume);

        for (IPType type : {IPType::ipv4, IPType::ipv6}) {
            PrimaryIP address;
            // Two ids per server keep the addresses distinct: server 3 gets 9006 for IPv4 and 9007
            // for IPv6.
            address.id = 9000 + 2 * i + (type == IPType::ipv6 ? 1 : 0);
            address.name = "primary-" + std::to_string(address.id);
            address.ip = "192.0.2.1";
            address.type = type;
            address.created = created;
            address.location = server.location;
            address.assigneeType = "server";
            if (i % 7 != 0) {
                address.assigneeId = server.id;
            }
            out.primaryIPs.push_back(address);
        }
        if (i % 10 == 0) {
            FloatingIP address;
            address.id = 20000 + i;
            address.name = "floating-" + std::to_string(i);
            address.ip = "198.51.100.1";
            address.type = IPType::ipv4;
            address.created = created;
            address.homeLocation = server.location;
            out.floatingIPs.push_back(address);
        }
    }
    for (std::int64_t i = 0; i < 10; ++i) {
        LoadBalancer balancer;
        balancer.id = 30000 + i;
        balancer.name = "lb-" + std::to_string(i);
        balancer.created = now - std::chrono::hours(100);
        balancer.location = location("fsn1");
        balancer.loadBalancerType = {1, "lb11", {monthly("fsn1", "5.39", "6.4141")}};
        out.loadBalancers.push_back(balancer);
    }
    return out;
}

void BM_CostReportThousandServers(benchmark::State& state) {
    const Instant now = Instant(std::chrono::seconds(1'797'000'000));  // 12 December 2026
    const Inventory resources = inventory(now);
    // Argument 0 selects net prices and 1 gross. The keys 1001 and 1002 are ids that inventory()
    // gives to its second and third server.
    const CostEstimator estimator(pricing(),
                                  state.range(0) == 0 ? PriceKind::net : PriceKind::gross,
                                  {{1001, dec("12.5")}, {1002, dec("7")}});
    std::size_t lines = 0;
    for (auto _ : state) {
        // The forecast is read inside the loop too, so its cost counts towards the measured time.
        CostReport report = estimator.estimate(resources, now);
        benchmark::DoNotOptimize(report.forecast());
        lines = report.lines.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_CostReportThousandServers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
