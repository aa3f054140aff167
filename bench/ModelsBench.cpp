// Decoding speed of the provider's server lists: one page of 50 realistic servers, and a
// 1000-server answer read page by page as the client does.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ServerPages.h"
#include "fernhold/client/Json.h"
#include "fernhold/models/Server.h"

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

}  // namespace
