// Decoding speed of the provider's server lists: one page of 50 realistic servers, and a
// 1000-server answer read page by page as the client does; and of one server's metrics answer.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ServerPages.h"
#include "fernhold/client/Json.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/JsonReader.h"

namespace {

using bench::page;

void BM_DecodeServerPage50(benchmark::State& state) {
    std::string text = page(1, 50, 50);
    for (auto _ : state) {
        auto decoded = fernhold::JSON::decodePage<fernhold::Server>("servers", text);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["servers"] = 50;
}
BENCHMARK(BM_DecodeServerPage50)->Unit(benchmark::kMillisecond);

void BM_DecodeServers1000InPagesOf50(benchmark::State& state) {
    std::vector<std::string> pages;
    for (int number = 1; number <= 20; ++number) {
        pages.push_back(page(number, 50, 1000));
    }
    for (auto _ : state) {
        std::vector<fernhold::Server> all;
        all.reserve(1000);
        for (const auto& text : pages) {
            auto decoded = fernhold::JSON::decodePage<fernhold::Server>("servers", text);
            all.insert(all.end(), std::make_move_iterator(decoded.items.begin()),
                       std::make_move_iterator(decoded.items.end()));
        }
        benchmark::DoNotOptimize(all);
    }
    state.counters["servers"] = 1000;
}
BENCHMARK(BM_DecodeServers1000InPagesOf50)->Unit(benchmark::kMillisecond);

// The JSON syntax alone, for comparison with the full decoding above.
void BM_ParseServerPage50(benchmark::State& state) {
    std::string text = page(1, 50, 50);
    for (auto _ : state) {
        auto parsed = fernhold::JsonReader::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseServerPage50)->Unit(benchmark::kMillisecond);

// An hour of samples a minute apart in each of the nine series a server's metrics answer carries,
// as the poll reads it for every server.
void BM_DecodeMetricsHour(benchmark::State& state) {
    nlohmann::json series = nlohmann::json::object();
    for (const char* name :
         {"cpu", "disk.0.iops.read", "disk.0.iops.write", "disk.0.bandwidth.read",
          "disk.0.bandwidth.write", "network.0.pps.in", "network.0.pps.out",
          "network.0.bandwidth.in", "network.0.bandwidth.out"}) {
        nlohmann::json values = nlohmann::json::array();
        for (int i = 0; i < 60; ++i) {
            values.push_back({1765695600 + i * 60, std::to_string(10 + i % 7) + ".512345"});
        }
        series[name] = {{"values", values}};
    }
    const std::string text = nlohmann::json({{"metrics",
                                              {{"start", "2025-12-14T07:00:00Z"},
                                               {"end", "2025-12-14T08:00:00Z"},
                                               {"step", 60},
                                               {"time_series", series}}}})
                                 .dump();
    for (auto _ : state) {
        auto metrics =
            fernhold::JsonReader::parse(text).member("metrics").value<fernhold::ServerMetrics>();
        benchmark::DoNotOptimize(metrics);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeMetricsHour)->Unit(benchmark::kMicrosecond);

}  // namespace
