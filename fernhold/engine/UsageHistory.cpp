/*
 * Collects readings per identifier, thins and prunes them as they arrive, and hands a copy to
 * UsageForecast::fit. record refuses readings that go back in time, so the lists it builds stay in
 * time order, which span relies on when it takes the first and last element. Lists loaded by
 * fromJson are not sorted or pruned here.
 */
#include "fernhold/engine/UsageHistory.h"

#include <algorithm>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/NumberKeyedMap.h"

namespace fernhold {

namespace {
/// The shortest gap between two samples of one identifier: the interval less a minute, so that a
/// sampler running slightly early still records every hour.
constexpr double minimumGap = 3540;
constexpr int forecastMinSamples = 6;
// Six samples exactly an hour apart span only 18,000 seconds, so a strictly hourly series needs a
// seventh to pass.
constexpr double forecastMinSpan = 21'600;
}  // namespace

bool UsageHistory::record(std::int64_t id, double used, Instant at) {
    auto existing = samples.find(id);
    std::vector<UsageSample> list;
    if (existing != samples.end()) {
        list = existing->second;
    }
    // After a reading at 10:00:00, one at 10:58:59 (3539 seconds) is refused and one at 10:59:00
    // is kept. An earlier time gives a negative gap and is refused as well.
    if (!list.empty() && secondsBetween(list.back().time, at) < minimumGap) {
        return false;
    }
    list.push_back(UsageSample{at, used});
    // A sample exactly as old as the retention stays. The new one has age 0, so the list cannot
    // end up empty.
    std::erase_if(list, [&](const UsageSample& sample) {
        return secondsBetween(sample.time, at) > retention;
    });
    samples[id] = std::move(list);
    return true;
}

void UsageHistory::keep(const std::set<std::int64_t>& only) {
    std::erase_if(samples, [&](const auto& entry) { return !only.contains(entry.first); });
}

std::optional<UsageForecast> UsageHistory::forecast(std::int64_t id, double capacity) const {
    auto found = samples.find(id);
    std::vector<UsageSample> list;
    // An unknown identifier goes on with an empty list, for which fit returns nothing.
    if (found != samples.end()) {
        list = found->second;
    }
    return UsageForecast::fit(std::move(list), capacity, forecastMinSamples, forecastMinSpan);
}

double UsageHistory::span(std::int64_t id) const {
    auto found = samples.find(id);
    if (found == samples.end() || found->second.empty()) {
        return 0;
    }
    return secondsBetween(found->second.front().time, found->second.back().time);
}

void toJson(nlohmann::ordered_json& json, const UsageHistory& value) {
    json = nlohmann::ordered_json::object();
    json["samples"] = numberKeyedMapJson(value.samples);
}

void fromJson(const JsonReader& reader, UsageHistory& value) {
    value.samples = readNumberKeyedMap<std::vector<UsageSample>>(reader.member("samples"));
}

}  // namespace fernhold
