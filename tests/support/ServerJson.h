#pragma once

// One server as the provider's server list returns it, for the tests' loopback provider and the
// benchmarks' pages.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fernhold::testing {

/// What sets one caller's servers apart from another's.
struct ServerJsonShape {
    /// Prefix of the name and of the IPv4 reverse DNS name ("<prefix><id>").
    std::string namePrefix;
    /// Locations of the server type's price entries, in order.
    std::vector<std::string> priceLocations;
    /// The monthly price varies with the id; otherwise it is the same for every server.
    bool varyingPrices = false;
    /// An IPv6 network, a floating IP, a firewall, a private network and a volume; otherwise none.
    bool attachments = false;
    /// A backup window on even ids and delete protection on every third; otherwise neither.
    bool backupAndProtection = false;
    /// "team" and "tier" labels besides "env" and "role".
    bool extraLabels = false;
};

inline nlohmann::json serverJson(std::int64_t id, const ServerJsonShape& shape) {
    using nlohmann::json;
    const std::string n = std::to_string(id);
    const int priceStep = shape.varyingPrices ? static_cast<int>(id) % 5 : 0;
    json prices = json::array();
    for (const auto& location : shape.priceLocations) {
        prices.push_back(
            {{"location", location},
             {"price_hourly", {{"net", "0.0121000000"}, {"gross", "0.0143990000"}}},
             {"price_monthly",
              {{"net", std::to_string(7 + priceStep) + ".5500000000"},
               {"gross", std::to_string(8 + priceStep) + ".9845000000"}}},
             {"included_traffic", 21990232555520LL},
             {"price_per_tb_traffic", {{"net", "1.0000000000"}, {"gross", "1.1900000000"}}}});
    }
    json labels = {{"env", "prod"}, {"role", "web"}};
    if (shape.extraLabels) {
        labels["team"] = "platform";
        labels["tier"] = n;
    }
    const bool a = shape.attachments;
    return {
        {"id", id},
        {"name", shape.namePrefix + n},
        {"status", id % 7 == 0 ? "off" : "running"},
        {"created", "2024-03-01T10:15:30+00:00"},
        {"public_net",
         {{"ipv4",
           {{"id", 1000 + id},
            {"ip", "203.0.113." + std::to_string(id % 250)},
            {"blocked", false},
            {"dns_ptr", shape.namePrefix + n + ".example.com"}}},
          {"ipv6", a ? json({{"id", 2000 + id},
                             {"ip", "2001:db8:" + n + "::/64"},
                             {"blocked", false},
                             {"dns_ptr", json::array()}})
                     : json()},
          {"floating_ips", a ? json::array({5000 + id}) : json::array()},
          {"firewalls", a ? json::array({{{"id", 38}, {"status", "applied"}}}) : json::array()}}},
        {"private_net", a ? json::array({{{"network", 4711},
                                          {"ip", "10.0.0." + std::to_string(id % 250)},
                                          {"alias_ips", json::array()},
                                          {"mac_address", "86:00:00:2a:7d:e0"}}})
                          : json::array()},
        {"server_type",
         {{"id", 22},
          {"name", "cpx21"},
          {"description", "CPX 21"},
          {"cores", 3},
          {"memory", 4.0},
          {"disk", 80},
          {"deprecated", false},
          {"storage_type", "local"},
          {"cpu_type", "shared"},
          {"architecture", "x86"},
          {"prices", prices}}},
        {"datacenter", {{"id", 4}, {"name", "fsn1-dc14"}, {"description", "Falkenstein 1 DC14"}}},
        {"location",
         {{"id", 1},
          {"name", "fsn1"},
          {"description", "Falkenstein DC Park 1"},
          {"country", "DE"},
          {"city", "Falkenstein"},
          {"latitude", 50.47612},
          {"longitude", 12.370071},
          {"network_zone", "eu-central"}}},
        {"image", {{"id", 67794396}, {"name", "ubuntu-24.04"}, {"os_flavor", "ubuntu"}}},
        {"iso", nullptr},
        {"rescue_enabled", false},
        {"locked", false},
        {"backup_window", shape.backupAndProtection && id % 2 == 0 ? json("22-02") : json()},
        {"outgoing_traffic", 123456789 + id},
        {"ingoing_traffic", 987654321 + id},
        {"included_traffic", 21990232555520LL},
        {"protection", {{"delete", shape.backupAndProtection && id % 3 == 0}, {"rebuild", false}}},
        {"labels", labels},
        {"volumes", a ? json::array({7000 + id}) : json::array()},
        {"load_balancers", json::array()},
        {"primary_disk_size", 80},
        {"placement_group", nullptr},
    };
}

}  // namespace fernhold::testing
