#pragma once

// Realistic pages of the provider's server list, for the benchmarks.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bench {

using nlohmann::json;

inline const std::vector<std::string> locations = {"fsn1", "nbg1", "hel1", "ash", "hil", "sin"};

inline json priceEntry(const std::string& location, int i) {
    std::string net = std::to_string(7 + i % 5) + ".5500000000";
    std::string gross = std::to_string(8 + i % 5) + ".9845000000";
    return {{"location", location},
            {"price_hourly", {{"net", "0.0121000000"}, {"gross", "0.0143990000"}}},
            {"price_monthly", {{"net", net}, {"gross", gross}}},
            {"included_traffic", 21990232555520LL},
            {"price_per_tb_traffic", {{"net", "1.0000000000"}, {"gross", "1.1900000000"}}}};
}

inline json server(std::int64_t id) {
    json prices = json::array();
    for (const auto& location : locations) {
        prices.push_back(priceEntry(location, static_cast<int>(id)));
    }
    std::string n = std::to_string(id);
    return {
        {"id", id},
        {"name", "server-" + n},
        {"status", id % 7 == 0 ? "off" : "running"},
        {"created", "2024-03-01T10:15:30+00:00"},
        {"public_net",
         {{"ipv4",
           {{"id", 1000 + id},
            {"ip", "203.0.113." + std::to_string(id % 250)},
            {"blocked", false},
            {"dns_ptr", "server-" + n + ".example.com"}}},
          {"ipv6",
           {{"id", 2000 + id},
            {"ip", "2001:db8:" + n + "::/64"},
            {"blocked", false},
            {"dns_ptr", json::array()}}},
          {"floating_ips", json::array({5000 + id})},
          {"firewalls", json::array({{{"id", 38}, {"status", "applied"}}})}}},
        {"private_net", json::array({{{"network", 4711},
                                      {"ip", "10.0.0." + std::to_string(id % 250)},
                                      {"alias_ips", json::array()},
                                      {"mac_address", "86:00:00:2a:7d:e0"}}})},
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
        {"backup_window", id % 2 == 0 ? json("22-02") : json()},
        {"outgoing_traffic", 123456789 + id},
        {"ingoing_traffic", 987654321 + id},
        {"included_traffic", 21990232555520LL},
        {"protection", {{"delete", id % 3 == 0}, {"rebuild", false}}},
        {"labels", {{"env", "prod"}, {"role", "web"}, {"team", "platform"}, {"tier", n}}},
        {"volumes", json::array({7000 + id})},
        {"load_balancers", json::array()},
        {"primary_disk_size", 80},
        {"placement_group", nullptr},
    };
}

/// Page `number` of a list of `total` servers, `perPage` to a page.
inline std::string page(int number, int perPage, int total) {
    json servers = json::array();
    for (int i = 0; i < perPage; ++i) {
        servers.push_back(server(static_cast<std::int64_t>((number - 1) * perPage + i + 1)));
    }
    int last = (total + perPage - 1) / perPage;
    json pagination = {{"page", number},
                       {"per_page", perPage},
                       {"previous_page", number > 1 ? json(number - 1) : json()},
                       {"next_page", number < last ? json(number + 1) : json()},
                       {"last_page", last},
                       {"total_entries", total}};
    return json({{"servers", servers}, {"meta", {{"pagination", pagination}}}}).dump();
}

}  // namespace bench
